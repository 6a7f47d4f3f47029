/*
 * Tests the search for a Data Matrix symbol in a binary image, from its small helpers up to the
 * sampled module grid. Line walking and point checks are tried on tiny images with known pixels.
 * TWhiteRectangleDetector is then checked through both of its factories, New and Make, which must
 * agree on corners and on refusals. Finally zint symbols are drawn at several shapes and
 * TDataMatrixDetector must return their exact modules.
 */
#include "engine/common/white_rectangle_detector.h"
#include "engine/datamatrix/detector.h"
#include "zint_symbol_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace pavonis::datamatrix {
namespace {

TResultPoint point(float x, float y) {
    return TResultPoint(x, y);
}

TEST(DataMatrixDetector, CountsTransitionsAlongALine) {
    // white, black, black, white, black, white at x = 0 ... 5; x = 5 is not visited.
    TBitMatrix image(12, 12);
    for (const int32_t x : {1, 2, 4}) {
        image.setBit(x, 0);
    }
    const TDataMatrixDetector detector(image);
    // The changes fall between x = 0 and 1, 2 and 3, and 3 and 4. Visiting the end point as well
    // would add a fourth.
    EXPECT_EQ(detector.transitionsBetween(point(0, 0), point(5, 0)).Transitions, 3);
    // The same pixels walked as a steep line in the transposed image.
    TBitMatrix transposed(12, 12);
    for (const int32_t y : {1, 2, 4}) {
        transposed.setBit(3, y);
    }
    const TDataMatrixDetector steep(transposed);
    // The end at 3.9 must be cut to column 3. Rounded to 4, the line would drift into the next
    // column and miss the black pixel at y = 4.
    EXPECT_EQ(steep.transitionsBetween(point(3, 0), point(3.9f, 5)).Transitions, 3);
    // Backwards: y = 5 ... 1 are white, black, white, black, black.
    EXPECT_EQ(steep.transitionsBetween(point(3, 5), point(3, 0)).Transitions, 3);
}

TEST(DataMatrixDetector, ValidPointsLieInsideTheImageBelowRowZero) {
    const TBitMatrix image(20, 10);
    const TDataMatrixDetector detector(image);
    EXPECT_TRUE(detector.isValid(point(0, 5)));
    EXPECT_FALSE(detector.isValid(point(5, 0)));
    EXPECT_FALSE(detector.isValid(point(20, 5)));
    EXPECT_FALSE(detector.isValid(point(5, 10)));
    // The coordinate is compared before any cut to an integer, since -0.5 would turn into 0 and
    // pass.
    EXPECT_FALSE(detector.isValid(point(-0.5f, 5)));
}

TEST(DataMatrixDetector, FindsNothingWithoutAnIsolatedObject) {
    TBitMatrix touchingEdge(60, 60);
    touchingEdge.setRegion(20, 20, 40, 10); // reaches the right edge
    const TBitMatrix blank(60, 60);
    TBitMatrix bar(60, 60);
    bar.setRegion(10, 28, 40, 4); // no L: both long sides are solid, the rest fails
    // The cast gives both list elements the same pointer type. One image is const and the other is
    // not, so the type could not be deduced without it.
    for (const TBitMatrix* image : {static_cast<const TBitMatrix*>(&touchingEdge), &blank}) {
        EXPECT_TRUE(TWhiteRectangleDetector::New(image)->detect().empty());
        EXPECT_FALSE(TWhiteRectangleDetector::Make(*image)->detectCorners());
        EXPECT_EQ(TDataMatrixDetector(*image).detect(), nullptr);
    }
    EXPECT_EQ(TDataMatrixDetector(bar).detect(), nullptr);
    // Too small for the starting square.
    for (const auto& [width, height] : {std::pair{10, 40}, {40, 10}}) {
        const TBitMatrix tiny(width, height);
        // Each factory has its own way to refuse: New gives a null pointer and Make an empty
        // optional. A null image is refused by New in the same way.
        EXPECT_EQ(TWhiteRectangleDetector::New(&tiny), nullptr);
        EXPECT_FALSE(TWhiteRectangleDetector::Make(tiny));
        EXPECT_EQ(TDataMatrixDetector(tiny).detect(), nullptr);
    }
    EXPECT_EQ(TWhiteRectangleDetector::New(nullptr), nullptr);
}

TEST(DataMatrixDetector, CornersWithoutAnArrayAreTheCornersOfDetect) {
    TBitMatrix square(60, 60);
    square.setRegion(22, 18, 16, 20);
    const std::vector<TResultPoint> listed = TWhiteRectangleDetector::New(&square)->detect();
    const auto corners = TWhiteRectangleDetector::Make(square)->detectCorners();
    ASSERT_EQ(listed.size(), 4u);
    ASSERT_TRUE(corners);
    EXPECT_EQ(listed, std::vector<TResultPoint>(corners->begin(), corners->end()));
}

TEST(DataMatrixDetector, SamplesTheModuleGridOfAnUprightSymbol) {
    for (const int32_t sizeOption : {2, 9, 26, 29}) { // 12x12, 26x26, 8x32, 16x36
        const testing::TModuleGrid grid = testing::encodeDataMatrix("Grid", sizeOption);
        // Five pixels per module and three white modules around: the 12x12 symbol becomes (12 + 6)
        // * 5 = 90 pixels square.
        const TBitMatrix image = testing::drawSymbol(grid, 5, 3);
        const std::unique_ptr<TDetectorResult> result = TDataMatrixDetector(image).detect();
        ASSERT_NE(result, nullptr) << sizeOption;
        EXPECT_EQ(result->Bits(), testing::toBitMatrix(grid)) << sizeOption;
    }
}

} // namespace
} // namespace pavonis::datamatrix
