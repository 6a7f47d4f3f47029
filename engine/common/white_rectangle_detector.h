// Finds the extent of a dark object around the centre of a binary image.
//
// A rectangle grows outward from a small square at the centre until each of
// its four sides lies on white, then the four extreme dark points of the
// region inside it are located by probing short diagonals near its corners.
// detect() answers the four points, moved one pixel towards the object, in the
// order [near top-left, near bottom-left, near top-right, near bottom-right]
// (for an upright symbol), or an empty array when the rectangle reaches an
// image edge, no dark pixel was ever met or a corner probe finds nothing.
//
// The detector only refers to the image (not owned); detect() works on local
// copies of the starting rectangle, so it can be called again.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/result_point.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pavonis {

class TWhiteRectangleDetector {
public:
    // A detector starting from the 11 x 11 square (initial size 10) at the
    // image centre; nullptr when the image is null or that square does not fit.
    static std::unique_ptr<TWhiteRectangleDetector> New(const TBitMatrix* image);
    // The same from a chosen initial size and centre.
    static std::unique_ptr<TWhiteRectangleDetector> New(const TBitMatrix* image, int32_t initSize, int32_t x,
                                                        int32_t y);

    // The detector of New(&image) as a value (no allocation): nothing where New gives nullptr.
    static std::optional<TWhiteRectangleDetector> Make(const TBitMatrix& image);

    std::vector<TResultPoint> detect() const;
    // The points of detect() without an array: nothing where detect() gives an empty one.
    std::optional<std::array<TResultPoint, 4>> detectCorners() const;

private:
    TWhiteRectangleDetector(const TBitMatrix& image, int32_t initSize, int32_t x, int32_t y);

    // Whether the line from a to b (inclusive) at the fixed row or column holds a dark pixel.
    bool containsBlackPoint(int32_t a, int32_t b, int32_t fixed, bool horizontal) const;
    std::optional<TResultPoint> firstBlackOnSegment(float aX, float aY, float bX, float bY) const;
    std::array<TResultPoint, 4> nudgeCorners(const TResultPoint& y, const TResultPoint& z,
                                             const TResultPoint& x, const TResultPoint& t) const;
    bool isBlack(int32_t x, int32_t y) const;

    int32_t downInit;
    int32_t height;
    const TBitMatrix& image;
    int32_t leftInit;
    int32_t rightInit;
    int32_t upInit;
    int32_t width;
};

} // namespace pavonis
