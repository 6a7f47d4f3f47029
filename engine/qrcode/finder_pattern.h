// TFinderPattern: a candidate centre of a QR finder pattern, and the ordered
// triple of centres a search returns (TFinderPatternInfo).
//
// A finder pattern is a result point (shared by std::shared_ptr) with a count
// of how many scan rows have confirmed it and an estimated module size in
// pixels, averaged over those sightings. Patterns never change: merging a new
// sighting gives a new pattern.
#pragma once

#include "engine/common/result_point.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis::qrcode {

class TFinderPattern final : public TResultPoint {
public:
    TFinderPattern(float posX, float posY, float estimatedModuleSize, int32_t count = 1)
        : TResultPoint(posX, posY), Fcount(count), FestimatedModuleSize(estimatedModuleSize) {}

    int32_t count() const { return Fcount; }
    void setCount(int32_t value) { Fcount = value; }
    float estimatedModuleSize() const { return FestimatedModuleSize; }

    // True when a sighting at row i, column j with the given module size is this
    // pattern: within one module size in both directions, and a module size
    // that differs by at most 1 pixel or by at most this pattern's own size.
    bool closeTo(float moduleSize, float i, float j) const;
    // A new pattern averaging this one (weighted by its count) with a sighting
    // at row i, column j; its count is one more.
    std::shared_ptr<TFinderPattern> mergedWith(float i, float j, float newModuleSize) const;

private:
    int32_t Fcount;
    float FestimatedModuleSize;
};

using TFinderPatterns = std::vector<std::shared_ptr<TFinderPattern>>;

class TFinderPatternHelpers {
public:
    static std::shared_ptr<TFinderPattern> CreateFinderPattern(float posX, float posY,
                                                               float estimatedModuleSize, int32_t count = 1) {
        return std::make_shared<TFinderPattern>(posX, posY, estimatedModuleSize, count);
    }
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

    const std::shared_ptr<TFinderPattern>& bottomLeft() const { return FbottomLeft; }
    const std::shared_ptr<TFinderPattern>& topLeft() const { return FtopLeft; }
    const std::shared_ptr<TFinderPattern>& topRight() const { return FtopRight; }

private:
    std::shared_ptr<TFinderPattern> FbottomLeft;
    std::shared_ptr<TFinderPattern> FtopLeft;
    std::shared_ptr<TFinderPattern> FtopRight;
};

} // namespace pavonis::qrcode
