// TScanManager::ScanAll: every symbol of a frame, each once, in a stable
// order, with points in the frame's coordinates; the same list for a 24-bit
// frame and its grey view; nothing for a frame without a symbol.
#include "engine/common/grey_view.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/scan/scan_manager.h"
#include "support/zint_render.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

struct TPlaced {
    TBarcodeFormat format;
    std::u16string text;
    TBitmap symbol;
    int32_t left;
    int32_t top;
};

// A white frame with each symbol copied in at its place.
TBitmap composite(int32_t width, int32_t height, const std::vector<TPlaced>& symbols) {
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        std::fill_n(frame.ScanLine(y), frame.Stride(), uint8_t{255});
    }
    for (const TPlaced& placed : symbols) {
        for (int32_t y = 0; y < placed.symbol.Height(); ++y) {
            std::copy_n(placed.symbol.ScanLine(y), placed.symbol.Stride(),
                        frame.ScanLine(placed.top + y) + 3 * placed.left);
        }
    }
    return frame;
}

// The results are exactly `expected`, in that order, each with its points inside its symbol's place.
void expectSymbols(const std::vector<std::unique_ptr<TReadResult>>& results,
                   const std::vector<TPlaced>& expected) {
    ASSERT_EQ(results.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TPlaced& placed = expected[i];
        EXPECT_EQ(results[i]->BarcodeFormat(), placed.format);
        EXPECT_EQ(results[i]->text(), placed.text);
        ASSERT_FALSE(results[i]->resultPoints().empty());
        for (const TResultPoint& point : results[i]->resultPoints()) {
            EXPECT_GE(point.x(), static_cast<float>(placed.left));
            EXPECT_LE(point.x(), static_cast<float>(placed.left + placed.symbol.Width()));
            EXPECT_GE(point.y(), static_cast<float>(placed.top));
            EXPECT_LE(point.y(), static_cast<float>(placed.top + placed.symbol.Height()));
        }
    }
}

std::vector<TPlaced> threeSymbols() {
    const test::TZintOptions matrix{3, 4, 4};
    return {
        {TBarcodeFormat::QR_CODE, u"FIRST: QR CODE",
         test::renderZint(BARCODE_QRCODE, "FIRST: QR CODE", matrix), 30, 20},
        {TBarcodeFormat::DATA_MATRIX, u"second: data matrix",
         test::renderZint(BARCODE_DATAMATRIX, "second: data matrix", matrix), 380, 110},
        {TBarcodeFormat::EAN_13, u"4006381333931", test::renderZint(BARCODE_EANX_CHK, "4006381333931"), 60,
         300},
    };
}

TEST(ScanAll, ListsEverySymbolOnceTopToBottom) {
    const std::vector<TPlaced> symbols = threeSymbols();
    const TBitmap frame = composite(640, 480, symbols);
    TScanManager scanner(TBarcodeFormat::CODABAR);
    const auto results = scanner.ScanAll(frame);
    expectSymbols(results, symbols);
    // The same list again (the reader order does not change), and from the grey view of the frame.
    expectSymbols(scanner.ScanAll(frame), symbols);
    std::vector<uint8_t> grey(static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.Height()));
    TRGBLuminanceSource::ConvertBitmap(frame, frame.Width(), frame.Height(), grey.data());
    TScanManager greyScanner(TBarcodeFormat::CODABAR);
    expectSymbols(greyScanner.ScanAll(TGreyView{grey.data(), frame.Width(), frame.Height(), frame.Width()}),
                  symbols);
}

TEST(ScanAll, OneSymbolGivesOneAndNoneGivesNothing) {
    const std::vector<TPlaced> symbols = threeSymbols();
    for (const TPlaced& placed : symbols) {
        SCOPED_TRACE(placed.symbol.Width());
        TScanManager scanner(TBarcodeFormat::CODABAR);
        expectSymbols(scanner.ScanAll(composite(640, 480, {placed})), {placed});
    }
    TScanManager scanner(TBarcodeFormat::CODABAR);
    EXPECT_TRUE(scanner.ScanAll(composite(640, 480, {})).empty());
    EXPECT_TRUE(scanner.ScanAll(TBitmap()).empty());
}

// Two symbols of one format, one above the other (more than half a symbol's width apart): both are listed.
TEST(ScanAll, SymbolsOfOneFormatAboveOneAnother) {
    const test::TZintOptions options{2, 10, 4, 30};
    const std::vector<TPlaced> symbols = {
        {TBarcodeFormat::CODE_128, u"upper-128", test::renderZint(BARCODE_CODE128, "upper-128", options), 40,
         30},
        {TBarcodeFormat::CODE_128, u"lower-128", test::renderZint(BARCODE_CODE128, "lower-128", options), 40,
         300},
    };
    ASSERT_LT(symbols[0].symbol.Width() / 2, 300 - 30);
    TScanManager scanner(TBarcodeFormat::CODABAR);
    expectSymbols(scanner.ScanAll(composite(480, 400, symbols)), symbols);
}

TEST(ScanAll, RefusesABadGreyViewLikeScan) {
    TScanManager scanner(TBarcodeFormat::CODABAR);
    const uint8_t pixels[4] = {};
    EXPECT_THROW(scanner.ScanAll(TGreyView{pixels, 4, 1, 2}), std::invalid_argument);
}

} // namespace
} // namespace pavonis
