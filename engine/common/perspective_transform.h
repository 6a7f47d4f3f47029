// TPerspectiveTransform: a 3x3 projective transform between quadrilaterals.
//
// A point is the row vector (x, y, 1) and maps to
//   x' = (a11 x + a21 y + a31) / (a13 x + a23 y + a33)
//   y' = (a12 x + a22 y + a32) / (a13 x + a23 y + a33)
// Coefficients are single precision, as are the mapped coordinates. A
// transform never changes after construction; combining transforms gives a
// new one. A point whose denominator is 0 maps to an infinite or NaN
// coordinate, which callers treat as "outside the image".
//
//   auto t = TPerspectiveTransform::quadrilateralToQuadrilateral(
//       3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f,   // grid corners
//       40, 42, 180, 45, 176, 190, 38, 185);                   // image corners
//   t.transformPoints(points);   // x0, y0, x1, y1, ... in place
#pragma once

#include <vector>

namespace pavonis {

class TPerspectiveTransform {
public:
    // Coefficients column by column: a11, a21, a31, a12, a22, a32, a13, a23, a33.
    TPerspectiveTransform(float a11, float a21, float a31, float a12, float a22, float a32, float a13,
                          float a23, float a33);

    // Maps (xk, yk) onto (xkp, ykp) for k = 0 ... 3.
    static TPerspectiveTransform quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1,
                                                              float x2, float y2, float x3, float y3,
                                                              float x0p, float y0p, float x1p, float y1p,
                                                              float x2p, float y2p, float x3p, float y3p);
    // Maps the unit square's corners (0,0), (1,0), (1,1), (0,1) onto (x0,y0) ... (x3,y3).
    static TPerspectiveTransform squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2,
                                                       float y2, float x3, float y3);
    // Maps (x0,y0) ... (x3,y3) back onto the unit square's corners.
    static TPerspectiveTransform quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2,
                                                       float y2, float x3, float y3);

    // Maps every (x, y) pair of interleaved points in place; an odd trailing
    // element is left alone.
    void transformPoints(std::vector<float>& points) const;
    // Maps (xValues[i], yValues[i]) in place for every index of xValues (of
    // both arrays when yValues is the shorter).
    void transformPoints(std::vector<float>& xValues, std::vector<float>& yValues) const;

    float A11() const { return a11; }
    float A12() const { return a12; }
    float A13() const { return a13; }
    float A21() const { return a21; }
    float A22() const { return a22; }
    float A23() const { return a23; }
    float A31() const { return a31; }
    float A32() const { return a32; }
    float A33() const { return a33; }

private:
    // The adjugate matrix, which serves as the inverse: a projective transform
    // is defined only up to a common factor.
    TPerspectiveTransform adjugate() const;
    // Applying other first and then this one.
    TPerspectiveTransform compose(const TPerspectiveTransform& other) const;

    float a11, a12, a13, a21, a22, a23, a31, a32, a33;
};

} // namespace pavonis
