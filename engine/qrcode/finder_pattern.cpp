// Finder pattern candidates: the same-pattern test, merging, ordering.
#include "engine/qrcode/finder_pattern.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace pavonis::qrcode {

// Tests whether a new sighting belongs to a known finder centre, averages it in, and orders three
// centres into corners. Throughout, i is the row (y) and j the column (x). mergedWith returns a
// new pattern and leaves the old one unchanged. TFinderPatternInfo assigns corners purely by
// position, so its list must already be ordered.
bool TFinderPattern::closeTo(float moduleSize, float i, float j) const {
    if (std::fabs(i - y()) <= moduleSize && std::fabs(j - x()) <= moduleSize) {
        const float moduleSizeDiff = std::fabs(moduleSize - FEstimatedModuleSize);
        // With a stored size of 4, a new size of 8 still matches but 8.5 does not.
        return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FEstimatedModuleSize;
    }
    return false;
}

TFinderPattern TFinderPattern::mergedWith(float i, float j, float newModuleSize) const {
    const int32_t combinedCount = FCount + 1;
    const auto n = static_cast<float>(FCount);
    const auto n1 = static_cast<float>(combinedCount);
    const float combinedX = (n * x() + j) / n1;
    const float combinedY = (n * y() + i) / n1;
    // Weighted by earlier sightings: three at size 4 and a new 8 give 20 / 4 = 5.
    const float combinedModuleSize = (n * FEstimatedModuleSize + newModuleSize) / n1;
    return TFinderPattern(combinedX, combinedY, combinedModuleSize, combinedCount);
}

void TFinderPatternHelpers::orderBestPatterns(TFinderPatterns& patterns) {
    if (patterns.size() != 3) {
        throw std::invalid_argument("orderBestPatterns needs exactly three points.");
    }
    const std::array<size_t, 3> order =
        TResultPointHelpers::bestPatternOrder(patterns[0].point(), patterns[1].point(), patterns[2].point());
    // The braces copy all three before the assignment replaces the list.
    patterns = {patterns[order[0]], patterns[order[1]], patterns[order[2]]};
}

namespace {

// Returns its argument so the check runs inside the initializer, before element 0 is read.
const TFinderPatterns& checkedTriple(const TFinderPatterns& patternCenters) {
    if (patternCenters.size() != 3) {
        throw std::invalid_argument("Wrong arguments");
    }
    return patternCenters;
}

} // namespace

TFinderPatternInfo::TFinderPatternInfo(const TFinderPatterns& patternCenters)
    : FBottomLeft(checkedTriple(patternCenters)[0]), FTopLeft(patternCenters[1]),
      FTopRight(patternCenters[2]) {}

} // namespace pavonis::qrcode
