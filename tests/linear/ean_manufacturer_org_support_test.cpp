// The country of an EAN prefix: the edges of the ranges and the table's shape.
#include "engine/linear/ean_manufacturer_org_support.h"
#include "tests/linear/upc_ean_fixture.h"

#include <gtest/gtest.h>
#include <set>

namespace pavonis {
namespace {

// Cases sit on both sides of range ends, such as 139 and 140 or 440 and 441, so a bound that is
// off by one fails here. The full codes share their last ten digits, so their check digits can't
// all be right and the lookup must go by the prefix alone. A code that is too short or has a
// letter in its prefix gives an empty string.
TEST(EANManufacturerOrgSupport, PrefixEdges) {
    const struct {
        const char* code;
        const char* country;
    } cases[] = {
        {"0001234567895", "US/CA"},
        {"0191234567895", "US/CA"},
        {"0201234567895", ""},
        {"0291234567895", ""},
        {"0301234567895", "US"},
        {"0591234567895", ""},
        {"0601234567895", "US/CA"},
        {"1391234567895", "US/CA"},
        {"1401234567895", ""},
        {"2991234567895", ""},
        {"3001234567895", "FR"},
        {"3801234567895", "BG"},
        {"3811234567895", ""},
        {"4401234567895", "DE"},
        {"4411234567895", ""},
        {"4501234567895", "JP"},
        {"4901234567895", "JP"},
        {"5401234567895", "BE/LU"},
        {"7751234567895", "PE"},
        {"7851234567895", "PE"},
        {"9581234567895", "MO"},
        {"9591234567895", ""},
        {"9771234567895", ""},
        {"9991234567895", ""},
        {"12", ""},
        {"4a0", ""},
    };
    const TEANManufacturerOrgSupport support;
    for (const auto& c : cases) {
        EXPECT_EQ(support.lookupCountryIdentifier(test::u16(c.code)), test::u16(c.country)) << c.code;
    }
}

TEST(EANManufacturerOrgSupport, TableAscendsWithoutOverlap) {
    const auto table = TEANManufacturerOrgSupport::countryTable();
    ASSERT_EQ(table.size(), 106u);
    int32_t previousLast = -1;
    std::multiset<std::u16string_view> codes;
    for (const auto& range : table) {
        // Strictly greater because ranges include both ends: after one ending at 380 the next may
        // start at 381 at the earliest.
        EXPECT_GT(range.first, previousLast) << range.first;
        EXPECT_LE(range.first, range.last) << range.first;
        // An empty code would look the same to a caller as a prefix without a country.
        EXPECT_FALSE(range.code.empty()) << range.first;
        previousLast = range.last;
        codes.insert(range.code);
    }
    EXPECT_LE(previousLast, 999);
    // Only US/CA, JP and PE own two ranges.
    for (const auto& code : codes) {
        // The multiset keeps repeats, so a code with two ranges is visited twice and counts 2 each
        // time.
        const size_t expected = (code == u"US/CA" || code == u"JP" || code == u"PE") ? 2 : 1;
        EXPECT_EQ(codes.count(code), expected);
    }
}

} // namespace
} // namespace pavonis
