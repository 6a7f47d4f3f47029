// Points found in an image, and the callback through which readers report them.
//
// TResultPoint is a plain value: two floats, copied like an int. Coordinates
// are pixels of the scanned image: x the column, y the row. The pattern points
// of the two-dimensional detectors (finder and alignment patterns) hold one.
//
// Equality is IEEE equality of both coordinates (+0 equals -0, NaN equals
// nothing); the hash is built from the bit patterns, so equal points can hash
// differently (+0 and -0).
//
//     TResultPoints points{{10.0f, 20.0f}, {30.0f, 20.0f}};
//     points[1] = TResultPoint(points[1].x() * 2.0f, points[1].y());
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pavonis {

class TResultPoint {
public:
    constexpr TResultPoint() = default;
    constexpr TResultPoint(float pX, float pY) : FX(pX), FY(pY) {}

    constexpr float x() const { return FX; }
    constexpr float y() const { return FY; }
    friend constexpr bool operator==(const TResultPoint& a, const TResultPoint& b) = default;

    // 31 * h(x) + h(y) with 32-bit wrapping, where h reads the little-endian
    // bytes of the IEEE bits in reversed order (b0·2^24 + b1·2^16 + b2·2^8 + b3).
    int32_t GetHashCode() const;
    // "(x),(y)" in general number format, up to 15 significant digits.
    std::u16string ToString() const;

private:
    float FX = 0.0f;
    float FY = 0.0f;
};

using TResultPoints = std::vector<TResultPoint>;

// Called with each point a reader or detector finds while it searches.
using TResultPointCallback = std::function<void(const TResultPoint& point)>;

// Wraps a callback so that it can travel in the hint table
// (key NEED_RESULT_POINT_CALLBACK). An empty callback is legal and never called.
class TResultPointEventObject {
public:
    explicit TResultPointEventObject(TResultPointCallback AEvent) : FResultPointCallback(std::move(AEvent)) {}
    const TResultPointCallback& Event() const { return FResultPointCallback; }

private:
    TResultPointCallback FResultPointCallback;
};

class TResultPointHelpers {
public:
    // Euclidean distance, computed in double precision and rounded to float.
    static float distance(const TResultPoint& pattern1, const TResultPoint& pattern2);

    // The order A, B, C of three points p0, p1, p2 as indices into them: B is
    // the corner between the other two (opposite the longest side, ties to the
    // earlier case), and A, B, C turn so that (C - B) x (A - B) is not negative.
    static std::array<size_t, 3> bestPatternOrder(const TResultPoint& p0, const TResultPoint& p1,
                                                  const TResultPoint& p2);
    // Reorders three points in place to A, B, C (bestPatternOrder). Any other
    // number of points is an argument error.
    static void orderBestPatterns(TResultPoints& patterns);
};

} // namespace pavonis
