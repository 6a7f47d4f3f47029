// The 2- and 5-digit add-ons: check values, price texts and rendered add-ons.
#include "engine/linear/ean13_reader.h"
#include "engine/linear/upc_ean_extension_support.h"
#include "engine/linear/upce_reader.h"
#include "tests/linear/upc_ean_fixture.h"
#include "tests/support/zint_render.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <zint.h>

namespace pavonis {
namespace {

using test::makeRow;
using test::metadataText;
using test::renderedBars;
using test::u16;

TEST(UPCEANExtension5Support, CheckValue) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"52495", 1}, {"00000", 0}, {"51995", 7}, {"00475", 0},
                 {"10000", 3}, {"01000", 9}, {"99999", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(TUPCEANExtension5Support::fiveDigitCheckValue(u16(c.text)), c.value) << c.text;
    }
}

TEST(UPCEANExtension5Support, PriceText) {
    const struct {
        const char* text;
        const char16_t* price;
    } cases[] = {
        {"00475", u"\u00A34.75"}, // pounds sterling
        {"00005", u"\u00A30.05"}, {"51995", u"$19.95"}, {"52495", u"$24.95"}, {"59999", u"$99.99"},
        {"90000", u""},           {"99991", u"0.00"},   {"99990", u"Used"},   {"91234", u"12.34"},
        {"11234", u"12.34"},      {"40100", u"1.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TUPCEANExtension5Support::priceText(u16(c.text)), std::u16string(c.price)) << c.text;
    }
}

// Rendered add-ons after an EAN-13 symbol. Two-digit values cover every
// parity (value mod 4); five-digit values several check values.
TEST(UPCEANExtensionSupport, ReadsRenderedAddOnsWithTheirMetadata) {
    const struct {
        const char* addOn;
        TResultMetadataType key;
        const char16_t* value;
    } cases[] = {
        {"12", TResultMetadataType::ISSUE_NUMBER, u"12"},
        {"13", TResultMetadataType::ISSUE_NUMBER, u"13"},
        {"06", TResultMetadataType::ISSUE_NUMBER, u"06"},
        {"99", TResultMetadataType::ISSUE_NUMBER, u"99"},
        {"52495", TResultMetadataType::SUGGESTED_PRICE, u"$24.95"},
        {"00475", TResultMetadataType::SUGGESTED_PRICE, u"\u00A34.75"},
        {"90000", TResultMetadataType::SUGGESTED_PRICE, u""},
        {"99990", TResultMetadataType::SUGGESTED_PRICE, u"Used"},
        {"12345", TResultMetadataType::SUGGESTED_PRICE, u"23.45"},
    };
    TEAN13Reader reader;
    for (const auto& c : cases) {
        const std::string data = std::string("4006381333931+") + c.addOn;
        auto row = makeRow(renderedBars(BARCODE_EANX_CHK, data), 20, 20);
        auto result = reader.decodeRow(7, *row, nullptr);
        ASSERT_NE(result, nullptr) << data;
        EXPECT_EQ(result->text(), u"4006381333931");
        EXPECT_EQ(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION), u16(c.addOn)) << data;
        EXPECT_EQ(metadataText(*result, c.key), std::u16string(c.value)) << data;
        const auto other = c.key == TResultMetadataType::ISSUE_NUMBER ? TResultMetadataType::SUGGESTED_PRICE
                                                                      : TResultMetadataType::ISSUE_NUMBER;
        EXPECT_FALSE(metadataText(*result, other).has_value()) << data;
        EXPECT_EQ(metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY), u"DE");
        // Main symbol's two points, then the add-on's: middle of its guard and end of its digits.
        ASSERT_EQ(result->resultPoints().size(), 4u) << data;
        const float mainRight = result->resultPoints()[1].x();
        const float addOnLeft = result->resultPoints()[2].x();
        const float addOnRight = result->resultPoints()[3].x();
        EXPECT_LT(mainRight, addOnLeft);
        // 2 px per module: the guard is 4 modules, each digit 7, each separator 2.
        const int32_t addOnModules = std::strlen(c.addOn) == 2 ? 4 + 7 + 2 + 7 : 4 + 5 * 7 + 4 * 2;
        EXPECT_FLOAT_EQ(addOnRight - addOnLeft, static_cast<float>(2 * addOnModules - 4)) << data;
        EXPECT_EQ(result->resultPoints()[3].y(), 7.0f);
    }
}

TEST(UPCEANExtensionSupport, AddOnAfterUPCE) {
    TUPCEReader reader;
    auto row = makeRow(renderedBars(BARCODE_UPCE_CHK, "01234565+51995"), 20, 20);
    auto result = reader.decodeRow(0, *row, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"01234565");
    EXPECT_EQ(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION), u"51995");
    EXPECT_EQ(metadataText(*result, TResultMetadataType::SUGGESTED_PRICE), u"$19.95");
}

// An add-on with a broken check is not reported; the main symbol still is.
TEST(UPCEANExtensionSupport, WrongParityIsNoAddOn) {
    std::vector<bool> bars = renderedBars(BARCODE_EANX_CHK, "4006381333931+12");
    // Replace the add-on's first digit "1" (set A: space 2, bar 2, space 2, bar 1 modules)
    // by its set-B form (space 1, bar 2, space 2, bar 2): the value 12 then
    // carries parity 2, which does not match 12 mod 4 = 0.
    const size_t mainEnd = 95 * 2;
    size_t guard = mainEnd;
    while (!bars[guard]) {
        ++guard;
    }
    const size_t digit = guard + 4 * 2; // after the 1-1-2 guard
    const std::vector<bool> setB = {false, false, true,  true, true, true, false,
                                    false, false, false, true, true, true, true};
    ASSERT_EQ(setB.size(), 14u);
    std::copy(setB.begin(), setB.end(), bars.begin() + static_cast<std::ptrdiff_t>(digit));
    TEAN13Reader reader;
    auto row = makeRow(bars, 20, 20);
    auto result = reader.decodeRow(0, *row, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION).has_value());
    EXPECT_EQ(result->resultPoints().size(), 2u);

    // The add-on reader alone confirms the digits still read, only the check fails.
    TUPCEANExtension2Support two;
    EXPECT_EQ(two.decodeRow(0, *row, {20 + static_cast<int32_t>(guard), 20 + static_cast<int32_t>(digit)}),
              nullptr);
}

TEST(UPCEANExtensionSupport, NoAddOnIsNoResult) {
    TUPCEANExtensionSupport support;
    auto row = makeRow(renderedBars(BARCODE_EANX_CHK, "4006381333931"), 20, 20);
    EXPECT_EQ(support.decodeRow(0, *row, 20 + 190), nullptr);
}

} // namespace
} // namespace pavonis
