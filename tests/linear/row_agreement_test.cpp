// The second-line rule: which reads need it, where the second line lies, and
// a symbol crossed by a single scan line that no longer counts.
#include "engine/linear/row_agreement.h"
#include "engine/scan/scan_manager.h"
#include "support/row_fixture.h"

#include <gtest/gtest.h>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

TReadResult readOf(F format, std::u16string text, float left = 100.0f, float right = 260.0f) {
    return TReadResult(std::move(text), {},
                       TResultPoints{TResultPoint(left, 50.0f), TResultPoint(right, 50.0f)}, format);
}

TEST(RowAgreement, WeaklyCheckedFormatsNeedASecondLine) {
    struct TCase {
        F format;
        bool needs;
    };
    const TCase cases[] = {
        {F::ITF, true},      {F::EAN_8, true},        {F::EAN_13, true},    {F::UPC_A, true},
        {F::UPC_E, true},    {F::CODE_39, true},      {F::CODE_128, false}, {F::CODE_93, false},
        {F::QR_CODE, false}, {F::DATA_MATRIX, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(needsSecondLine(readOf(testCase.format, u"1"), nullptr), testCase.needs)
            << barcodeFormatName(testCase.format);
    }
    TDecodeHints checked;
    checked.put(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
    EXPECT_FALSE(needsSecondLine(readOf(F::CODE_39, u"1"), &checked));
}

TEST(RowAgreement, SecondLinesLieASixteenthOfTheLengthAway) {
    // 160 px long: 10 px away, then 20.
    EXPECT_EQ(secondLineRows(100, readOf(F::EAN_13, u"1"), 480), (std::array<int32_t, 4>{110, 90, 120, 80}));
    // Short reads keep 3 px; rows off the image are -1.
    EXPECT_EQ(secondLineRows(2, readOf(F::EAN_8, u"1", 10.0f, 30.0f), 6),
              (std::array<int32_t, 4>{5, -1, -1, -1}));
}

TEST(RowAgreement, WeakReadsAgreeOnlyFromAnotherLine) {
    TWeakReads reads;
    const TReadResult first = readOf(F::EAN_13, u"4006381333931");
    EXPECT_FALSE(reads.agree(first, 100));
    reads.keep(first, 100);
    EXPECT_FALSE(reads.agree(first, 105)) << "closer than a sixteenth of the length";
    EXPECT_TRUE(reads.agree(first, 110));
    EXPECT_TRUE(reads.agree(first, 60));
    EXPECT_FALSE(reads.agree(readOf(F::EAN_13, u"4006381333948"), 120)) << "other text";
    EXPECT_FALSE(reads.agree(readOf(F::UPC_A, u"4006381333931"), 120)) << "other format";
    TReadResult withAddOn = readOf(F::EAN_13, u"4006381333931");
    withAddOn.putMetadata(TResultMetadataType::UPC_EAN_EXTENSION, u"12");
    EXPECT_FALSE(reads.agree(withAddOn, 120)) << "an add-on on one line only";
    EXPECT_FALSE(sameSymbol(first, withAddOn));
    EXPECT_TRUE(sameSymbol(withAddOn, withAddOn));
    reads.clear();
    EXPECT_FALSE(reads.agree(first, 110));
    // clear keeps the storage: a read kept after it is written over it whole.
    reads.keep(withAddOn, 100);
    reads.clear();
    reads.keep(first, 100);
    EXPECT_TRUE(reads.agree(first, 110));
    EXPECT_FALSE(reads.agree(withAddOn, 110)) << "the add-on of the read before stays";
}

// A frame whose only symbol is a strip a few rows tall: every scan line that
// crosses it reads it, but no second line does, so it does not count; the
// same symbol drawn tall does.
TEST(RowAgreement, ASymbolOnASingleLineDoesNotCount) {
    const std::vector<bool> modules = test::zintModules(BARCODE_EANX_CHK, "4006381333931");
    const TBitmap strip = test::frameOfModules(modules, 2, 30, 4);
    TBitmap frame(strip.Width(), 121);
    for (int32_t y = 0; y < frame.Height(); ++y) {
        std::fill(frame.ScanLine(y), frame.ScanLine(y) + frame.Stride(), uint8_t{255});
    }
    for (int32_t y = 0; y < strip.Height(); ++y) {
        std::copy(strip.ScanLine(y), strip.ScanLine(y) + strip.Stride(), frame.ScanLine(58 + y));
    }
    TScanManager scanner(F::EAN_13);
    scanner.setFirstPassOnly(true);
    EXPECT_EQ(scanner.Scan(frame), nullptr);

    const auto tall = scanner.Scan(test::frameOfModules(modules, 2, 30, 121));
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->text(), u"4006381333931");
}

} // namespace
} // namespace pavonis
