// Finder pattern candidates: the same-pattern test, merging, ordering.
#include "engine/qrcode/finder_pattern.h"

#include <cmath>
#include <stdexcept>

namespace pavonis::qrcode {

bool TFinderPattern::closeTo(float moduleSize, float i, float j) const {
    if (std::fabs(i - y()) <= moduleSize && std::fabs(j - x()) <= moduleSize) {
        const float moduleSizeDiff = std::fabs(moduleSize - FestimatedModuleSize);
        return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FestimatedModuleSize;
    }
    return false;
}

std::shared_ptr<TFinderPattern> TFinderPattern::mergedWith(float i, float j, float newModuleSize) const {
    const int32_t combinedCount = Fcount + 1;
    const auto n = static_cast<float>(Fcount);
    const auto n1 = static_cast<float>(combinedCount);
    const float combinedX = (n * x() + j) / n1;
    const float combinedY = (n * y() + i) / n1;
    const float combinedModuleSize = (n * FestimatedModuleSize + newModuleSize) / n1;
    return std::make_shared<TFinderPattern>(combinedX, combinedY, combinedModuleSize, combinedCount);
}

void TFinderPatternHelpers::orderBestPatterns(TFinderPatterns& patterns) {
    TResultPoints points(patterns.begin(), patterns.end());
    TResultPointHelpers::orderBestPatterns(points);
    for (size_t k = 0; k < patterns.size(); ++k) {
        patterns[k] = std::static_pointer_cast<TFinderPattern>(points[k]);
    }
}

TFinderPatternInfo::TFinderPatternInfo(const TFinderPatterns& patternCenters) {
    if (patternCenters.size() != 3) {
        throw std::invalid_argument("Wrong arguments");
    }
    FbottomLeft = patternCenters[0];
    FtopLeft = patternCenters[1];
    FtopRight = patternCenters[2];
}

} // namespace pavonis::qrcode
