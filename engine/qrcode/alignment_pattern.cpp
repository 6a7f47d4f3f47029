// Alignment pattern candidates: the same-pattern test and merging.
#include "engine/qrcode/alignment_pattern.h"

#include <cmath>

namespace pavonis::qrcode {

// Decides whether two sightings are one pattern and averages them if so; i is compared with y and
// j with x.
bool TAlignmentPattern::closeTo(float moduleSize, float i, float j) const {
    if (std::fabs(i - y()) <= moduleSize && std::fabs(j - x()) <= moduleSize) {
        const float moduleSizeDiff = std::fabs(moduleSize - FEstimatedModuleSize);
        // Either bound suffices: a size of 4 accepts 0 to 8, a size of 0.5 accepts up to 1.5.
        return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FEstimatedModuleSize;
    }
    return false;
}

TAlignmentPattern TAlignmentPattern::mergedWith(float i, float j, float newModuleSize) const {
    const float combinedX = (x() + j) / 2.0f;
    const float combinedY = (y() + i) / 2.0f;
    const float combinedModuleSize = (FEstimatedModuleSize + newModuleSize) / 2.0f;
    return TAlignmentPattern(combinedX, combinedY, combinedModuleSize);
}

} // namespace pavonis::qrcode
