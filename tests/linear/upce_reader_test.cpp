// UPC-E: expansion to UPC-A, and rendered symbols of both number systems with
// every check digit (each entry of the parity table).
#include "engine/linear/upce_reader.h"
#include "tests/linear/upc_ean_fixture.h"
#include "tests/support/zint_render.h"

#include <gtest/gtest.h>
#include <zint.h>

namespace pavonis {
namespace {

using test::decodeFrame;
using test::makeRow;
using test::renderedBars;
using test::u16;

TEST(UPCEReader, ExpandsToUPCAByTheLastDataDigit) {
    const struct {
        const char* upce;
        const char* upca;
    } cases[] = {
        {"06543208", "065000004328"}, {"06543217", "065100004327"}, {"06543226", "065200004326"},
        {"06543236", "065400000326"}, {"06543240", "065430000020"}, {"06543259", "065432000059"},
        {"06543297", "065432000097"}, {"01234565", "012345000065"}, {"18483040", "184830000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TUPCEReader::convertUPCEtoUPCA(u16(c.upce)), u16(c.upca)) << c.upce;
    }
    // Not an 8-digit text: nothing to expand, and nothing that passes a check.
    EXPECT_EQ(TUPCEReader::convertUPCEtoUPCA(u"0123456"), u"");
}

TEST(UPCEReader, ChecksTheDigitOfTheExpandedForm) {
    TUPCEReader reader;
    EXPECT_TRUE(reader.checkDigitValid(u"01234565"));
    EXPECT_FALSE(reader.checkDigitValid(u"01234564"));
    // 06543236 is valid only through its expansion: as eight digits the plain check fails.
    EXPECT_TRUE(reader.checkDigitValid(u"06543236"));
    EXPECT_FALSE(TUPCEANReader::standardCheckDigitValid(u"06543236"));
}

TEST(UPCEReader, ReadsBothNumberSystemsWithEveryCheckDigit) {
    const char* numbers[] = {
        "09825970", "02860121", "00784382", "00835923", "04047964", "09553725", "09074836",
        "09072367", "07887628", "01198039", "18483040", "15266781", "18695892", "19350493",
        "11620464", "16972515", "12559446", "10434987", "14117718", "10750029", "01234565",
    };
    TUPCEReader reader;
    for (const char* number : numbers) {
        auto result = decodeFrame(reader, test::renderZint(BARCODE_UPCE_CHK, number));
        ASSERT_NE(result, nullptr) << number;
        EXPECT_EQ(result->text(), u16(number));
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::UPC_E);
        // No country for UPC-E.
        EXPECT_FALSE(test::metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY).has_value());
    }
}

TEST(UPCEReader, EndGuardNeedsItsQuietZone) {
    // 51 modules at 2 px: the six-element end guard is 12 px wide.
    const std::vector<bool> bars = renderedBars(BARCODE_UPCE_CHK, "01234565");
    ASSERT_EQ(bars.size(), 51u * 2);
    TUPCEReader reader;
    auto fits = makeRow(bars, 10, 13);
    auto result = reader.decodeRow(0, *fits, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"01234565");
    auto tooNarrow = makeRow(bars, 10, 12);
    EXPECT_EQ(reader.decodeRow(0, *tooNarrow, nullptr), nullptr);
}

} // namespace
} // namespace pavonis
