// TAlignmentPattern: a candidate centre of a QR alignment pattern (the small
// 5 x 5 square near the bottom-right corner of symbols of version 2 and up).
//
// A value: a point with an estimated module size. Merging a second sighting
// gives a new pattern at the plain average.
#pragma once

#include "engine/common/result_point.h"

namespace pavonis::qrcode {

class TAlignmentPattern {
public:
    TAlignmentPattern(float posX, float posY, float estimatedModuleSize)
        : FPoint(posX, posY), FEstimatedModuleSize(estimatedModuleSize) {}

    const TResultPoint& point() const { return FPoint; }
    float x() const { return FPoint.x(); }
    float y() const { return FPoint.y(); }

    float estimatedModuleSize() const { return FEstimatedModuleSize; }

    // True when a sighting at row i, column j with the given module size is this
    // pattern: within one module size in both directions, and a module size
    // that differs by at most 1 pixel or by at most this pattern's own size.
    bool closeTo(float moduleSize, float i, float j) const;
    // A new pattern halfway between this one and the sighting at row i, column j.
    TAlignmentPattern mergedWith(float i, float j, float newModuleSize) const;

private:
    TResultPoint FPoint;
    float FEstimatedModuleSize;
};

} // namespace pavonis::qrcode
