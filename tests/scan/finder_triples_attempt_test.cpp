// The finder-triple attempt behind TScanManager: QR Codes whose finder
// patterns the first detection rejects or mistakes: two-pixel modules of a
// dim symbol, light rings thinned to one pixel by ink spread, finder-like
// squares beside the symbol, a large symbol at a slant whose alignment pattern
// is lost.
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/scan/scan_manager.h"
#include "engine/scan/two_dimensional_attempts.h"
#include "support/matrix_symbol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

struct TFrameCase {
    const char* name;
    std::string text;
    int version;
    float moduleSize;
    float angleDegrees;
    int32_t spread;     // pixels every dark module grows by on each side
    bool decoys;        // finder-like squares left of the symbol
    int32_t dark = 40;  // grey levels of the symbol
    int32_t light = 215;
    float tilt = 0;     // the right side this share longer than the left (a turn about the vertical axis)
    bool withoutAlignment = false; // the bottom-right alignment pattern left light
};

constexpr int32_t FRAME_WIDTH = 640;
constexpr int32_t FRAME_HEIGHT = 480;

// The symbol centred in the frame, turned by the case's angle.
TBitMatrix drawSymbol(const TFrameCase& c, std::array<float, 8>& corners) {
    test::TSymbolOptions options;
    options.option1 = 2;
    options.option2 = c.version;
    test::TModuleGrid grid = test::encodeMatrixSymbol(BARCODE_QRCODE, c.text, options);
    if (c.withoutAlignment) {
        // Its centre lies 7 modules in from the bottom-right corner; it
        // carries no data.
        const int32_t centre = grid.width - 7;
        for (int32_t y = centre - 2; y <= centre + 2; ++y) {
            for (int32_t x = centre - 2; x <= centre + 2; ++x) {
                grid.set(x, y, false);
            }
        }
    }
    corners = test::placedCorners(grid,
                                  {FRAME_WIDTH / 2.0f, FRAME_HEIGHT / 2.0f, c.moduleSize, c.angleDegrees, c.tilt});
    TBitMatrix image = test::warpGrid(grid, FRAME_WIDTH, FRAME_HEIGHT, corners);
    if (c.decoys) {
        // Finder patterns of slightly larger modules, alone, left of the
        // symbol's top-left and bottom-left patterns: confirmed on more rows
        // than the symbol's own patterns.
        const auto module = static_cast<int32_t>(std::lround(c.moduleSize * 1.25f));
        const auto left = static_cast<int32_t>(corners[0]) - 12 * module;
        for (const float top : {corners[1], corners[7] - 7 * c.moduleSize}) {
            for (int32_t y = 0; y < 7 * module; ++y) {
                for (int32_t x = 0; x < 7 * module; ++x) {
                    const int32_t ring = std::min({x / module, y / module, 6 - x / module, 6 - y / module});
                    if (ring != 1) {
                        image.setBit(left + x, static_cast<int32_t>(top) + y);
                    }
                }
            }
        }
    }
    if (c.spread > 0) {
        TBitMatrix grown(image.Width(), image.Height());
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                bool dark = false;
                for (int32_t dy = -c.spread; dy <= c.spread && !dark; ++dy) {
                    for (int32_t dx = -c.spread; dx <= c.spread && !dark; ++dx) {
                        const int32_t sx = std::clamp(x + dx, 0, image.Width() - 1);
                        const int32_t sy = std::clamp(y + dy, 0, image.Height() - 1);
                        dark = image.getBit(sx, sy);
                    }
                }
                if (dark) {
                    grown.setBit(x, y);
                }
            }
        }
        image = std::move(grown);
    }
    return image;
}

// The symbol's dark and light grey levels, with a black bar across the top
// left corner (the frame itself has full contrast).
TBitmap frameOf(const TBitMatrix& image, const TFrameCase& c) {
    TBitmap frame(image.Width(), image.Height());
    for (int32_t y = 0; y < image.Height(); ++y) {
        uint8_t* line = frame.ScanLine(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            const int32_t grey = x < 120 && y < 40 ? 0 : image.getBit(x, y) ? c.dark : c.light;
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = static_cast<uint8_t>(grey);
        }
    }
    return frame;
}

TEST(FinderTriplesAttempt, ReadsWhatTheOtherAttemptsMiss) {
    const std::vector<TFrameCase> cases{
        {"two-pixel modules, 30 grey levels", "TWO PIXEL MODULES, DIM", 5, 2.0f, 2.0f, 0, false, 110, 140},
        {"light rings one pixel thin (ink spread)", "INK SPREAD 1PX", 3, 3.0f, 0.0f, 1, false},
        {"finder-like squares beside the symbol", "DECOY SQUARES", 2, 4.0f, 0.0f, 0, true},
        {"version 7 at a slant, its alignment pattern lost", "SLANTED VERSION 7 WITHOUT ITS ALIGNMENT PATTERN", 7,
         4.0f, 3.0f, 0, false, 40, 215, 0.12f, true},
    };
    for (const TFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<float, 8> corners{};
        const TBitmap frame = frameOf(drawSymbol(c, corners), c);
        TScanManager scanner(F::QR_CODE);
        const std::unique_ptr<TReadResult> result = scanner.Scan(frame);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->BarcodeFormat(), F::QR_CODE);
        EXPECT_EQ(result->text(), std::u16string(c.text.begin(), c.text.end()));
        EXPECT_EQ(scanner.lastAttempt(), "two-dimensional");
        // Of the 2-D attempts, this one reads it.
        const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
        THybridBinarizer binarizer(source.get());
        TBinaryBitmap firstPass(&binarizer);
        TTwoDimensionalAttempts attempts(true, false);
        EXPECT_NE(attempts.tryTwoDimensionalAttempts(*source, firstPass), nullptr);
        EXPECT_EQ(attempts.lastAttempt(), "2d-finder-triples");
        // The three finder centres lie inside the symbol.
        ASSERT_GE(result->resultPoints().size(), 3u);
        const float left = std::min({corners[0], corners[2], corners[4], corners[6]});
        const float right = std::max({corners[0], corners[2], corners[4], corners[6]});
        const float top = std::min({corners[1], corners[3], corners[5], corners[7]});
        const float bottom = std::max({corners[1], corners[3], corners[5], corners[7]});
        for (const TResultPoint& point : result->resultPoints()) {
            EXPECT_GT(point.x(), left);
            EXPECT_LT(point.x(), right);
            EXPECT_GT(point.y(), top);
            EXPECT_LT(point.y(), bottom);
        }
    }
}

} // namespace
} // namespace pavonis
