// TFinderPattern: a candidate centre of a QR finder pattern, and the ordered
// triple of centres a search returns (TFinderPatternInfo).
//
// A finder pattern is a value: a point with a count of how many scan rows have
// confirmed it and an estimated module size in pixels, averaged over those
// sightings. Merging a new sighting gives a new pattern.
#pragma once

#include "engine/common/result_point.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pavonis::qrcode {

class TFinderPattern {
public:
    TFinderPattern(float posX, float posY, float estimatedModuleSize, int32_t count = 1)
        : FPoint(posX, posY), FCount(count), FEstimatedModuleSize(estimatedModuleSize) {}

    const TResultPoint& point() const { return FPoint; }
    float x() const { return FPoint.x(); }
    float y() const { return FPoint.y(); }

    int32_t Count() const { return FCount; }
    void setCount(int32_t value) { FCount = value; }
    float estimatedModuleSize() const { return FEstimatedModuleSize; }

    // True when a sighting at row i, column j with the given module size is this
    // pattern: within one module size in both directions, and a module size
    // that differs by at most 1 pixel or by at most this pattern's own size.
    bool closeTo(float moduleSize, float i, float j) const;
    // A new pattern averaging this one (weighted by its count) with a sighting
    // at row i, column j; its count is one more.
    TFinderPattern mergedWith(float i, float j, float newModuleSize) const;

private:
    TResultPoint FPoint;
    int32_t FCount;
    float FEstimatedModuleSize;
};

using TFinderPatterns = std::vector<TFinderPattern>;

class TFinderPatternHelpers {
public:
    // Reorders exactly three patterns in place to bottom-left, top-left,
    // top-right: top-left is the corner opposite the longest side, and the
    // other two are ordered so that the turn from top-right to bottom-left
    // around it is not negative in image coordinates.
    static void orderBestPatterns(TFinderPatterns& patterns);
};

// The three finder patterns of one symbol.
class TFinderPatternInfo {
public:
    // patternCenters: bottom-left, top-left, top-right (exactly three).
    explicit TFinderPatternInfo(const TFinderPatterns& patternCenters);
    TFinderPatternInfo(const TFinderPattern& bottomLeft, const TFinderPattern& topLeft,
                       const TFinderPattern& topRight)
        : FBottomLeft(bottomLeft), FTopLeft(topLeft), FTopRight(topRight) {}

    const TFinderPattern& bottomLeft() const { return FBottomLeft; }
    const TFinderPattern& topLeft() const { return FTopLeft; }
    const TFinderPattern& topRight() const { return FTopRight; }

private:
    TFinderPattern FBottomLeft;
    TFinderPattern FTopLeft;
    TFinderPattern FTopRight;
};

} // namespace pavonis::qrcode
