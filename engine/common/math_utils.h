// MathUtils: the small numeric helpers of the two-dimensional detectors.
//
// distance  Euclidean distance, computed in double precision, rounded to float.
// roundAway float to int with halves rounded away from zero (2.5 -> 3,
//           -2.5 -> -3); NaN gives 0 and values beyond the int32 range give
//           its nearest end (+infinity gives 2147483647).
// shiftRight arithmetic shift right of a signed 64-bit value: the vacated high
//           bits copy the sign, so shifting by one halves and rounds toward
//           minus infinity.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace pavonis::MathUtils {

inline float distance(double aX, double aY, double bX, double bY) {
    const double xDiff = aX - bX;
    const double yDiff = aY - bY;
    return static_cast<float>(std::sqrt(xDiff * xDiff + yDiff * yDiff));
}

inline int32_t roundAway(float x) {
    if (std::isnan(x)) {
        return 0;
    }
    // Adding (or subtracting) one half and truncating toward zero rounds halves
    // away from zero. Done in double so that the half is added exactly.
    const double shifted = x >= 0.0f ? static_cast<double>(x) + 0.5 : static_cast<double>(x) - 0.5;
    // Converting an out-of-range value to int32 is undefined; saturate instead.
    if (shifted >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (shifted <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(shifted);
}

inline int64_t shiftRight(int64_t value, int32_t count) {
    return value >> count;
}

} // namespace pavonis::MathUtils
