// TScanManager::Scan of a grey view: the same result as the scan of the
// 24-bit frame it was converted from, for every stride, and buffers kept from
// frame to frame that never carry one frame's state into the next.
#include "engine/common/grey_view.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/scan/scan_manager.h"
#include "support/zint_render.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

// A camera-like frame: `symbol` at (left, top) on a desk with light falling
// off to one side, sensor noise and a warm tint.
TBitmap cameraFrame(const TBitmap& symbol, int32_t width, int32_t height, int32_t left, int32_t top,
                    uint32_t seed) {
    TBitmap frame(width, height);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* pixel = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x, pixel += 3) {
            float level = 150.0f - 50.0f * static_cast<float>(x + y) / static_cast<float>(width + height);
            level -= static_cast<float>(((x / 11) ^ (y / 7)) & 3) * 9.0f; // desk texture
            const int32_t sx = x - left;
            const int32_t sy = y - top;
            if (sx >= 0 && sy >= 0 && sx < symbol.Width() && sy < symbol.Height()) {
                level = symbol.ScanLine(sy)[sx * 3] < 128
                            ? 40.0f
                            : 215.0f - 30.0f * static_cast<float>(x) / static_cast<float>(width);
            }
            level += noise(random);
            const auto value = static_cast<uint8_t>(std::clamp(level, 0.0f, 255.0f));
            pixel[0] = static_cast<uint8_t>(std::max(0, value - 8));
            pixel[1] = value;
            pixel[2] = static_cast<uint8_t>(std::min(255, value + 10));
        }
    }
    return frame;
}

// The grey image of `frame` as the scanner computes it, in rows `stride`
// bytes apart; the padding after each row holds `padding`.
std::vector<uint8_t> greyRows(const TBitmap& frame, int32_t stride, uint8_t padding) {
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    std::vector<uint8_t> contiguous(static_cast<size_t>(width) * static_cast<size_t>(height));
    TRGBLuminanceSource::ConvertBitmap(frame, width, height, contiguous.data());
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * static_cast<size_t>(height), padding);
    for (int32_t y = 0; y < height; ++y) {
        std::copy_n(contiguous.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    rows.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    }
    return rows;
}

// Everything a scan reports, as one comparable line.
std::string describe(const std::unique_ptr<TReadResult>& result, const TScanManager& scanner) {
    if (!result) {
        return "nothing";
    }
    std::ostringstream line;
    line << barcodeFormatName(result->BarcodeFormat()) << " ";
    for (const char16_t c : result->text()) {
        line << static_cast<uint32_t>(c) << ",";
    }
    for (const auto& point : result->resultPoints()) {
        line << " (" << point.x() << " " << point.y() << ")";
    }
    line << " by " << scanner.lastAttempt();
    return line.str();
}

struct TFrameCase {
    const char* name;
    TBitmap frame;
};

std::vector<TFrameCase> frameCases() {
    test::TZintOptions twoPixels;
    test::TZintOptions large;
    large.pixelsPerModule = 4;
    test::TZintOptions small;
    small.pixelsPerModule = 1;
    const TBitmap nothing(1, 1);
    return {
        {"QR Code", cameraFrame(test::renderZint(BARCODE_QRCODE, "grey view", large), 640, 480, 200, 90, 1)},
        {"Code 128",
         cameraFrame(test::renderZint(BARCODE_CODE128, "PAV-2026", twoPixels), 640, 480, 120, 200, 2)},
        {"EAN-13",
         cameraFrame(test::renderZint(BARCODE_EANX_CHK, "4006381333931", twoPixels), 800, 600, 90, 40, 3)},
        {"Data Matrix",
         cameraFrame(test::renderZint(BARCODE_DATAMATRIX, "plane", large), 320, 240, 100, 60, 4)},
        {"small Code 39",
         cameraFrame(test::renderZint(BARCODE_CODE39, "TINY", small), 1280, 720, 600, 330, 5)},
        {"no symbol", cameraFrame(nothing, 640, 480, 0, 0, 6)},
    };
}

TEST(GreyViewScan, GivesTheResultOfTheFrameItWasConvertedFrom) {
    TScanManager frameScanner(TBarcodeFormat::CODABAR);
    TScanManager viewScanner(TBarcodeFormat::CODABAR);
    int32_t found = 0;
    for (const auto& [name, frame] : frameCases()) {
        const std::string expected = describe(frameScanner.Scan(frame), frameScanner);
        found += expected != "nothing" ? 1 : 0;
        // Contiguous rows, and rows followed by padding the scan must not read.
        for (const int32_t padding : {0, 3, 64}) {
            const int32_t stride = frame.Width() + padding;
            for (const uint8_t fill : {uint8_t{0}, uint8_t{255}}) {
                const std::vector<uint8_t> rows = greyRows(frame, stride, fill);
                const TGreyView view{rows.data(), frame.Width(), frame.Height(), stride};
                EXPECT_EQ(describe(viewScanner.Scan(view), viewScanner), expected)
                    << name << ", stride " << stride << ", padding " << static_cast<int>(fill);
            }
        }
    }
    EXPECT_GE(found, 4); // the fixtures hold readable symbols
}

TEST(GreyViewScan, AKeptScannerScansEachFrameAsANewOne) {
    // Frames of several sizes, with and without symbols, in an order that
    // changes size and content from frame to frame, twice over: a scanner
    // that keeps its buffers must give what a new scanner gives.
    const std::vector<TFrameCase> cases = frameCases();
    TScanManager kept(TBarcodeFormat::CODABAR);
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, frame] : cases) {
            TScanManager fresh(TBarcodeFormat::CODABAR);
            const std::string expected = describe(fresh.Scan(frame), fresh);
            EXPECT_EQ(describe(kept.Scan(frame), kept), expected) << name << ", round " << round;
        }
    }
}

TEST(GreyViewScan, RejectsAViewItCannotRead) {
    TScanManager scanner(TBarcodeFormat::CODABAR);
    const std::vector<uint8_t> bytes(100, 255);
    const std::string message = "Grey view must have a stride of at least its width and pixel data.";
    const TGreyView tooNarrow{bytes.data(), 10, 10, 9};
    const TGreyView withoutData{nullptr, 10, 10, 10};
    for (const TGreyView& view : {tooNarrow, withoutData}) {
        try {
            scanner.Scan(view);
            ADD_FAILURE() << "no exception for stride " << view.stride;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // Views without pixels are legal and hold no symbol.
    EXPECT_EQ(scanner.Scan(TGreyView{}), nullptr);
    EXPECT_EQ(scanner.Scan(TGreyView{nullptr, 0, 480, 0}), nullptr);
    EXPECT_EQ(scanner.Scan(TGreyView{bytes.data(), 10, 10, 10}), nullptr);
}

} // namespace
} // namespace pavonis
