#include "engine/qrcode/alignment_pattern_finder.h"
#include "tests/support/matrix_symbol.h"

#include <gtest/gtest.h>
#include <zint.h>

namespace pavonis::qrcode {
namespace {

// An alignment pattern (5 x 5 modules: dark ring, light ring, dark centre)
// drawn at `moduleSize` with its centre module's top-left pixel at (cx, cy).
void drawAlignmentPattern(TBitMatrix& image, int32_t cx, int32_t cy, int32_t moduleSize) {
    const int32_t left = cx - 2 * moduleSize;
    const int32_t top = cy - 2 * moduleSize;
    image.setRegion(left, top, 5 * moduleSize, 5 * moduleSize);
    for (int32_t y = top + moduleSize; y < top + 4 * moduleSize; ++y) {
        for (int32_t x = left + moduleSize; x < left + 4 * moduleSize; ++x) {
            image.setBit(x, y, false);
        }
    }
    image.setRegion(cx, cy, moduleSize, moduleSize);
}

TEST(AlignmentPatternFinder, FindsThePatternInItsRegion) {
    struct Case {
        int32_t moduleSize;
        int32_t cx, cy;                        // centre module's top-left pixel
        int32_t startX, startY, width, height; // search region
    };
    const Case cases[] = {
        {4, 100, 80, 70, 50, 64, 64},  // region centred on the pattern
        {4, 100, 80, 90, 40, 40, 100}, // pattern below the region's middle row
        {6, 60, 60, 20, 20, 100, 100},
        {3, 150, 150, 120, 120, 59, 59},
    };
    for (const Case& c : cases) {
        TBitMatrix image(220, 200);
        drawAlignmentPattern(image, c.cx, c.cy, c.moduleSize);
        TAlignmentPatternFinder finder(image, c.startX, c.startY, c.width, c.height,
                                       static_cast<float>(c.moduleSize));
        const auto pattern = finder.find();
        ASSERT_TRUE(pattern.has_value()) << c.cx << "," << c.cy;
        const float half = static_cast<float>(c.moduleSize) / 2.0f;
        EXPECT_NEAR(pattern->x(), static_cast<float>(c.cx) + half, 1.0f);
        EXPECT_NEAR(pattern->y(), static_cast<float>(c.cy) + half, 1.0f);
        EXPECT_NEAR(pattern->estimatedModuleSize(), static_cast<float>(c.moduleSize), 0.7f);
    }
}

TEST(AlignmentPatternFinder, FindsTheBottomRightPatternOfARenderedSymbol) {
    test::TSymbolOptions options;
    options.option2 = 5; // 37 modules, alignment centre at module (30, 30)
    const auto grid = test::encodeMatrixSymbol(BARCODE_QRCODE, "ALIGNMENT", options);
    ASSERT_EQ(grid.width, 37);
    const TBitMatrix image = test::drawGrid(grid, 4, 4);
    // Region of +-4 modules around the predicted centre (pixels (4 + 30.5) * 4).
    TAlignmentPatternFinder finder(image, 122, 122, 32, 32, 4.0f);
    const auto pattern = finder.find();
    ASSERT_TRUE(pattern.has_value());
    EXPECT_NEAR(pattern->x(), 138.0f, 1.0f);
    EXPECT_NEAR(pattern->y(), 138.0f, 1.0f);
}

TEST(AlignmentPatternFinder, ACandidateSeenOnceIsReturnedWhenNoneIsConfirmed) {
    // A region one row high crosses the pattern once: that single, unconfirmed
    // sighting is the answer.
    TBitMatrix image(100, 100);
    drawAlignmentPattern(image, 50, 50, 4);
    std::vector<TResultPoint> reported;
    TAlignmentPatternFinder finder(image, 30, 51, 40, 1, 4.0f,
                                   [&](const TResultPoint& point) { reported.push_back(point); });
    const auto pattern = finder.find();
    ASSERT_TRUE(pattern.has_value());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(pattern->point(), reported[0]); // the very candidate, not a merge
    EXPECT_NEAR(pattern->x(), 52.0f, 1.0f);
}

TEST(AlignmentPatternFinder, NothingInABlankOrEmptyRegion) {
    TBitMatrix image(100, 100);
    TAlignmentPatternFinder blank(image, 10, 10, 60, 60, 4.0f);
    EXPECT_FALSE(blank.find().has_value());
    drawAlignmentPattern(image, 50, 50, 4);
    TAlignmentPatternFinder empty(image, 30, 50, 40, 0, 4.0f);
    EXPECT_FALSE(empty.find().has_value());
    // A pattern of the wrong module size is not taken.
    TAlignmentPatternFinder wrongSize(image, 30, 30, 40, 40, 9.0f);
    EXPECT_FALSE(wrongSize.find().has_value());
}

TEST(AlignmentPattern, MergingIsAPlainAverage) {
    const TAlignmentPattern pattern(10.0f, 20.0f, 4.0f);
    const TAlignmentPattern merged = pattern.mergedWith(22.0f, 14.0f, 6.0f);
    EXPECT_FLOAT_EQ(merged.x(), 12.0f);
    EXPECT_FLOAT_EQ(merged.y(), 21.0f);
    EXPECT_FLOAT_EQ(merged.estimatedModuleSize(), 5.0f);
    EXPECT_TRUE(pattern.closeTo(4.0f, 23.0f, 13.0f));
    EXPECT_FALSE(pattern.closeTo(4.0f, 24.5f, 10.0f));
    EXPECT_FALSE(pattern.closeTo(9.5f, 20.0f, 10.0f));
}

} // namespace
} // namespace pavonis::qrcode
