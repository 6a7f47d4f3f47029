// Data Matrix symbols printed as separate round dots (label and inkjet
// printers): read by the dot-joining attempt, upright, turned and light on
// dark; dot patterns that are no symbol give nothing.
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/datamatrix/dot_joiner.h"
#include "engine/datamatrix/frame_locator.h"
#include "engine/scan/scan_manager.h"
#include "engine/scan/two_dimensional_attempts.h"
#include "support/matrix_symbol.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

constexpr float PI = 3.14159265f;
constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;

struct TDotLook {
    float centreX;
    float centreY;
    float module;   // pixels
    float angle;    // degrees, clockwise on screen
    float dotShare; // dot diameter over the module
    bool lightOnDark = false;
};

// A grey frame (ground 210, dots 45, or the other way round) where dark(u, v)
// says, for a point in module units from the pattern's top-left corner,
// whether a dot covers it; each pixel averages 4 x 4 samples, so dot edges are
// soft as in a photograph.
TBitmap drawDots(int32_t columns, int32_t rows, const TDotLook& look,
                 const std::function<bool(int32_t, int32_t)>& moduleDark) {
    const float angle = look.angle * PI / 180;
    const int32_t ground = look.lightOnDark ? 45 : 210;
    const int32_t ink = look.lightOnDark ? 210 : 45;
    TBitmap frame(WIDTH, HEIGHT);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        uint8_t* line = frame.ScanLine(y);
        for (int32_t x = 0; x < WIDTH; ++x) {
            int32_t covered = 0;
            for (int32_t sy = 0; sy < 4; ++sy) {
                for (int32_t sx = 0; sx < 4; ++sx) {
                    const float px =
                        static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4 - look.centreX;
                    const float py =
                        static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4 - look.centreY;
                    const float u = (std::cos(angle) * px + std::sin(angle) * py) / look.module +
                                    static_cast<float>(columns) / 2;
                    const float v = (-std::sin(angle) * px + std::cos(angle) * py) / look.module +
                                    static_cast<float>(rows) / 2;
                    const auto column = static_cast<int32_t>(std::floor(u));
                    const auto row = static_cast<int32_t>(std::floor(v));
                    if (column < 0 || row < 0 || column >= columns || row >= rows ||
                        !moduleDark(column, row)) {
                        continue;
                    }
                    const float du = u - static_cast<float>(column) - 0.5f;
                    const float dv = v - static_cast<float>(row) - 0.5f;
                    if (4 * (du * du + dv * dv) < look.dotShare * look.dotShare) {
                        ++covered;
                    }
                }
            }
            const auto grey = static_cast<uint8_t>(ground + (ink - ground) * covered / 16);
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = grey;
        }
    }
    return frame;
}

// Where the symbol's corner (u, v) in modules lies in the frame.
std::array<float, 2> framePoint(int32_t columns, int32_t rows, const TDotLook& look, float u, float v) {
    const float angle = look.angle * PI / 180;
    const float px = (u - static_cast<float>(columns) / 2) * look.module;
    const float py = (v - static_cast<float>(rows) / 2) * look.module;
    return {look.centreX + std::cos(angle) * px - std::sin(angle) * py,
            look.centreY + std::sin(angle) * px + std::cos(angle) * py};
}

struct TDotCase {
    const char* name;
    std::string text;
    int32_t sizeOption; // zint's Data Matrix size (0: smallest square)
    TDotLook look;
};

TEST(DotPrintedDataMatrix, ReadUprightTurnedAndLightOnDark) {
    const std::vector<TDotCase> cases{
        {"upright, dots 0.7 of the module", "DOT PRINTED 2026", 0, {300, 220, 10, 0, 0.7f}},
        {"turned 25 degrees, dots 0.65", "TURNED 25 DEGREES", 0, {350, 250, 10, 25, 0.65f}},
        {"light dots on dark, turned -10 degrees", "LIGHT ON DARK", 0, {280, 230, 10, -10, 0.7f, true}},
        {"rectangle, dots 0.6, turned 100 degrees", "RECT 77", 27, {330, 240, 11, 100, 0.6f}},
    };
    for (const TDotCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TSymbolOptions options;
        options.option2 = c.sizeOption;
        options.option3 = c.sizeOption == 0 ? DM_SQUARE : 0;
        const test::TModuleGrid grid = test::encodeMatrixSymbol(BARCODE_DATAMATRIX, c.text, options);
        const TBitmap frame =
            drawDots(grid.width, grid.height, c.look, [&](int32_t x, int32_t y) { return grid.at(x, y); });
        const std::u16string text(c.text.begin(), c.text.end());

        // The whole scanner reads it.
        TScanManager scanner(F::DATA_MATRIX);
        const std::unique_ptr<TReadResult> scanned = scanner.Scan(frame);
        ASSERT_NE(scanned, nullptr);
        EXPECT_EQ(scanned->text(), text);

        // The dot attempt is the one that reads it (every attempt before it
        // misses), and its corners are the symbol's, within half a module.
        const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
        THybridBinarizer binarizer(source.get());
        TBinaryBitmap image(&binarizer);
        TTwoDimensionalAttempts attempts(false, true);
        const std::unique_ptr<TReadResult> result = attempts.tryTwoDimensionalAttempts(*source, image);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->text(), text);
        EXPECT_EQ(attempts.lastAttempt(), "2d-dots");
        const auto columns = static_cast<float>(grid.width);
        const auto rows = static_cast<float>(grid.height);
        const std::array<std::array<float, 2>, 4> corners{
            framePoint(grid.width, grid.height, c.look, 0, 0),
            framePoint(grid.width, grid.height, c.look, 0, rows),
            framePoint(grid.width, grid.height, c.look, columns, rows),
            framePoint(grid.width, grid.height, c.look, columns, 0)};
        ASSERT_EQ(result->resultPoints().size(), 4u);
        for (const TResultPoint& point : result->resultPoints()) {
            float nearest = 1e9f;
            for (const auto& [x, y] : corners) {
                nearest = std::min(nearest, std::hypot(point.x() - x, point.y() - y));
            }
            EXPECT_LT(nearest, c.look.module / 2) << point.x() << "," << point.y();
        }
    }
}

TEST(DotPrintedDataMatrix, DotPatternsThatAreNoSymbolGiveNothing) {
    // Each is a dot grid the joiner does examine: a plain lattice, a halftone
    // with a pattern of dots left out and a symbol's L and timing
    // pattern in dots around random dots.
    const int32_t side = 20;
    const std::vector<std::tuple<const char*, TDotLook, std::function<bool(int32_t, int32_t)>>> patterns{
        {"lattice", {320, 240, 10, 0, 0.7f}, [](int32_t, int32_t) { return true; }},
        {"lattice turned, light on dark",
         {320, 240, 10, 30, 0.65f, true},
         [](int32_t, int32_t) { return true; }},
        {"lattice with a pattern of dots left out",
         {320, 240, 9, 0, 0.7f},
         [](int32_t x, int32_t y) { return (x * 7 + y * 3) % 11 < 2 + (x + y) / 6; }},
        {"finder and timing around random dots",
         {300, 240, 10, 12, 0.7f},
         [](int32_t x, int32_t y) {
             if (x == 0 || y == side - 1) {
                 return true; // the L
             }
             if (y == 0 || x == side - 1) {
                 return (x + y) % 2 == 1; // the timing patterns
             }
             uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
             h = (h ^ (h >> 13)) * 1274126177u;
             return ((h ^ (h >> 16)) & 1u) == 0;
         }},
    };
    for (const auto& [name, look, dark] : patterns) {
        SCOPED_TRACE(name);
        const TBitmap frame = drawDots(side, side, look, dark);
        auto hints = std::make_unique<TDecodeHints>();
        hints->put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{F::QR_CODE, F::DATA_MATRIX});
        TScanManager scanner(F::NONE, std::move(hints));
        EXPECT_EQ(scanner.Scan(frame), nullptr);

        // The joiner does hand the pattern over, at its pitch.
        const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
        THybridBinarizer binarizer(source.get());
        TBinaryBitmap image(&binarizer);
        TBitMatrix matrix = *image.BlackMatrix();
        if (look.lightOnDark) {
            TBitMatrix inverted(1, 1);
            datamatrix::TFrameLocator::invertInto(matrix, inverted);
            matrix = inverted;
        }
        datamatrix::TFrameLocator locator;
        locator.findDots(matrix);
        datamatrix::TDotJoiner joiner;
        int32_t patches = 0;
        joiner.join(matrix, source->Matrix(), look.lightOnDark, locator.dotRegions(),
                    [&](const datamatrix::TDotPatch& patch) {
                        ++patches;
                        EXPECT_NEAR(patch.Pitch, look.module, 1.0f);
                        return false;
                    });
        EXPECT_GT(patches, 0);
    }
}

} // namespace
} // namespace pavonis
