/*
 * Checks the step from a black-and-white image to a sampled module grid. Symbols encoded by zint
 * are drawn upright or warped onto four corners, detected, and compared module by module with the
 * grid they came from, so one wrongly sampled module fails a test. The number of result points
 * tells which path was taken: four when an alignment pattern anchored the transform, three when
 * the finder centres alone did. Further tests cover the candidate callback, images without a
 * symbol and the rounding of the estimated dimension.
 */
#include "engine/common/perspective_transform.h"
#include "engine/qrcode/detector.h"
#include "engine/qrcode/version.h"
#include "tests/support/matrix_symbol.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis::qrcode {
namespace {

using test::TModuleGrid;

// The version is pinned so that the side length is known. The short text fits version 1 at level
// M, the smallest case used.
TModuleGrid qrGrid(int version, int ecLevel = 2) {
    test::TSymbolOptions options;
    options.option1 = ecLevel;
    options.option2 = version;
    return test::encodeMatrixSymbol(BARCODE_QRCODE, "DETECTOR 01", options);
}

// Number of modules where the sampled grid differs from the encoded one.
int32_t differences(const TBitMatrix& bits, const TModuleGrid& grid) {
    int32_t count = 0;
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            // Bounds come from the encoded grid, so the sampled one must be at least as large.
            // Tests that could get another size assert it first.
            count += bits.getBit(x, y) != grid.at(x, y) ? 1 : 0;
        }
    }
    return count;
}

// Where module coordinates (mx, my) of a symbol warped onto `corners` land.
std::pair<float, float> imagePosition(const TModuleGrid& grid, const std::array<float, 8>& c, float mx,
                                      float my) {
    const auto d = static_cast<float>(grid.width);
    // Maps the square from (0, 0) to (d, d) onto the corners, taken as top-left, top-right,
    // bottom-right, bottom-left. Module (i, j) has its centre at (i + 0.5, j + 0.5).
    const auto t = TPerspectiveTransform::quadrilateralToQuadrilateral(0, 0, d, 0, d, d, 0, d, c[0], c[1],
                                                                       c[2], c[3], c[4], c[5], c[6], c[7]);
    std::vector<float> point{mx, my};
    // Transforms the x, y pair in place.
    t.transformPoints(point);
    return {point[0], point[1]};
}

TEST(Detector, SamplesAVersion1SymbolFromTheThreeFinderPatterns) {
    const TModuleGrid grid = qrGrid(1);
    // Five pixels per module and a light margin of four modules. A finder centre lies 3.5 modules
    // in, so the near ones fall at (4 + 3.5) * 5 = 37.5 and the far ones at (4 + 21 - 3.5) * 5 =
    // 107.5.
    const TBitMatrix image = test::drawGrid(grid, 5, 4);
    TDetector detector(image);
    const auto result = detector.detect();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->Bits().Width(), 21);
    ASSERT_EQ(result->Bits().Height(), 21);
    EXPECT_EQ(differences(result->Bits(), grid), 0);
    // Version 1 has no alignment pattern, so there is no fourth point.
    ASSERT_EQ(result->points().size(), 3u);
    // Bottom-left, top-left, top-right finder centres.
    const float expected[3][2] = {{37.5f, 107.5f}, {37.5f, 37.5f}, {107.5f, 37.5f}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(result->points()[k].x(), expected[k][0], 1.0f) << k;
        EXPECT_NEAR(result->points()[k].y(), expected[k][1], 1.0f) << k;
    }
}

TEST(Detector, SamplesRotatedAndTiltedSymbolsThroughTheAlignmentPattern) {
    struct Case {
        int version;
        int32_t imageSize;
        std::array<float, 8> corners; // symbol top-left, top-right, bottom-right, bottom-left
        const char* what;
    };
    // Corners follow the symbol, not the image: in the quarter turn the symbol's top-left sits at
    // the image's top-right, (280, 40). Versions start at 2 because the fourth point needs an
    // alignment pattern.
    const Case cases[] = {
        {2, 240, {40, 40, 200, 40, 200, 200, 40, 200}, "version 2 upright"},
        {5, 320, {280, 40, 280, 280, 40, 280, 40, 40}, "version 5 quarter turn"},
        {7, 400, {60, 70, 330, 60, 340, 335, 50, 320}, "version 7 mild perspective"},
        {10, 480, {240, 20, 460, 240, 240, 460, 20, 240}, "version 10 at 45 degrees"},
        {4, 360, {80, 60, 300, 90, 280, 300, 70, 280}, "version 4 tilted"},
    };
    for (const Case& c : cases) {
        const TModuleGrid grid = qrGrid(c.version);
        const TBitMatrix image = test::warpGrid(grid, c.imageSize, c.imageSize, c.corners);
        TDetector detector(image);
        const auto result = detector.detect();
        ASSERT_NE(result, nullptr) << c.what;
        ASSERT_EQ(result->Bits().Width(), grid.width) << c.what;
        EXPECT_EQ(differences(result->Bits(), grid), 0) << c.what;
        ASSERT_EQ(result->points().size(), 4u) << c.what;
        // The bottom-right alignment centre lies 6.5 modules in from the corner.
        const auto d = static_cast<float>(grid.width);
        const auto [ax, ay] = imagePosition(grid, c.corners, d - 6.5f, d - 6.5f);
        // Modules here are between 5 and 7 pixels wide, so the tolerance stays under a third of a
        // module.
        EXPECT_NEAR(result->points()[3].x(), ax, 1.5f) << c.what;
        EXPECT_NEAR(result->points()[3].y(), ay, 1.5f) << c.what;
    }
}

TEST(Detector, WithoutAnAlignmentPatternFitsTheParallelogram) {
    // A version-3 symbol whose data modules and alignment pattern are all dark:
    // nothing within 16 module sizes of the predicted spot reads light-dark-light.
    TModuleGrid grid = qrGrid(3);
    const TBitMatrix function = TVersion::getVersionForNumber(3).buildFunctionPattern();
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            // In the 29-module symbol the pattern is centred on module 22 and covers 20 to 24. It
            // belongs to the function mask, so it has to be named separately to be painted over.
            const bool alignment = x >= 20 && x <= 24 && y >= 20 && y <= 24;
            if (alignment || !function.getBit(x, y)) {
                grid.set(x, y, true);
            }
        }
    }
    const TBitMatrix image = test::drawGrid(grid, 4, 4);
    TDetector detector(image);
    const auto result = detector.detect();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->points().size(), 3u);
    // The comparison uses the altered grid. The drawing is upright and undistorted, so three
    // centres are enough to place each module exactly.
    EXPECT_EQ(differences(result->Bits(), grid), 0);
}

TEST(Detector, SymbolsTouchingTheImageBorderAreMeasuredWithClippedRuns) {
    const TModuleGrid grid = qrGrid(2);
    // With no margin the finder patterns lie against the image edge, and runs measured outwards
    // from them end at the edge instead of at a light module.
    const TBitMatrix image = test::drawGrid(grid, 4, 0);
    TDetector detector(image);
    const auto result = detector.detect();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(differences(result->Bits(), grid), 0);
}

TEST(Detector, ReportsCandidatePointsThroughTheHintCallback) {
    const TBitMatrix image = test::drawGrid(qrGrid(2), 4, 4);
    int32_t reported = 0;
    TDecodeHints hints;
    // The lambda holds a reference to the counter, which must outlive the calls to detect.
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              std::make_shared<TResultPointEventObject>([&](const TResultPoint&) { ++reported; }));
    TDetector detector(image);
    ASSERT_NE(detector.detect(&hints), nullptr);
    EXPECT_EQ(reported, 4); // three finder centres, one alignment candidate
    // Without the key the callback is cleared again.
    reported = 0;
    // The same detector is used again on purpose: a callback kept from the previous call would
    // raise the count.
    ASSERT_NE(detector.detect(nullptr), nullptr);
    EXPECT_EQ(reported, 0);
}

TEST(Detector, NothingWithoutASymbol) {
    const TBitMatrix blank(200, 150);
    TDetector detector(blank);
    EXPECT_EQ(detector.detect(), nullptr);

    // A lone finder-like square is not a symbol.
    TBitMatrix one(120, 120);
    // Runs of 4, 4, 12, 4 and 4 pixels give the finder ratio 1:1:3:1:1, so the square is a true
    // candidate. Three are needed, and one must give null.
    one.setRegion(30, 30, 28, 28);
    for (int32_t y = 34; y < 54; ++y) {
        for (int32_t x = 34; x < 54; ++x) {
            one.setBit(x, y, false);
        }
    }
    one.setRegion(38, 38, 12, 12);
    TDetector oneDetector(one);
    EXPECT_EQ(oneDetector.detect(), nullptr);
}

TEST(Detector, DimensionFromFinderDistances) {
    struct Case {
        float across; // modules between finder centres, along both sides
        int32_t dimension;
    };
    // Each distance is divided by the module size and rounded, then 7 is added for the 3.5 modules
    // outside each centre. A sum of 24 or 26 moves to 25, the nearest valid side: 17 + 7 = 24
    // becomes 25.
    const Case cases[] = {
        {14.5f, 21}, // 14.5 rounds to 14 (ties to even)
        {15.5f, 23}, // 15.5 rounds to 16 (ties to even): 23 stays
        {17.0f, 25}, // 24 becomes 25
        {19.0f, 25}, // 26 becomes 25
        {16.0f, 23}, // 23 stays and matches no version
        {14.0f, 21}, {18.0f, 25},
    };
    for (const Case& c : cases) {
        const TResultPoint topLeft(10.0f, 10.0f);
        // At 3 pixels per module these values are exact in float, so 14.5 and 15.5 reach the
        // rounding as true ties.
        const TResultPoint topRight(10.0f + 3.0f * c.across, 10.0f);
        const TResultPoint bottomLeft(10.0f, 10.0f + 3.0f * c.across);
        EXPECT_EQ(TDetector::dimensionFromPatterns(topLeft, topRight, bottomLeft, 3.0f), c.dimension)
            << c.across;
    }
}

} // namespace
} // namespace pavonis::qrcode
