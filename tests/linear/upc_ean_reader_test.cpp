// EAN-13, EAN-8 and UPC-A: the pattern tables, the modulo-10 check, the
// quiet-zone rules of the guards, add-on filtering and whole rendered symbols.
#include "engine/common/decode_hints.h"
#include "engine/linear/ean13_reader.h"
#include "engine/linear/ean8_reader.h"
#include "engine/linear/upc_ean_edge_reader.h"
#include "engine/linear/upca_reader.h"
#include "tests/linear/upc_ean_fixture.h"
#include "tests/support/zint_render.h"

#include <bit>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <zint.h>

namespace pavonis {
namespace {

using test::decodeFrame;
using test::makeRow;
using test::metadataText;
using test::renderedBars;
using test::u16;

TEST(UPCEANTables, EvenParityPatternsAreTheOddOnesReversedAndAllDiffer) {
    std::set<TUPCEANReader::TDigitPattern> distinct;
    for (size_t d = 0; d < 10; ++d) {
        const auto& odd = TUPCEANReader::DIGIT_PATTERNS_LG[d];
        const auto& even = TUPCEANReader::DIGIT_PATTERNS_LG[10 + d];
        EXPECT_EQ(odd, TUPCEANReader::DIGIT_PATTERNS_L[d]);
        EXPECT_EQ(even, (TUPCEANReader::TDigitPattern{odd[3], odd[2], odd[1], odd[0]})) << "digit " << d;
        EXPECT_EQ(odd[0] + odd[1] + odd[2] + odd[3], 7) << "digit " << d; // every digit is 7 modules wide
        distinct.insert(odd);
        distinct.insert(even);
    }
    EXPECT_EQ(distinct.size(), 20u);
}

TEST(UPCEANTables, ParityTablesHaveThreeEvenDigitsAndNoDuplicates) {
    // EAN-13: the first of the six left digits is always odd parity, and every
    // first digit other than 0 puts exactly three digits in even parity.
    std::set<int32_t> ean13(TUPCEANReader::EAN13_PARITY_TABLE.begin(),
                            TUPCEANReader::EAN13_PARITY_TABLE.end());
    EXPECT_EQ(ean13.size(), 10u);
    for (size_t d = 1; d < 10; ++d) {
        const auto parity = static_cast<uint32_t>(TUPCEANReader::EAN13_PARITY_TABLE[d]);
        EXPECT_EQ(std::popcount(parity), 3) << "first digit " << d;
        EXPECT_EQ(parity & 0x20u, 0u) << "first digit " << d;
    }
    // UPC-E: number system 1 is number system 0 with every parity flipped.
    for (size_t check = 0; check < 10; ++check) {
        const auto ns0 = static_cast<uint32_t>(TUPCEANReader::UPCE_PARITY_TABLE[0][check]);
        const auto ns1 = static_cast<uint32_t>(TUPCEANReader::UPCE_PARITY_TABLE[1][check]);
        EXPECT_EQ(std::popcount(ns0), 3) << "check digit " << check;
        EXPECT_EQ(ns1, ~ns0 & 0x3Fu) << "check digit " << check;
    }
}

TEST(UPCEANCheckDigit, ModuloTenOverTheWholeText) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"", false},
        {"0", true},
        {"1", false},
        {"4006381333931", true},
        {"4006381333932", false},
        {"4006381333913", false}, // two digits swapped
        {"012345678905", true},
        {"96385074", true},
        {"40063813339a1", false},
        {"400638133393 ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TUPCEANReader::standardCheckDigitValid(u16(c.text)), c.valid) << '"' << c.text << '"';
    }
}

// Every first digit 0-9 of EAN-13 (each parity pattern of the left half),
// rendered by an independent encoder.
TEST(EAN13Reader, ReadsEveryLeadingDigitOfRenderedSymbols) {
    const char* numbers[] = {"0526018159085", "1301661318602", "2913909960307", "3824628194821",
                             "4199351819099", "5378657975435", "6231948757495", "7118625276014",
                             "8895559797110", "9471049746500", "4006381333931"};
    TEAN13Reader reader;
    for (const char* number : numbers) {
        auto result = decodeFrame(reader, test::renderZint(BARCODE_EANX_CHK, number));
        ASSERT_NE(result, nullptr) << number;
        EXPECT_EQ(result->text(), u16(number));
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::EAN_13);
        EXPECT_FALSE(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION).has_value()) << number;
    }
}

TEST(EAN8Reader, ReadsRenderedSymbolsAndNotEAN13) {
    TEAN8Reader reader;
    for (const char* number : {"96385074", "22805997", "00000000", "57485591"}) {
        auto result = decodeFrame(reader, test::renderZint(BARCODE_EANX_CHK, number));
        ASSERT_NE(result, nullptr) << number;
        EXPECT_EQ(result->text(), u16(number));
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::EAN_8);
        // EAN-8 numbers belong to no country prefix.
        EXPECT_FALSE(metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY).has_value());
    }
    EXPECT_EQ(decodeFrame(reader, test::renderZint(BARCODE_EANX_CHK, "4006381333931")), nullptr);
    TEAN13Reader ean13;
    EXPECT_EQ(decodeFrame(ean13, test::renderZint(BARCODE_EANX_CHK, "96385074")), nullptr);
}

TEST(UPCAReader, LeadingZeroBecomesUPCAAndOtherDigitsStayEAN13) {
    TUPCAReader reader;
    auto upca = decodeFrame(reader, test::renderZint(BARCODE_UPCA_CHK, "012345678905"));
    ASSERT_NE(upca, nullptr);
    EXPECT_EQ(upca->text(), u"012345678905");
    EXPECT_EQ(upca->BarcodeFormat(), TBarcodeFormat::UPC_A);
    // Looked up as 0012345678905.
    EXPECT_EQ(metadataText(*upca, TResultMetadataType::POSSIBLE_COUNTRY), u"US/CA");

    auto ean = decodeFrame(reader, test::renderZint(BARCODE_EANX_CHK, "4006381333931"));
    ASSERT_NE(ean, nullptr);
    EXPECT_EQ(ean->text(), u"4006381333931");
    EXPECT_EQ(ean->BarcodeFormat(), TBarcodeFormat::EAN_13);
    EXPECT_EQ(metadataText(*ean, TResultMetadataType::POSSIBLE_COUNTRY), u"DE");

    // The same UPC-A bars through the EAN-13 reader keep the 0.
    TEAN13Reader ean13;
    auto asEan = decodeFrame(ean13, test::renderZint(BARCODE_UPCA_CHK, "012345678905"));
    ASSERT_NE(asEan, nullptr);
    EXPECT_EQ(asEan->text(), u"0012345678905");
}

TEST(UPCAReader, KeepsAddOnMetadataAndPoints) {
    TUPCAReader reader;
    auto result = decodeFrame(reader, test::renderZint(BARCODE_UPCA_CHK, "012345678905+51995"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"012345678905");
    EXPECT_EQ(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION), u"51995");
    EXPECT_EQ(metadataText(*result, TResultMetadataType::SUGGESTED_PRICE), u"$19.95");
    EXPECT_EQ(result->resultPoints().size(), 4u);
}

// A dropped result handed back through recycle holds the reader's next read:
// that read is the one a fresh reader gives (text, format, points, no raw
// bytes, no metadata), nothing of the add-on or country of the read before.
TEST(UPCEANReaders, ARecycledResultCarriesNothingOfTheReadBefore) {
    struct TCase {
        const char* name;
        std::function<std::unique_ptr<TOneDReader>()> make;
        int firstSymbology;
        const char* first;
        int secondSymbology;
        const char* second;
    };
    const TCase cases[] = {
        {"EAN-13", [] { return std::make_unique<TEAN13Reader>(); }, BARCODE_EANX_CHK, "4006381333931+12",
         BARCODE_EANX_CHK, "2001234567893"},
        {"UPC-A", [] { return std::make_unique<TUPCAReader>(); }, BARCODE_UPCA_CHK, "012345678905+51995",
         BARCODE_EANX_CHK, "2001234567893"},
        {"like edges",
         [] {
             return std::make_unique<TUPCEANEdgeReader>(
                 TUPCEANEdgeReader::TFormats{.ean13 = true, .upcA = true, .ean8 = true, .upcE = true});
         },
         BARCODE_EANX_CHK, "4006381333931+12", BARCODE_EANX_CHK, "59012344"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto firstRow = makeRow(renderedBars(c.firstSymbology, c.first), 40, 40);
        const auto secondRow = makeRow(renderedBars(c.secondSymbology, c.second), 40, 40);
        const auto reader = c.make();
        auto first = reader->decodeRow(3, *firstRow, nullptr);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->ResultMetaData(), nullptr) << "the first read has an add-on and a country";
        const TReadResult* storage = first.get();
        reader->recycle(std::move(first));

        const auto second = reader->decodeRow(8, *secondRow, nullptr);
        const auto fresh = c.make()->decodeRow(8, *secondRow, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(second.get(), storage) << "the recycled result is reused";
        EXPECT_EQ(second->text(), fresh->text());
        EXPECT_EQ(second->BarcodeFormat(), fresh->BarcodeFormat());
        EXPECT_EQ(second->resultPoints(), fresh->resultPoints());
        EXPECT_TRUE(second->rawBytes().empty());
        EXPECT_EQ(fresh->ResultMetaData(), nullptr);
        EXPECT_EQ(second->ResultMetaData(), nullptr);
    }
}

// At 2 pixels per module the guards are 6 pixels wide, so each needs 6 white
// pixels beside it inside the row.
TEST(UPCEANGuards, QuietZoneBesideStartAndEndGuard) {
    const std::vector<bool> bars = renderedBars(BARCODE_EANX_CHK, "4006381333931");
    ASSERT_EQ(bars.size(), 95u * 2);
    const struct {
        int32_t left;
        int32_t right;
        bool found;
    } cases[] = {
        {6, 7, true},   // quiet zones just fit
        {5, 7, false},  // start guard's zone would begin at pixel -1
        {6, 6, false},  // end guard's zone would reach the row's end
        {20, 20, true}, //
        {0, 20, false}, // symbol at the very edge
    };
    TEAN13Reader reader;
    for (const auto& c : cases) {
        auto row = makeRow(bars, c.left, c.right);
        auto result = reader.decodeRow(3, *row, nullptr);
        EXPECT_EQ(result != nullptr, c.found) << "left " << c.left << " right " << c.right;
        if (result) {
            EXPECT_EQ(result->text(), u"4006381333931");
            // Points: the middles of the two guards, on the scanned row.
            ASSERT_EQ(result->resultPoints().size(), 2u);
            EXPECT_EQ(result->resultPoints()[0].x(), static_cast<float>(c.left + 3));
            EXPECT_EQ(result->resultPoints()[1].x(), static_cast<float>(c.left + 190 - 3));
            EXPECT_EQ(result->resultPoints()[1].y(), 3.0f);
        }
    }
}

TEST(UPCEANGuards, BlackPixelInAQuietZoneRejectsTheSymbol) {
    const std::vector<bool> bars = renderedBars(BARCODE_EANX_CHK, "4006381333931");
    TEAN13Reader reader;
    // The marks keep white between them and the guards (a touching pixel
    // would only widen the guard's outer bar).
    for (const int32_t blackAt : {14, 17, 20 + 190 + 2, 20 + 190 + 5}) {
        auto row = makeRow(bars, 20, 20);
        row->setBit(blackAt, true);
        EXPECT_EQ(reader.decodeRow(0, *row, nullptr), nullptr) << "black pixel at " << blackAt;
    }
    // Just outside the guards' own width the zones are satisfied.
    for (const int32_t blackAt : {13, 20 + 190 + 6}) {
        auto row = makeRow(bars, 20, 20);
        row->setBit(blackAt, true);
        EXPECT_NE(reader.decodeRow(0, *row, nullptr), nullptr) << "black pixel at " << blackAt;
    }
}

TEST(UPCEANGuards, GuardSearchSlidesOverNonMatchingBars) {
    // A wide bar, then bar-space-bar: the window moves on by one bar and one
    // space at a time until the three elements match.
    auto row = TBitArrayHelpers::CreateBitArray(40);
    row->setRange(2, 10);  // 8 px bar
    row->setRange(12, 14); // 2 px bar
    row->setRange(16, 18); // 2 px space before it: 2-2-2 pattern at 12..18
    auto range = TUPCEANReader::findGuardPattern(*row, 0, false, TUPCEANReader::GUARD_START_END);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(*range, (TUPCEANReader::TRange{12, 18}));
    // Limits are parameters: with a zero average limit nothing matches.
    EXPECT_FALSE(TUPCEANReader::findGuardPattern(*row, 0, false, TUPCEANReader::GUARD_START_END,
                                                 TUPCEANReader::UPCEAN_ELEMENT_LIMIT, 0)
                     .has_value());
}

// Checked on one row: in a whole frame the rows above a (shorter) add-on
// still give the main symbol alone, which is accepted.
TEST(UPCEANReader, AllowedExtensionsFilterOnlySymbolsWithAnAddOn) {
    const char* none = "4006381333931";
    const char* two = "4006381333931+12";
    const char* five = "4006381333931+52495";
    const struct {
        std::vector<int32_t> allowed;
        const char* data;
        bool found;
    } cases[] = {
        {{5}, two, false}, {{5}, five, true},   {{5}, none, true}, {{2}, five, false},
        {{2}, two, true},  {{2, 5}, two, true}, {{}, none, true},  {{}, five, false},
    };
    TEAN13Reader reader;
    for (const auto& c : cases) {
        TDecodeHints hints;
        hints.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, c.allowed);
        auto row = makeRow(renderedBars(BARCODE_EANX_CHK, c.data), 20, 20);
        auto result = reader.decodeRow(0, *row, &hints);
        EXPECT_EQ(result != nullptr, c.found) << c.data << " with " << c.allowed.size() << " allowed lengths";
    }
    // Without the hint every add-on length is accepted.
    auto row = makeRow(renderedBars(BARCODE_EANX_CHK, two), 20, 20);
    EXPECT_NE(reader.decodeRow(0, *row, nullptr), nullptr);
}

TEST(UPCEANReader, ReportsEndOfDigitsAndEndGuardToThePointCallback) {
    std::vector<float> xs;
    TDecodeHints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              std::make_shared<TResultPointEventObject>(
                  [&xs](const TResultPoint& point) { xs.push_back(point.x()); }));
    TEAN13Reader reader;
    auto row = makeRow(renderedBars(BARCODE_EANX_CHK, "4006381333931"), 20, 20);
    ASSERT_NE(reader.decodeRow(0, *row, &hints), nullptr);
    // After the last digit (the end guard's first pixel), then the end guard's middle.
    EXPECT_EQ(xs, (std::vector<float>{20.0f + 184, 20.0f + 187}));
}

} // namespace
} // namespace pavonis
