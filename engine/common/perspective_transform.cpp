// Construction, inversion and composition of projective transforms.
#include "engine/common/perspective_transform.h"

#include <algorithm>

namespace pavonis {

// Maps points between quadrilaterals with a 3 x 3 matrix applied to the row vector (x, y, 1),
// dividing by the third component. A general mapping is built by going from the source to the unit
// square and on to the target. The constructor takes its coefficients column by column: those for
// x, those for y, then those for the denominator. The factories, adjugate and compose list their
// values in that order.
TPerspectiveTransform::TPerspectiveTransform(float a11_, float a21_, float a31_, float a12_, float a22_,
                                             float a32_, float a13_, float a23_, float a33_)
    : a11(a11_), a12(a12_), a13(a13_), a21(a21_), a22(a22_), a23(a23_), a31(a31_), a32(a32_), a33(a33_) {}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToQuadrilateral(
    float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float x0p, float y0p,
    float x1p, float y1p, float x2p, float y2p, float x3p, float y3p) {
    // Source quadrilateral -> unit square -> target quadrilateral.
    const TPerspectiveTransform qToS = quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
    // Corners pair up by index and follow the outline: 0 to 3 stand for (0, 0), (1, 0), (1, 1) and
    // (0, 1) of the square.
    const TPerspectiveTransform sToQ = squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
    return sToQ.compose(qToS);
}

TPerspectiveTransform TPerspectiveTransform::squareToQuadrilateral(float x0, float y0, float x1, float y1,
                                                                   float x2, float y2, float x3, float y3) {
    // Both values are 0 when the diagonals share a midpoint, as for (0, 0), (2, 0), (3, 1), (1,
    // 1): ex = 0 - 2 + 3 - 1 = 0.
    const float ex = x0 - x1 + x2 - x3;
    const float ey = y0 - y1 + y2 - y3;
    if (ex == 0.0f && ey == 0.0f) {
        // A parallelogram: the mapping is affine.
        return TPerspectiveTransform(x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0f, 0.0f, 1.0f);
    }
    const float u1 = x1 - x2;
    const float u2 = x3 - x2;
    const float w1 = y1 - y2;
    const float w2 = y3 - y2;
    // Cramer's rule for u1 * a13 + u2 * a23 = ex and w1 * a13 + w2 * a23 = ey. For (0, 0), (3, 0),
    // (2, 2), (0, 3), den = 1 * 1 - (-2) * (-2) = -3, and both terms become -3 / -3 = 1.
    const float den = u1 * w2 - u2 * w1;
    float a13 = 0.0f;
    float a23 = 0.0f;
    // A degenerate figure (den = 0) keeps the projective terms at 0 rather than
    // dividing by zero.
    if (den != 0.0f) {
        a13 = (ex * w2 - u2 * ey) / den;
        a23 = (u1 * ey - ex * w1) / den;
    }
    // The added a13 * x1 offsets the denominator: at (1, 0) x is x1 * (1 + a13) / (1 + a13) = x1.
    return TPerspectiveTransform(x1 - x0 + a13 * x1, x3 - x0 + a23 * x3, x0, y1 - y0 + a13 * y1,
                                 y3 - y0 + a23 * y3, y0, a13, a23, 1.0f);
}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToSquare(float x0, float y0, float x1, float y1,
                                                                   float x2, float y2, float x3, float y3) {
    return squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3).adjugate();
}

TPerspectiveTransform TPerspectiveTransform::adjugate() const {
    // The adjugate is the inverse times the determinant. That common factor cancels in the
    // division of transformPoints, so it need not be divided out here.
    return TPerspectiveTransform(a22 * a33 - a23 * a32, a23 * a31 - a21 * a33, a21 * a32 - a22 * a31,
                                 a13 * a32 - a12 * a33, a11 * a33 - a13 * a31, a12 * a31 - a11 * a32,
                                 a12 * a23 - a13 * a22, a13 * a21 - a11 * a23, a11 * a22 - a12 * a21);
}

TPerspectiveTransform TPerspectiveTransform::compose(const TPerspectiveTransform& other) const {
    // The matrix product other * this: points are row vectors, so a point goes
    // through other first and then through this.
    const TPerspectiveTransform& o = other;
    return TPerspectiveTransform(
        o.a11 * a11 + o.a12 * a21 + o.a13 * a31, o.a21 * a11 + o.a22 * a21 + o.a23 * a31,
        o.a31 * a11 + o.a32 * a21 + o.a33 * a31, o.a11 * a12 + o.a12 * a22 + o.a13 * a32,
        o.a21 * a12 + o.a22 * a22 + o.a23 * a32, o.a31 * a12 + o.a32 * a22 + o.a33 * a32,
        o.a11 * a13 + o.a12 * a23 + o.a13 * a33, o.a21 * a13 + o.a22 * a23 + o.a23 * a33,
        o.a31 * a13 + o.a32 * a23 + o.a33 * a33);
}

void TPerspectiveTransform::transformPoints(std::vector<float>& points) const {
    // Stopping one short leaves an unpaired last value alone: 5 floats give maxI = 4, so pairs
    // start at 0 and 2. The empty case is separate because 0 - 1 would wrap around in size_t.
    const size_t maxI = points.size() < 1 ? 0 : points.size() - 1;
    for (size_t i = 0; i < maxI; i += 2) {
        // Both coordinates are copied first, since points[i] is overwritten before the new y is
        // computed from the old x.
        const float x = points[i];
        const float y = points[i + 1];
        const float denominator = a13 * x + a23 * y + a33;
        points[i] = (a11 * x + a21 * y + a31) / denominator;
        points[i + 1] = (a12 * x + a22 * y + a32) / denominator;
    }
}

void TPerspectiveTransform::transformPoints(std::vector<float>& xValues, std::vector<float>& yValues) const {
    // The shorter vector sets the count; surplus entries of the longer one stay unchanged.
    const size_t count = std::min(xValues.size(), yValues.size());
    for (size_t i = 0; i < count; ++i) {
        const float x = xValues[i];
        const float y = yValues[i];
        const float denominator = a13 * x + a23 * y + a33;
        xValues[i] = (a11 * x + a21 * y + a31) / denominator;
        yValues[i] = (a12 * x + a22 * y + a32) / denominator;
    }
}

} // namespace pavonis
