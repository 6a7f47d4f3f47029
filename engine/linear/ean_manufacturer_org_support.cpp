// The prefix table of the numbering organisations and its lookup.
#include "engine/linear/ean_manufacturer_org_support.h"

#include <array>

namespace pavonis {

namespace {

using TCountryRange = TEANManufacturerOrgSupport::TCountryRange;

// Prefix ranges in ascending order; a single prefix has first == last.
// US/CA, JP and PE each own two separate ranges.
constexpr std::array<TCountryRange, 106> COUNTRY_TABLE{{
    {0, 19, u"US/CA"}, {30, 39, u"US"},   {60, 139, u"US/CA"}, {300, 379, u"FR"}, {380, 380, u"BG"},
    {383, 383, u"SI"}, {385, 385, u"HR"}, {387, 387, u"BA"},   {400, 440, u"DE"}, {450, 459, u"JP"},
    {460, 469, u"RU"}, {471, 471, u"TW"}, {474, 474, u"EE"},   {475, 475, u"LV"}, {476, 476, u"AZ"},
    {477, 477, u"LT"}, {478, 478, u"UZ"}, {479, 479, u"LK"},   {480, 480, u"PH"}, {481, 481, u"BY"},
    {482, 482, u"UA"}, {484, 484, u"MD"}, {485, 485, u"AM"},   {486, 486, u"GE"}, {487, 487, u"KZ"},
    {489, 489, u"HK"}, {490, 499, u"JP"}, {500, 509, u"GB"},   {520, 520, u"GR"}, {528, 528, u"LB"},
    {529, 529, u"CY"}, {531, 531, u"MK"}, {535, 535, u"MT"},   {539, 539, u"IE"}, {540, 549, u"BE/LU"},
    {560, 560, u"PT"}, {569, 569, u"IS"}, {570, 579, u"DK"},   {590, 590, u"PL"}, {594, 594, u"RO"},
    {599, 599, u"HU"}, {600, 601, u"ZA"}, {603, 603, u"GH"},   {608, 608, u"BH"}, {609, 609, u"MU"},
    {611, 611, u"MA"}, {613, 613, u"DZ"}, {616, 616, u"KE"},   {618, 618, u"CI"}, {619, 619, u"TN"},
    {621, 621, u"SY"}, {622, 622, u"EG"}, {624, 624, u"LY"},   {625, 625, u"JO"}, {626, 626, u"IR"},
    {627, 627, u"KW"}, {628, 628, u"SA"}, {629, 629, u"AE"},   {640, 649, u"FI"}, {690, 695, u"CN"},
    {700, 709, u"NO"}, {729, 729, u"IL"}, {730, 739, u"SE"},   {740, 740, u"GT"}, {741, 741, u"SV"},
    {742, 742, u"HN"}, {743, 743, u"NI"}, {744, 744, u"CR"},   {745, 745, u"PA"}, {746, 746, u"DO"},
    {750, 750, u"MX"}, {754, 755, u"CA"}, {759, 759, u"VE"},   {760, 769, u"CH"}, {770, 770, u"CO"},
    {773, 773, u"UY"}, {775, 775, u"PE"}, {777, 777, u"BO"},   {779, 779, u"AR"}, {780, 780, u"CL"},
    {784, 784, u"PY"}, {785, 785, u"PE"}, {786, 786, u"EC"},   {789, 790, u"BR"}, {800, 839, u"IT"},
    {840, 849, u"ES"}, {850, 850, u"CU"}, {858, 858, u"SK"},   {859, 859, u"CZ"}, {860, 860, u"YU"},
    {865, 865, u"MN"}, {867, 867, u"KP"}, {868, 869, u"TR"},   {870, 879, u"NL"}, {880, 880, u"KR"},
    {885, 885, u"TH"}, {888, 888, u"SG"}, {890, 890, u"IN"},   {893, 893, u"VN"}, {896, 896, u"PK"},
    {899, 899, u"ID"}, {900, 919, u"AT"}, {930, 939, u"AU"},   {940, 949, u"NZ"}, {955, 955, u"MY"},
    {958, 958, u"MO"},
}};

} // namespace

// Only the first three characters decide the result, and an empty string means that no
// organisation was found. The method uses no object state.
std::u16string TEANManufacturerOrgSupport::lookupCountryIdentifier(std::u16string_view productCode) const {
    if (productCode.size() < 3) {
        return {};
    }
    int32_t prefix = 0;
    for (size_t i = 0; i < 3; ++i) {
        const char16_t c = productCode[i];
        // Testing each character before it is added keeps the prefix between 0 and 999.
        if (c < u'0' || c > u'9') {
            return {};
        }
        // "590" builds up as 5, 59, 590 and finds PL. Leading zeros simply vanish, so "001"
        // becomes 1 and falls in the first range, 0 to 19.
        prefix = prefix * 10 + static_cast<int32_t>(c - u'0');
    }
    // The early exit relies on the table staying sorted: an entry added out of order could be
    // skipped, or could end the search too soon for those behind it. Prefix 381 lies in a gap: it
    // is past 380 (BG), and the search ends at 383 (SI) with an empty result.
    for (const TCountryRange& range : COUNTRY_TABLE) {
        // The ranges ascend, so the first one that starts above the prefix ends the search.
        if (prefix < range.first) {
            return {};
        }
        // The prefix is already known not to be below range.first, so comparing it with the
        // inclusive upper end is enough.
        if (prefix <= range.last) {
            return std::u16string(range.code);
        }
    }
    // Reached only by prefixes above the last range, such as 978, which is greater than 958.
    return {};
}

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it without copying.
std::span<const TCountryRange> TEANManufacturerOrgSupport::countryTable() {
    return COUNTRY_TABLE;
}

} // namespace pavonis
