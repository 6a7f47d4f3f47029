// Finder pattern search: row scan, ratio test, cross checks, merging and the
// choice of the best three centres.
#include "engine/qrcode/finder_pattern_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <span>

namespace pavonis::qrcode {
namespace {

// Sorting puts the centre whose module size is furthest from the average first.
struct TFurthestFromAverageComparator {
    float average;
    int32_t Compare(const TFinderPattern& left, const TFinderPattern& right) const {
        const float dL = std::fabs(left.estimatedModuleSize() - average);
        const float dR = std::fabs(right.estimatedModuleSize() - average);
        return dL > dR ? -1 : (dL == dR ? 0 : 1);
    }
};

// Sorting puts the most often confirmed centres first, and among equally
// confirmed ones those closest to the average module size.
struct TCenterComparator {
    float average;
    int32_t Compare(const TFinderPattern& left, const TFinderPattern& right) const {
        if (right.Count() != left.Count()) {
            return right.Count() - left.Count();
        }
        const float dL = std::fabs(left.estimatedModuleSize() - average);
        const float dR = std::fabs(right.estimatedModuleSize() - average);
        return dL > dR ? 1 : (dL == dR ? 0 : -1);
    }
};

template <class Comparator>
void sortWith(TFinderPatterns& list, const Comparator& comparator) {
    std::sort(list.begin(), list.end(),
              [&](const auto& left, const auto& right) { return comparator.Compare(left, right) < 0; });
}

int32_t floorToInt(float value) {
    return static_cast<int32_t>(std::floor(value));
}

// The first column at or after `from` whose pixel is not `dark`, or `width`.
int32_t runEnd(std::span<const int32_t> rowWords, int32_t from, int32_t width, bool dark) {
    int32_t x = from;
    while (x < width) {
        const auto word = static_cast<uint32_t>(rowWords[static_cast<size_t>(x >> 5)]);
        const uint32_t other = (dark ? ~word : word) >> (x & 31);
        if (other != 0) {
            return std::min(width, x + std::countr_zero(other));
        }
        x = (x | 31) + 1;
    }
    return width;
}

} // namespace

TFinderPatternFinder::TFinderPatternFinder(const TBitMatrix& image, TResultPointCallback resultPointCallback)
    : FImage(image), FResultPointCallback(std::move(resultPointCallback)) {}

std::optional<TFinderPatternInfo> TFinderPatternFinder::find(const TDecodeHints* hints) {
    const bool tryHarder = TDecodeHints::contains(hints, TDecodeHintType::TRY_HARDER);
    const int32_t maxI = FImage.Height();
    const int32_t maxJ = FImage.Width();
    // A 97-module symbol filling 3/4 of the image height has modules of
    // 3 * height / (4 * 97) pixels: stepping that many rows still crosses its
    // 3-module finder centres three times. Never fewer than 3 rows.
    int32_t iSkip = (3 * maxI) / (4 * 97);
    if (iSkip < 3 || tryHarder) {
        iSkip = 3;
    }

    bool done = false;
    TStateCount stateCount{};
    for (int32_t i = iSkip - 1; i < maxI && !done && !FCentersFull; i += iSkip) {
        stateCount.fill(0);
        int32_t currentState = 0;
        // The row's words are read directly: one bit test per pixel, no call
        // and no bounds check (i and j stay inside the matrix here).
        const std::span<const int32_t> rowWords = FImage.RowWords(i);
        for (int32_t j = 0; j < maxJ && !FCentersFull; ++j) {
            const bool dark = ((static_cast<uint32_t>(rowWords[static_cast<size_t>(j >> 5)]) >> (j & 31)) & 1u) != 0;
            if (dark) {
                // A dark pixel ends a light run.
                if ((currentState & 1) == 1) {
                    ++currentState;
                }
                ++stateCount[static_cast<size_t>(currentState)];
            } else if ((currentState & 1) == 0) {
                // A light pixel after a dark run.
                if (currentState == 4) {
                    if (hasFinderRatio(stateCount) && examineCandidate(stateCount, i, j)) {
                        iSkip = 2;
                        if (FHasSkipped) {
                            done = confirmedCentersAgree();
                        } else {
                            const int32_t rowSkip = estimateRowSkip();
                            if (rowSkip > stateCount[2]) {
                                // Jump towards the third pattern, abandoning this row.
                                i += rowSkip - stateCount[2] - iSkip;
                                j = maxJ - 1;
                            }
                        }
                        stateCount.fill(0);
                        currentState = 0;
                    } else {
                        // Keep the last dark-light-dark as the start of the next candidate.
                        stateCount = {stateCount[2], stateCount[3], stateCount[4], 1, 0};
                        currentState = 3;
                    }
                } else {
                    ++currentState;
                    ++stateCount[static_cast<size_t>(currentState)];
                }
            } else {
                ++stateCount[static_cast<size_t>(currentState)];
            }
            // While a dark run is counted in an even state, or a light run in
            // an odd one, every further pixel of the run only adds to that
            // count: add the rest of the run at once.
            if (j < maxJ - 1 && dark == ((currentState & 1) == 0)) {
                const int32_t end = runEnd(rowWords, j + 1, maxJ, dark);
                stateCount[static_cast<size_t>(currentState)] += end - (j + 1);
                j = end - 1;
            }
        }
        if (hasFinderRatio(stateCount) && examineCandidate(stateCount, i, maxJ)) {
            iSkip = stateCount[0];
            if (FHasSkipped) {
                done = confirmedCentersAgree();
            }
        }
    }

    if (!pickBestPatterns()) {
        return std::nullopt;
    }
    // The same order TFinderPatternHelpers::orderBestPatterns gives, without a list of three.
    const TFinderPatterns& best = FPossibleCenters;
    const std::array<size_t, 3> order =
        TResultPointHelpers::bestPatternOrder(best[0].point(), best[1].point(), best[2].point());
    return TFinderPatternInfo(best[order[0]], best[order[1]], best[order[2]]);
}

bool TFinderPatternFinder::hasFinderRatio(const TStateCount& counts) {
    int32_t totalModuleSize = 0;
    for (const int32_t count : counts) {
        if (count == 0) {
            return false;
        }
        totalModuleSize += count;
    }
    if (totalModuleSize < 7) {
        return false;
    }
    // Fixed point with 8 fractional bits; each run may differ from its ideal
    // width by less than half a module.
    const int32_t moduleSize = (totalModuleSize << 8) / 7;
    const int32_t maxVariance = moduleSize / 2;
    return std::abs(moduleSize - (counts[0] << 8)) < maxVariance &&
           std::abs(moduleSize - (counts[1] << 8)) < maxVariance &&
           std::abs(3 * moduleSize - (counts[2] << 8)) < 3 * maxVariance &&
           std::abs(moduleSize - (counts[3] << 8)) < maxVariance &&
           std::abs(moduleSize - (counts[4] << 8)) < maxVariance;
}

float TFinderPatternFinder::centerAtEnd(const TStateCount& counts, int32_t end) {
    return static_cast<float>(end - counts[4] - counts[3]) - static_cast<float>(counts[2]) / 2.0f;
}

std::optional<float> TFinderPatternFinder::checkVertical(int32_t i0, int32_t j0, int32_t limit,
                                                         int32_t rowTotal) {
    const int32_t maxI = FImage.Height();
    TStateCount& counts = FCrossCheckStateCount;
    counts.fill(0);

    // Upwards: centre, light ring, outer dark ring. Up to limit pixels per ring.
    int32_t i = i0;
    while (i >= 0 && FImage.getBit(j0, i)) {
        ++counts[2];
        --i;
    }
    if (i < 0) {
        return std::nullopt;
    }
    while (i >= 0 && !FImage.getBit(j0, i) && counts[1] <= limit) {
        ++counts[1];
        --i;
    }
    if (i < 0 || counts[1] > limit) {
        return std::nullopt;
    }
    while (i >= 0 && FImage.getBit(j0, i) && counts[0] <= limit) {
        ++counts[0];
        --i;
    }
    if (counts[0] > limit) {
        return std::nullopt;
    }

    // Downwards: fewer than limit pixels per ring.
    i = i0 + 1;
    while (i < maxI && FImage.getBit(j0, i)) {
        ++counts[2];
        ++i;
    }
    if (i == maxI) {
        return std::nullopt;
    }
    while (i < maxI && !FImage.getBit(j0, i) && counts[3] < limit) {
        ++counts[3];
        ++i;
    }
    if (i == maxI || counts[3] >= limit) {
        return std::nullopt;
    }
    while (i < maxI && FImage.getBit(j0, i) && counts[4] < limit) {
        ++counts[4];
        ++i;
    }
    if (counts[4] >= limit) {
        return std::nullopt;
    }

    // The vertical extent may differ from the row's by less than 40 %.
    const int32_t total = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
    if (5 * std::abs(total - rowTotal) >= 2 * rowTotal) {
        return std::nullopt;
    }
    if (!hasFinderRatio(counts)) {
        return std::nullopt;
    }
    return centerAtEnd(counts, i);
}

std::optional<float> TFinderPatternFinder::checkHorizontal(int32_t j0, int32_t i0, int32_t limit,
                                                           int32_t rowTotal) {
    const int32_t maxJ = FImage.Width();
    TStateCount& counts = FCrossCheckStateCount;
    counts.fill(0);

    int32_t j = j0;
    while (j >= 0 && FImage.getBit(j, i0)) {
        ++counts[2];
        --j;
    }
    if (j < 0) {
        return std::nullopt;
    }
    while (j >= 0 && !FImage.getBit(j, i0) && counts[1] <= limit) {
        ++counts[1];
        --j;
    }
    if (j < 0 || counts[1] > limit) {
        return std::nullopt;
    }
    while (j >= 0 && FImage.getBit(j, i0) && counts[0] <= limit) {
        ++counts[0];
        --j;
    }
    if (counts[0] > limit) {
        return std::nullopt;
    }

    j = j0 + 1;
    while (j < maxJ && FImage.getBit(j, i0)) {
        ++counts[2];
        ++j;
    }
    if (j == maxJ) {
        return std::nullopt;
    }
    while (j < maxJ && !FImage.getBit(j, i0) && counts[3] < limit) {
        ++counts[3];
        ++j;
    }
    if (j == maxJ || counts[3] >= limit) {
        return std::nullopt;
    }
    while (j < maxJ && FImage.getBit(j, i0) && counts[4] < limit) {
        ++counts[4];
        ++j;
    }
    if (counts[4] >= limit) {
        return std::nullopt;
    }

    // The horizontal extent is the row's own: it may differ by less than 20 %.
    const int32_t total = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
    if (5 * std::abs(total - rowTotal) >= rowTotal) {
        return std::nullopt;
    }
    if (!hasFinderRatio(counts)) {
        return std::nullopt;
    }
    return centerAtEnd(counts, j);
}

bool TFinderPatternFinder::checkDiagonal(int32_t i0, int32_t j0, int32_t limit, int32_t rowTotal) {
    const int32_t maxI = FImage.Height();
    const int32_t maxJ = FImage.Width();
    TStateCount& counts = FCrossCheckStateCount;
    counts.fill(0);

    // Up and to the left from the centre.
    int32_t k = 0;
    while (i0 >= k && j0 >= k && FImage.getBit(j0 - k, i0 - k)) {
        ++counts[2];
        ++k;
    }
    if (i0 < k || j0 < k) {
        return false;
    }
    while (i0 >= k && j0 >= k && !FImage.getBit(j0 - k, i0 - k) && counts[1] <= limit) {
        ++counts[1];
        ++k;
    }
    if (i0 < k || j0 < k || counts[1] > limit) {
        return false;
    }
    while (i0 >= k && j0 >= k && FImage.getBit(j0 - k, i0 - k) && counts[0] <= limit) {
        ++counts[0];
        ++k;
    }
    if (counts[0] > limit) {
        return false;
    }

    // Down and to the right.
    k = 1;
    while (i0 + k < maxI && j0 + k < maxJ && FImage.getBit(j0 + k, i0 + k)) {
        ++counts[2];
        ++k;
    }
    if (i0 + k >= maxI || j0 + k >= maxJ) {
        return false;
    }
    while (i0 + k < maxI && j0 + k < maxJ && !FImage.getBit(j0 + k, i0 + k) && counts[3] < limit) {
        ++counts[3];
        ++k;
    }
    if (i0 + k >= maxI || j0 + k >= maxJ || counts[3] >= limit) {
        return false;
    }
    while (i0 + k < maxI && j0 + k < maxJ && FImage.getBit(j0 + k, i0 + k) && counts[4] < limit) {
        ++counts[4];
        ++k;
    }
    if (counts[4] >= limit) {
        return false;
    }

    const int32_t total = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
    return std::abs(total - rowTotal) < 2 * rowTotal && hasFinderRatio(counts);
}

bool TFinderPatternFinder::examineCandidate(const TStateCount& counts, int32_t i, int32_t j) {
    const int32_t stateCountTotal = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
    float centerJ = centerAtEnd(counts, j);
    const std::optional<float> centerI = checkVertical(i, floorToInt(centerJ), counts[2], stateCountTotal);
    if (!centerI) {
        return false;
    }
    // Re-centre horizontally on the row through the vertical centre.
    const std::optional<float> horizontal =
        checkHorizontal(floorToInt(centerJ), floorToInt(*centerI), counts[2], stateCountTotal);
    if (!horizontal) {
        return false;
    }
    centerJ = *horizontal;
    if (!checkDiagonal(floorToInt(*centerI), floorToInt(centerJ), counts[2], stateCountTotal)) {
        return false;
    }

    const float estimatedModuleSize = static_cast<float>(stateCountTotal) / 7.0f;
    for (auto& center : FPossibleCenters) {
        if (center.closeTo(estimatedModuleSize, *centerI, centerJ)) {
            center = center.mergedWith(*centerI, centerJ, estimatedModuleSize);
            return true;
        }
    }
    FPossibleCenters.emplace_back(centerJ, *centerI, estimatedModuleSize);
    FCentersFull = FPossibleCenters.size() >= MAX_POSSIBLE_CENTERS;
    if (FResultPointCallback) {
        FResultPointCallback(FPossibleCenters.back().point());
    }
    return true;
}

int32_t TFinderPatternFinder::estimateRowSkip() {
    if (FPossibleCenters.size() <= 1) {
        return 0;
    }
    const TFinderPattern* firstConfirmedCenter = nullptr;
    for (const auto& center : FPossibleCenters) {
        if (center.Count() >= 2) {
            if (firstConfirmedCenter == nullptr) {
                firstConfirmedCenter = &center;
            } else {
                // Two confirmed centres lie on one side of the symbol. The third
                // one is at least half the difference of their |dx| and |dy|
                // further down (the worst case being a top-left found last), so
                // the rows in between cannot hold a new pattern.
                FHasSkipped = true;
                const float difference = std::fabs(firstConfirmedCenter->x() - center.x()) -
                                         std::fabs(firstConfirmedCenter->y() - center.y());
                return floorToInt(difference) / 2;
            }
        }
    }
    return 0;
}

bool TFinderPatternFinder::confirmedCentersAgree() const {
    int32_t confirmedCount = 0;
    float totalModuleSize = 0.0f;
    for (const auto& pattern : FPossibleCenters) {
        if (pattern.Count() >= 2) {
            ++confirmedCount;
            totalModuleSize += pattern.estimatedModuleSize();
        }
    }
    if (confirmedCount < 3) {
        return false;
    }
    // Within 5 % of the total module size in summed deviation from the average.
    const float average = totalModuleSize / static_cast<float>(FPossibleCenters.size());
    float totalDeviation = 0.0f;
    for (const auto& pattern : FPossibleCenters) {
        totalDeviation += std::fabs(pattern.estimatedModuleSize() - average);
    }
    return totalDeviation <= 0.05f * totalModuleSize;
}

bool TFinderPatternFinder::pickBestPatterns() {
    if (FPossibleCenters.size() < 3) {
        return false;
    }
    if (FPossibleCenters.size() > 3) {
        // Drop centres whose module size is far from the mean, but keep three.
        double totalModuleSize = 0.0;
        double square = 0.0;
        for (const auto& center : FPossibleCenters) {
            const double size = center.estimatedModuleSize();
            totalModuleSize += size;
            square += size * size;
        }
        const double count = static_cast<double>(FPossibleCenters.size());
        const double average = totalModuleSize / count;
        const double stdDev = std::sqrt(square / count - average * average);
        sortWith(FPossibleCenters, TFurthestFromAverageComparator{static_cast<float>(average)});
        const double limit = std::max(0.2 * average, stdDev);
        for (size_t i = 0; i < FPossibleCenters.size() && FPossibleCenters.size() > 3;) {
            if (std::fabs(FPossibleCenters[i].estimatedModuleSize() - average) > limit) {
                FPossibleCenters.erase(FPossibleCenters.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    if (FPossibleCenters.size() > 3) {
        float totalModuleSize = 0.0f;
        for (const auto& center : FPossibleCenters) {
            totalModuleSize += center.estimatedModuleSize();
        }
        const float average = totalModuleSize / static_cast<float>(FPossibleCenters.size());
        sortWith(FPossibleCenters, TCenterComparator{average});
    }
    return true;
}

} // namespace pavonis::qrcode
