#include "engine/common/bit_matrix.h"
#include "engine/common/grid_sampler.h"
#include "engine/common/perspective_transform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace pavonis {
namespace {

// A pseudo-random 21 x 21 module pattern drawn at 4 pixels per module with a
// 10 pixel margin.
constexpr int32_t kDim = 21;
constexpr int32_t kScale = 4;
constexpr int32_t kMargin = 10;

bool module(int32_t x, int32_t y) {
    return ((x * 7 + y * 13 + x * y) % 5) < 2;
}

TBitMatrix drawnImage() {
    TBitMatrix image(kDim * kScale + 2 * kMargin, kDim * kScale + 2 * kMargin);
    for (int32_t y = 0; y < kDim; ++y) {
        for (int32_t x = 0; x < kDim; ++x) {
            if (module(x, y)) {
                image.setRegion(kMargin + x * kScale, kMargin + y * kScale, kScale, kScale);
            }
        }
    }
    return image;
}

TEST(GridSampler, SamplesEachModuleUnderItsMappedCentre) {
    const TBitMatrix image = drawnImage();
    // Grid corners (0,0) ... (21,21) onto the drawn square's pixel corners.
    const float lo = kMargin;
    const float hi = kMargin + kDim * kScale;
    const auto bits = DefaultGridSampler::sampleModuleGrid(image, kDim, kDim, 0, 0, kDim, 0, kDim, kDim, 0,
                                                           kDim, lo, lo, hi, lo, hi, hi, lo, hi);
    ASSERT_TRUE(bits.has_value());
    ASSERT_EQ(bits->Width(), kDim);
    ASSERT_EQ(bits->Height(), kDim);
    for (int32_t y = 0; y < kDim; ++y) {
        for (int32_t x = 0; x < kDim; ++x) {
            EXPECT_EQ(bits->getBit(x, y), module(x, y)) << x << "," << y;
        }
    }
}

TEST(GridSampler, ReadsAMirroredGridWhenTheCornersAreSwapped) {
    const TBitMatrix image = drawnImage();
    const float lo = kMargin;
    const float hi = kMargin + kDim * kScale;
    // Grid x runs down the image and grid y across it: the transposed symbol.
    const auto bits = DefaultGridSampler::sampleModuleGrid(image, kDim, kDim, 0, 0, kDim, 0, kDim, kDim, 0,
                                                           kDim, lo, lo, lo, hi, hi, hi, hi, lo);
    ASSERT_TRUE(bits.has_value());
    for (int32_t y = 0; y < kDim; ++y) {
        for (int32_t x = 0; x < kDim; ++x) {
            EXPECT_EQ(bits->getBit(x, y), module(y, x)) << x << "," << y;
        }
    }
}

TEST(GridSampler, SamplesIntoKeptBuffersAsIntoNewOnes) {
    const TBitMatrix image = drawnImage();
    const float lo = kMargin;
    const float hi = kMargin + kDim * kScale;
    const auto transform = [&](int32_t dimension, bool mirrored) {
        const float d = static_cast<float>(dimension);
        const float far = lo + static_cast<float>(dimension * kScale);
        return mirrored ? TPerspectiveTransform::quadrilateralToQuadrilateral(0, 0, d, 0, d, d, 0, d, lo, lo,
                                                                              lo, far, far, far, far, lo)
                        : TPerspectiveTransform::quadrilateralToQuadrilateral(0, 0, d, 0, d, d, 0, d, lo, lo,
                                                                              far, lo, far, far, lo, far);
    };
    // Buffers left dirty by a larger grid, a failed sampling (corners far
    // outside) and a mirrored grid: each later grid must be what a fresh
    // sampling gives, with no bit of an earlier one.
    TBitMatrix bits(40, 40);
    bits.setRegion(0, 0, 40, 40);
    std::vector<float> points(200, -1.0f);
    const TPerspectiveTransform outside = TPerspectiveTransform::quadrilateralToQuadrilateral(
        0, 0, kDim, 0, kDim, kDim, 0, kDim, -50, -50, hi + 50, -50, hi + 50, hi + 50, -50, hi + 50);
    EXPECT_FALSE(DefaultGridSampler::sampleModuleGrid(image, kDim, kDim, outside, bits, points));
    const struct {
        int32_t dimension;
        bool mirrored;
    } grids[] = {{kDim, true}, {kDim, false}, {11, false}, {kDim, true}, {7, true}};
    for (const auto& grid : grids) {
        const TPerspectiveTransform t = transform(grid.dimension, grid.mirrored);
        ASSERT_TRUE(
            DefaultGridSampler::sampleModuleGrid(image, grid.dimension, grid.dimension, t, bits, points));
        const auto fresh = DefaultGridSampler::sampleModuleGrid(image, grid.dimension, grid.dimension, t);
        ASSERT_TRUE(fresh.has_value());
        EXPECT_EQ(bits, *fresh) << grid.dimension << (grid.mirrored ? " mirrored" : "");
        for (int32_t y = 0; y < grid.dimension; ++y) {
            for (int32_t x = 0; x < grid.dimension; ++x) {
                EXPECT_EQ(bits.getBit(x, y), grid.mirrored ? module(y, x) : module(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(DefaultGridSampler::sampleModuleGrid(image, 0, kDim, transform(kDim, false), bits, points));
}

TEST(GridSampler, NonPositiveDimensionsGiveNothing) {
    const TBitMatrix image(10, 10);
    const auto identity = TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1);
    EXPECT_FALSE(DefaultGridSampler::sampleModuleGrid(image, 0, 5, identity).has_value());
    EXPECT_FALSE(DefaultGridSampler::sampleModuleGrid(image, 5, -1, identity).has_value());
}

// Translates module centres so that column 0 lands at `firstX`; the last
// column of a 10-wide grid then lies at firstX + 9 in a 10-pixel-wide image.
std::optional<TBitMatrix> sampleShifted(const TBitMatrix& image, float firstX) {
    const float dx = firstX - 0.5f;
    const auto shift = TPerspectiveTransform::squareToQuadrilateral(dx, 0, dx + 1, 0, dx + 1, 1, dx, 1);
    return DefaultGridSampler::sampleModuleGrid(image, 10, 10, shift);
}

TEST(GridSampler, PointsOnePixelOutsideAreClampedAndFurtherOnesFail) {
    TBitMatrix image(10, 10);
    image.setRegion(0, 0, 1, 10); // left column black
    image.setRegion(9, 0, 1, 10); // right column black
    struct Case {
        float firstX;
        bool sampled;
        bool leftBlack;  // module 0 read a black border pixel
        bool rightBlack; // module 9 read a black border pixel
        const char* what;
    };
    const Case cases[] = {
        {0.5f, true, true, true, "exactly inside"},
        {-0.5f, true, true, false, "left end at -0.5 clamped to column 0"},
        {0.9f, true, true, true, "right end at 9.9, inside"},
        {1.5f, true, false, true, "right end at 10.5 clamped to column 9"},
        {-1.5f, false, false, false, "left end at -1.5"},
        {2.5f, false, false, false, "right end at 11.5"},
    };
    for (const Case& c : cases) {
        const auto bits = sampleShifted(image, c.firstX);
        ASSERT_EQ(bits.has_value(), c.sampled) << c.what;
        if (bits) {
            EXPECT_EQ(bits->getBit(0, 3), c.leftBlack) << c.what;
            EXPECT_EQ(bits->getBit(9, 3), c.rightBlack) << c.what;
        }
    }
}

TEST(GridSampler, ClampEdgePointsNudgesOnlyTheEndsOfTheList) {
    const TBitMatrix image(10, 8);
    struct Case {
        std::vector<float> points;
        bool ok;
        std::vector<float> after;
    };
    const Case cases[] = {
        {{-0.5f, 3, 4, 4, 10.5f, 8.2f}, true, {0, 3, 4, 4, 9, 7}},
        {{-1.5f, 3, 4, 4}, false, {}},
        {{4, 4, 4, 9.0f}, false, {}},
        // The forward pass stops at the first point needing no nudge; a far
        // point in the middle is not examined here (sampling checks it later).
        {{-0.5f, 0, 5, 5, -50, -50, 5, 5, 10.2f, 3}, true, {0, 0, 5, 5, -50, -50, 5, 5, 9, 3}},
        {{std::numeric_limits<float>::quiet_NaN(), 2}, false, {}},
        {{std::numeric_limits<float>::infinity(), 2}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<float> points = c.points;
        EXPECT_EQ(DefaultGridSampler::clampEdgePoints(image, points), c.ok);
        if (c.ok) {
            EXPECT_EQ(points, c.after);
        }
    }
}

TEST(GridSampler, AZeroProjectiveDenominatorFailsLikeAPointOutside) {
    const TBitMatrix image(50, 50);
    // a13 = 1, a33 = -0.5: the denominator vanishes at the centre of column 0.
    const TPerspectiveTransform t(1, 0, 0, 0, 1, 0, 1, 0, -0.5f);
    EXPECT_FALSE(DefaultGridSampler::sampleModuleGrid(image, 3, 3, t).has_value());
}

} // namespace
} // namespace pavonis
