/*
 * Checks the perspective mapping between quadrilaterals and the small numeric helpers for
 * rounding, distance and shifting. A shared list of corner sets, from the unit square to a strong
 * perspective, is sent through the three factory methods, and a helper compares the mapped points
 * with the expected corners. Further tests cover the affine special case, straight edges and the
 * agreement of the two transformPoints forms.
 */
#include "engine/common/math_utils.h"
#include "engine/common/perspective_transform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace pavonis {
namespace {

// Corners go round the shape in the order the unit square uses: (0,0), (1,0), (1,1), (0,1). A
// different order would describe a mirrored or crossed shape.
struct Quad {
    float x0, y0, x1, y1, x2, y2, x3, y3;
};

const Quad kQuads[] = {
    {0, 0, 1, 0, 1, 1, 0, 1},                             // unit square
    {10, 20, 110, 20, 110, 120, 10, 120},                 // scaled square
    {10, 10, 90, 30, 100, 110, 20, 90},                   // parallelogram
    {3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f}, // QR-like grid corners
    {40, 42, 180, 45, 176, 190, 38, 185},                 // mild perspective
    {100, 50, 400, 80, 380, 300, 60, 260},                // strong perspective
};

void expectMapsOnto(const TPerspectiveTransform& t, const std::vector<float>& from,
                    const std::vector<float>& to, float tolerance) {
    // transformPoints overwrites its argument, so it works on a copy. The expected list must be at
    // least as long as the input, because it is read at the same indices.
    std::vector<float> points = from;
    t.transformPoints(points);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i], to[i], tolerance) << "coordinate " << i;
    }
}

TEST(PerspectiveTransform, SquareToQuadrilateralMapsUnitCornersOntoTheCorners) {
    for (const Quad& q : kQuads) {
        const auto t =
            TPerspectiveTransform::squareToQuadrilateral(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3);
        expectMapsOnto(t, {0, 0, 1, 0, 1, 1, 0, 1}, {q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3}, 1e-3f);
    }
}

TEST(PerspectiveTransform, QuadrilateralToSquareInvertsSquareToQuadrilateral) {
    for (const Quad& q : kQuads) {
        const auto t =
            TPerspectiveTransform::quadrilateralToSquare(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3);
        // The results lie between 0 and 1, so the tolerance can be tighter than for pixel
        // coordinates, which reach 400.
        expectMapsOnto(t, {q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3}, {0, 0, 1, 0, 1, 1, 0, 1}, 1e-4f);
    }
}

TEST(PerspectiveTransform, QuadrilateralToQuadrilateralMapsCornersOntoCornersBothWays) {
    for (const Quad& a : kQuads) {
        // All 36 ordered pairs are tried, which covers both directions and also each shape mapped
        // onto itself.
        for (const Quad& b : kQuads) {
            const auto t = TPerspectiveTransform::quadrilateralToQuadrilateral(
                a.x0, a.y0, a.x1, a.y1, a.x2, a.y2, a.x3, a.y3, b.x0, b.y0, b.x1, b.y1, b.x2, b.y2, b.x3,
                b.y3);
            expectMapsOnto(t, {a.x0, a.y0, a.x1, a.y1, a.x2, a.y2, a.x3, a.y3},
                           {b.x0, b.y0, b.x1, b.y1, b.x2, b.y2, b.x3, b.y3}, 2e-2f);
        }
    }
}

TEST(PerspectiveTransform, ParallelogramGivesAnAffineTransform) {
    // Opposite corners have equal sums (10 + 100 = 90 + 20 and 10 + 110 = 30 + 90), so the
    // perspective terms A13 and A23 are exactly 0. With A33 at 1, A31 and A32 are simply the image
    // of the origin, (10, 10).
    const auto t = TPerspectiveTransform::squareToQuadrilateral(10, 10, 90, 30, 100, 110, 20, 90);
    EXPECT_EQ(t.A13(), 0.0f);
    EXPECT_EQ(t.A23(), 0.0f);
    EXPECT_EQ(t.A33(), 1.0f);
    EXPECT_EQ(t.A31(), 10.0f);
    EXPECT_EQ(t.A32(), 10.0f);
    // The centre of the square maps onto the centre of the parallelogram.
    expectMapsOnto(t, {0.5f, 0.5f}, {55, 60}, 1e-4f);
}

TEST(PerspectiveTransform, StraightLinesStayStraight) {
    const Quad& q = kQuads[5];
    const auto t =
        TPerspectiveTransform::squareToQuadrilateral(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3);
    // Points along the top edge of the square land on the segment (x0,y0)-(x1,y1).
    std::vector<float> points{0.25f, 0, 0.5f, 0, 0.75f, 0};
    t.transformPoints(points);
    for (size_t i = 0; i < points.size(); i += 2) {
        // Twice the area of the triangle formed with the edge, so 0 means on the line. The edge is
        // about 301 long, so the limit of 0.5 allows a deviation of less than 0.002 pixels.
        const float cross = (q.x1 - q.x0) * (points[i + 1] - q.y0) - (q.y1 - q.y0) * (points[i] - q.x0);
        EXPECT_NEAR(cross, 0.0f, 0.5f);
        // The cross product cannot tell where on the line a point lies; these two checks keep it
        // between the edge's ends.
        EXPECT_GT(points[i], q.x0);
        EXPECT_LT(points[i], q.x1);
    }
}

TEST(PerspectiveTransform, TransformsSeparateCoordinateArraysLikeInterleavedPairs) {
    const Quad& q = kQuads[4];
    const auto t =
        TPerspectiveTransform::squareToQuadrilateral(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3);
    // Seven values: three pairs and one without a partner.
    std::vector<float> interleaved{0.1f, 0.2f, 0.7f, 0.4f, 0.9f, 0.95f, 7.0f};
    std::vector<float> xs{0.1f, 0.7f, 0.9f};
    std::vector<float> ys{0.2f, 0.4f, 0.95f};
    t.transformPoints(interleaved);
    t.transformPoints(xs, ys);
    for (size_t i = 0; i < xs.size(); ++i) {
        // Exact equality, so both forms have to do the same float arithmetic in the same order.
        EXPECT_EQ(xs[i], interleaved[2 * i]);
        EXPECT_EQ(ys[i], interleaved[2 * i + 1]);
    }
    EXPECT_EQ(interleaved[6], 7.0f); // the odd trailing element is left alone
}

TEST(MathUtils, RoundAwayRoundsHalvesAwayFromZero) {
    struct Case {
        float x;
        int32_t expected;
    };
    // 0.49999997f is the largest float below one half; adding 0.5f to it in float arithmetic
    // rounds up to 1, so simply adding and truncating would give 1 where 0 is due. NaN gives 0,
    // and values beyond the int32_t range stop at its limits, because a direct cast of them is
    // undefined in C++.
    const Case cases[] = {
        {2.5f, 3},
        {-2.5f, -3},
        {2.4999998f, 2},
        {-2.4999998f, -2},
        {0.0f, 0},
        {-0.4f, 0},
        {0.49999997f, 0},
        {7.0f, 7},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 2147483647},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::min()},
        {3e9f, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathUtils::roundAway(c.x), c.expected) << c.x;
    }
}

TEST(MathUtils, DistanceAndShiftRight) {
    EXPECT_EQ(MathUtils::distance(0, 0, 3, 4), 5.0f);
    EXPECT_EQ(MathUtils::distance(1.5, -2, 1.5, -2), 0.0f);
    EXPECT_FLOAT_EQ(MathUtils::distance(-1, -1, 1, 1), std::sqrt(8.0f));
    EXPECT_EQ(MathUtils::shiftRight(7, 1), 3);
    // Division would give -7 / 2 = -3; the shift gives -4.
    EXPECT_EQ(MathUtils::shiftRight(-7, 1), -4); // rounds toward minus infinity
    EXPECT_EQ(MathUtils::shiftRight(-1, 5), -1);
    // 2^40 shifted by 38 leaves 2^2 = 4, which needs a 64-bit argument.
    EXPECT_EQ(MathUtils::shiftRight(int64_t{1} << 40, 38), 4);
}

} // namespace
} // namespace pavonis
