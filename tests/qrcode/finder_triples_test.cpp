#include "engine/qrcode/detector.h"
#include "engine/qrcode/finder_triples.h"
#include "tests/support/matrix_symbol.h"

#include <gtest/gtest.h>
#include <vector>
#include <zint.h>

namespace pavonis::qrcode {
namespace {

// A version 3 symbol at 3 px a module with a 4-module quiet zone, as grey:
// dark 100 and light 130, both a level brighter every 3 pixels to the right
// (37 levels across), and every pixel off by up to 8 levels.
TEST(FinderTripleReader, SamplesADimNoisyUnevenlyLitSymbolModuleForModule) {
    test::TSymbolOptions options;
    options.option2 = 3;
    const test::TModuleGrid grid = test::encodeMatrixSymbol(BARCODE_QRCODE, "GREY SAMPLING", options);
    const int32_t module = 3;
    const int32_t quiet = 4;
    const int32_t side = (grid.width + 2 * quiet) * module;
    std::vector<uint8_t> grey(static_cast<size_t>(side) * static_cast<size_t>(side));
    uint32_t random = 2024;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const int32_t mx = x / module - quiet;
            const int32_t my = y / module - quiet;
            const bool dark = mx >= 0 && my >= 0 && mx < grid.width && my < grid.height && grid.at(mx, my);
            random = random * 1103515245u + 12345u;
            const auto noise = static_cast<int32_t>((random >> 16) % 17) - 8;
            grey[static_cast<size_t>(y * side + x)] = static_cast<uint8_t>((dark ? 100 : 130) + x / 3 + noise);
        }
    }
    const TGreyView view{grey.data(), side, side, side};
    // Finder centres 3.5 modules in from the symbol's corners.
    const auto at = [&](int32_t modules) { return (static_cast<float>(quiet + modules) + 0.5f) * module; };
    const TResultPoint topLeft(at(3), at(3));
    const TResultPoint topRight(at(grid.width - 4), at(3));
    const TResultPoint bottomLeft(at(3), at(grid.width - 4));
    const TPerspectiveTransform transform =
        TDetector::gridTransform(topLeft, topRight, bottomLeft, nullptr, grid.width);

    TFinderTripleReader reader;
    const std::optional<TBitMatrix> bits = reader.sampleGrey(view, grid.width, transform);
    ASSERT_TRUE(bits.has_value());
    int32_t wrong = 0;
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            wrong += bits->getBit(x, y) != grid.at(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Into a kept matrix, larger and fully set before: the same grid, of the grid's size.
    TBitMatrix kept(grid.width + 8, grid.width + 8);
    kept.setRegion(0, 0, grid.width + 8, grid.width + 8);
    ASSERT_TRUE(reader.sampleGrey(view, grid.width, transform, kept));
    EXPECT_EQ(kept, *bits);

    // A grid reaching past the image is refused.
    const TPerspectiveTransform shifted = TDetector::gridTransform(
        TResultPoint(topLeft.x() - 30, topLeft.y()), TResultPoint(topRight.x() - 30, topRight.y()),
        TResultPoint(bottomLeft.x() - 30, bottomLeft.y()), nullptr, grid.width);
    EXPECT_FALSE(reader.sampleGrey(view, grid.width, shifted).has_value());
    EXPECT_FALSE(reader.sampleGrey(view, grid.width, shifted, kept));
}

} // namespace
} // namespace pavonis::qrcode
