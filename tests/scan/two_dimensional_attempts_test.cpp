// The 2-D fallback attempts behind TScanManager: zint symbols placed into
// small synthetic frames in the ways the first pass misses them (off the
// centre, turned, light on dark, also in a wide flat dark surround, two-pixel
// modules, noise, tilted), and frames without a symbol that must stay without
// a result.
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/scan/multi_format_reader.h"
#include "engine/common/rgb_luminance_source.h"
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

// How a drawn symbol is degraded before scanning. frameOf applies the settings in a fixed order:
// clutter, inversion, grey levels, then noise. Clutter is therefore inverted along with the
// symbol, while noise pixels ignore both the inversion and the two grey levels.
struct TLook {
    bool inverted = false;
    int32_t noisePercent = 0;    // share of pixels replaced by random grey
    bool clutterAtCentre = false; // a dark block and bars at the frame centre
    // Applied after inversion, so in an inverted look it is the grey of the symbol's own modules:
    // with light 170, a dark module pixel becomes 170 and its surround 40.
    int32_t light = 215;          // grey of the light pixels (dark ones are 40)
};

// A grey frame: dark 40, light `look.light`, then the look applied.
TBitmap frameOf(const TBitMatrix& image, const TLook& look) {
    TBitmap frame(image.Width(), image.Height());
    // The generator restarts from this fixed seed on every call, so a look with noise gives the
    // same frame on each run and a failure can be repeated. The unsigned arithmetic wraps by
    // definition.
    uint32_t random = 12345;
    const auto next = [&] {
        random = random * 1103515245u + 12345u;
        // Drops the low 16 bits and keeps the next 15, giving 0 to 32767.
        return (random >> 16) & 0x7FFF;
    };
    const int32_t cx = image.Width() / 2;
    const int32_t cy = image.Height() / 2;
    for (int32_t y = 0; y < image.Height(); ++y) {
        uint8_t* line = frame.ScanLine(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            bool dark = image.getBit(x, y);
            // The block spans 59 by 39 pixels and replaces whatever the symbol had there. In a 480
            // by 360 frame it covers x 211 to 269 and y 161 to 199.
            if (look.clutterAtCentre && std::abs(x - cx) < 30 && std::abs(y - cy) < 20) {
                // Adding 30 keeps the left operand of % positive (1 to 59), so the bars repeat
                // evenly across the centre: up to 7 dark columns, then 5 light ones. The second
                // condition adds a solid band of 11 rows through the middle.
                dark = (x - cx + 30) % 12 < 7 || std::abs(y - cy) < 6;
            }
            if (look.inverted) {
                dark = !dark;
            }
            int32_t grey = dark ? 40 : look.light;
            // One draw decides whether the pixel is replaced and a second picks its grey. With
            // noisePercent 12, draws whose remainder is 0 to 11 replace the pixel. Adding or
            // removing a draw shifts the sequence and changes the rest of the noise.
            if (look.noisePercent > 0 && static_cast<int32_t>(next() % 100) < look.noisePercent) {
                grey = static_cast<int32_t>(next() % 256);
            }
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = static_cast<uint8_t>(grey);
        }
    }
    return frame;
}

// What the first pass alone finds: grey, hybrid binarizer, the reader list.
std::unique_ptr<TReadResult> firstPass(const TBitmap& frame, F format) {
    TDecodeHints hints;
    hints.put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{format});
    TMultiFormatReader reader;
    reader.setHints(&hints);
    // The binarizer is built on a raw pointer to the source, and the bitmap on a pointer to the
    // binarizer, so these locals must stay alive in this order until decode returns.
    const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
    THybridBinarizer binarizer(source.get());
    TBinaryBitmap image(&binarizer);
    return reader.decode(image);
}

// One symbol, where it goes and how the frame is degraded. The placement lists centre x, centre y,
// module size in pixels, angle in degrees and an optional tilt, so {160, 120, 5, 1, 0.1f} is a
// symbol centred in a 320 by 240 frame, turned by one degree and tilted.
struct TCase {
    const char* name;
    F format;
    int symbology;
    std::string text;
    int option2; // Data Matrix size or QR Code version (0: smallest)
    int32_t width;
    int32_t height;
    test::TPlacement placement;
    TLook look;
};

// Each case must fail in firstPass and then succeed through TScanManager, which ties the reading
// to the fallback attempts and not to an easy frame.
TEST(TwoDimensionalAttempts, ReadWhatTheFirstPassMisses) {
    const std::vector<TCase> cases{
        {"Data Matrix off the centre beside clutter", F::DATA_MATRIX, BARCODE_DATAMATRIX, "OFF CENTRE 16", 0, 480, 360,
         {110, 100, 6, 0}, {false, 0, true}},
        {"Data Matrix turned 30 degrees, off the centre", F::DATA_MATRIX, BARCODE_DATAMATRIX, "Thirty degrees", 0, 480,
         360, {330, 240, 5, 30}, {false, 0, true}},
        {"Data Matrix rectangle turned 100 degrees", F::DATA_MATRIX, BARCODE_DATAMATRIX, "Rect 12x26", 27, 480, 360,
         {150, 230, 6, 100}, {false, 0, true}},
        {"Data Matrix light on dark", F::DATA_MATRIX, BARCODE_DATAMATRIX, "Inverted 123", 0, 320, 240,
         {160, 120, 6, -8}, {true, 0, false}},
        {"Data Matrix with two-pixel modules", F::DATA_MATRIX, BARCODE_DATAMATRIX, "two pixel modules, 24x24", 0,
         480, 360, {140, 120, 2, 3}, {false, 0, true}},
        {"Data Matrix in noise", F::DATA_MATRIX, BARCODE_DATAMATRIX, "NOISE 2024", 0, 480, 360, {240, 180, 7, 2},
         {false, 12, false}},
        {"QR Code light on dark", F::QR_CODE, BARCODE_QRCODE, "LIGHT ON DARK", 0, 320, 240, {160, 120, 5, 4},
         {true, 0, false}},
        {"QR Code light on dark in a wide, flat dark surround", F::QR_CODE, BARCODE_QRCODE, "SN-4711-0815-A", 0,
         1280, 720, {474, 374, 4, 0}, {true, 0, false, 170}},
        {"QR Code version 1 tilted", F::QR_CODE, BARCODE_QRCODE, "TILTED VERSION 1", 1, 320, 240,
         {160, 120, 5, 1, 0.1f}, {}},
        {"QR Code with modules under two pixels", F::QR_CODE, BARCODE_QRCODE, "SMALL MODULES 42", 0, 320, 240,
         {160, 120, 1.4f, 2}, {}},
        {"QR Code in noise", F::QR_CODE, BARCODE_QRCODE, "NOISY QR 77", 0, 320, 240, {160, 120, 4, 1},
         {false, 6, false}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TSymbolOptions options;
        options.option2 = c.option2;
        // With option2 at 0 the encoder picks the symbol size, so the corners can be computed only
        // once the grid exists.
        const test::TModuleGrid grid = test::encodeMatrixSymbol(c.symbology, c.text, options);
        const TBitMatrix image =
            test::warpGrid(grid, c.width, c.height, test::placedCorners(grid, c.placement));
        const TBitmap frame = frameOf(image, c.look);

        // Guards the fixture: if the first pass learns to read this frame, the case no longer
        // exercises the fallback and needs a harder look or placement.
        EXPECT_EQ(firstPass(frame, c.format), nullptr) << c.name << ": the first pass reads it already";
        TScanManager scanner(c.format);
        const std::unique_ptr<TReadResult> result = scanner.Scan(frame);
        // The result is dereferenced below, so a null must stop here. This leaves the whole test,
        // and the cases after it do not run.
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->BarcodeFormat(), c.format) << c.name;
        // Widening char by char is enough because the texts are plain ASCII.
        EXPECT_EQ(result->text(), std::u16string(c.text.begin(), c.text.end())) << c.name;
        // The points lie on the symbol (within two modules of its outline).
        const std::array<float, 8> corners = test::placedCorners(grid, c.placement);
        // Corners are stored as x, y pairs. For a turned symbol this upright box is larger than
        // the symbol itself, so the check on the points is looser there.
        float left = corners[0], right = corners[0], top = corners[1], bottom = corners[1];
        for (size_t i = 0; i < 4; ++i) {
            left = std::min(left, corners[2 * i]);
            right = std::max(right, corners[2 * i]);
            top = std::min(top, corners[2 * i + 1]);
            bottom = std::max(bottom, corners[2 * i + 1]);
        }
        // Scales with the symbol: 12 pixels at 6-pixel modules, 2.8 at 1.4.
        const float slack = 2 * c.placement.moduleSize;
        for (const auto& point : result->resultPoints()) {
            EXPECT_GE(point.x(), left - slack) << c.name;
            EXPECT_LE(point.x(), right + slack) << c.name;
            EXPECT_GE(point.y(), top - slack) << c.name;
            EXPECT_LE(point.y(), bottom + slack) << c.name;
        }
    }
}

// Guards against false positives: a looser detector or decoder may read more real symbols but must
// still return null for these scenes, in both polarities.
TEST(TwoDimensionalAttempts, FindNothingInFramesWithoutASymbol) {
    // Things that look like parts of 2-D symbols: solid squares and L shapes,
    // a checkerboard, stripes, dots, text-like blocks, noise.
    const int32_t width = 480;
    const int32_t height = 360;
    // Each scene is a function telling whether the pixel at (x, y) is dark. It depends on the
    // coordinates alone, so the frames are identical from run to run.
    const std::vector<std::pair<const char*, std::function<bool(int32_t, int32_t)>>> scenes{
        {"squares and L shapes",
         [](int32_t x, int32_t y) {
             // The pattern repeats in 120-pixel cells, 4 across and 3 down, with a 49-pixel square
             // in each, as both bounds are exclusive.
             const bool square = (x % 120) > 20 && (x % 120) < 70 && (y % 120) > 20 && (y % 120) < 70;
             // Two strokes 5 pixels thick that cross near the bottom of the cell, like the solid
             // edges of a Data Matrix.
             const bool ell = ((x % 120) > 80 && (x % 120) < 86 && (y % 120) > 10) ||
                              ((y % 120) > 100 && (y % 120) < 106 && (x % 120) > 80);
             return square || ell;
         }},
        {"checkerboard", [](int32_t x, int32_t y) { return ((x / 9) + (y / 9)) % 2 == 0; }},
        {"stripes", [](int32_t x, int32_t) { return x % 14 < 6; }},
        {"dots", [](int32_t x, int32_t y) { return x % 10 < 5 && y % 10 < 5; }},
        {"text-like blocks",
         [](int32_t x, int32_t y) {
             const int32_t line = y / 24;
             const int32_t glyph = x / 11;
             return y % 24 < 14 && x % 11 < 8 && ((glyph * 7 + line * 13) % 5 != 0) &&
                    ((x * 3 + y * 5 + glyph) % 7 < 4);
         }},
        {"random pixels",
         [](int32_t x, int32_t y) {
             const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
             return (h >> 7) % 2 == 0;
         }},
    };
    for (const auto& [name, dark] : scenes) {
        TBitMatrix image(width, height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (dark(x, y)) {
                    image.setBit(x, y);
                }
            }
        }
        // The fallback also looks for light symbols on dark, so the negative of a scene is a
        // separate chance of a false reading.
        for (const bool inverted : {false, true}) {
            const TBitmap frame = frameOf(image, {inverted, 0, false});
            // Made anew for each scan because the scanner's constructor takes ownership of the
            // hints.
            auto hints = std::make_unique<TDecodeHints>();
            hints->put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{F::QR_CODE, F::DATA_MATRIX});
            TScanManager scanner(F::NONE, std::move(hints));
            EXPECT_EQ(scanner.Scan(frame), nullptr) << name << (inverted ? " inverted" : "");
        }
    }
}

TEST(TwoDimensionalAttempts, RunOnlyForTheTwoDimensionalFormatsAsked) {
    // A light-on-dark Data Matrix: only the attempts read it, and only when
    // Data Matrix is among the formats.
    const test::TModuleGrid grid = test::encodeMatrixSymbol(BARCODE_DATAMATRIX, "ONLY WHEN ASKED");
    const TBitMatrix image = test::warpGrid(grid, 320, 240, test::placedCorners(grid, {160, 120, 6, 0}));
    const TBitmap frame = frameOf(image, {true, 0, false});
    // The same frame goes to both scanners. The successful Data Matrix scan below proves it
    // readable, so the null here comes from the requested format and not from a poor fixture.
    TScanManager qrOnly(F::QR_CODE);
    EXPECT_EQ(qrOnly.Scan(frame), nullptr);
    TScanManager dataMatrix(F::DATA_MATRIX);
    const auto result = dataMatrix.Scan(frame);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"ONLY WHEN ASKED");
}

} // namespace
} // namespace pavonis
