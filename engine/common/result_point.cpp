// TResultPoint and the point helpers.
#include "engine/common/result_point.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace pavonis {

namespace {

// The IEEE bits of v stored as little-endian bytes b0 b1 b2 b3, read back as
// b0·2^24 + b1·2^16 + b2·2^8 + b3: the bits with their byte order reversed.
uint32_t reversedBytes(float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    return (bits << 24) | ((bits & 0xFF00u) << 8) | ((bits >> 8) & 0xFF00u) | (bits >> 24);
}

} // namespace

int32_t TResultPoint::GetHashCode() const {
    // Wrapping 32-bit arithmetic, done unsigned to stay defined.
    const uint32_t hash = 31u * reversedBytes(FX) + reversedBytes(FY);
    return static_cast<int32_t>(hash);
}

std::u16string TResultPoint::ToString() const {
    char buffer[80];
    const int length = std::snprintf(buffer, sizeof buffer, "(%.15g),(%.15g)", static_cast<double>(FX),
                                     static_cast<double>(FY));
    return std::u16string(buffer, buffer + length); // ASCII only
}

float TResultPointHelpers::distance(const TResultPoint& pattern1, const TResultPoint& pattern2) {
    const double dx = static_cast<double>(pattern1.x()) - static_cast<double>(pattern2.x());
    const double dy = static_cast<double>(pattern1.y()) - static_cast<double>(pattern2.y());
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

std::array<size_t, 3> TResultPointHelpers::bestPatternOrder(const TResultPoint& p0, const TResultPoint& p1,
                                                            const TResultPoint& p2) {
    const float zeroOneDistance = distance(p0, p1);
    const float oneTwoDistance = distance(p1, p2);
    const float zeroTwoDistance = distance(p0, p2);

    // B is the corner opposite the longest side; ties go to the earlier case.
    std::array<size_t, 3> order; // A, B, C
    if (oneTwoDistance >= zeroOneDistance && oneTwoDistance >= zeroTwoDistance) {
        order = {1, 0, 2};
    } else if (zeroTwoDistance >= oneTwoDistance && zeroTwoDistance >= zeroOneDistance) {
        order = {0, 1, 2};
    } else {
        order = {0, 2, 1};
    }

    // The z component of (C - B) x (A - B), rounded to float: negative (or NaN)
    // means A and C run the wrong way round B.
    const TResultPoint* points[3] = {&p0, &p1, &p2};
    const TResultPoint& pointA = *points[order[0]];
    const TResultPoint& pointB = *points[order[1]];
    const TResultPoint& pointC = *points[order[2]];
    const float z = (pointC.x() - pointB.x()) * (pointA.y() - pointB.y()) -
                    (pointC.y() - pointB.y()) * (pointA.x() - pointB.x());
    if (!(z >= 0.0f)) {
        std::swap(order[0], order[2]);
    }
    return order;
}

void TResultPointHelpers::orderBestPatterns(TResultPoints& patterns) {
    if (patterns.size() != 3) {
        throw std::invalid_argument("orderBestPatterns needs exactly three points.");
    }
    const std::array<size_t, 3> order = bestPatternOrder(patterns[0], patterns[1], patterns[2]);
    patterns = {patterns[order[0]], patterns[order[1]], patterns[order[2]]};
}

} // namespace pavonis
