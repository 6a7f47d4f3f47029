// Alignment pattern search in a region: middle-out row scan, 1:1:1 ratio
// test and vertical cross check.
#include "engine/qrcode/alignment_pattern_finder.h"

#include "engine/common/math_utils.h"

#include <cmath>
#include <cstdlib>

namespace pavonis::qrcode {

// Searches a region for an alignment pattern by measuring light-dark-light runs along rows. find
// fills three run counts and passes fitting ones to examineCandidate, which has checkVertical
// measure the same spot along its column and then compares the centre with possibleCenters. That
// list carries sightings from row to row, and a match in it ends the search. In the names, i is a
// row and j a column. This constructor points both references at the finder's own members, which
// is why those are declared first.
TAlignmentPatternFinder::TAlignmentPatternFinder(const TBitMatrix& image_, int32_t startX_, int32_t startY_,
                                                 int32_t width_, int32_t height_, float moduleSize_,
                                                 TResultPointCallback resultPointCallback_)
    : image(image_), possibleCenters(FOwnedCenters), startX(startX_), startY(startY_), width(width_),
      height(height_), moduleSize(moduleSize_), FOwnedCallback(std::move(resultPointCallback_)),
      resultPointCallback(FOwnedCallback) {
    possibleCenters.reserve(5);
}

TAlignmentPatternFinder::TAlignmentPatternFinder(const TBitMatrix& image_, int32_t startX_, int32_t startY_,
                                                 int32_t width_, int32_t height_, float moduleSize_,
                                                 const TResultPointCallback& resultPointCallback_,
                                                 std::vector<TAlignmentPattern>& centerStorage)
    : image(image_), possibleCenters(centerStorage), startX(startX_), startY(startY_), width(width_),
      height(height_), moduleSize(moduleSize_), resultPointCallback(resultPointCallback_) {
    // Centres left from an earlier region could otherwise confirm a false match here.
    possibleCenters.clear();
}

std::optional<TAlignmentPattern> TAlignmentPatternFinder::find() {
    const int32_t maxJ = startX + width;
    const int32_t middleI = startY + static_cast<int32_t>(MathUtils::shiftRight(height, 1));
    TStateCount stateCount{};
    // A zero or negative height skips the loop, and the empty centre list then gives nullopt.
    for (int32_t iGen = 0; iGen < height; ++iGen) {
        // Rows from the middle outwards: middle, middle - 1, middle + 1, middle - 2, ...
        const int32_t offset = (iGen + 1) / 2;
        // With startY 8 and height 5 the middle is 10 and the rows are 10, 9, 11, 8, 12, so the
        // region is covered exactly once.
        const int32_t i = middleI + ((iGen & 1) == 0 ? offset : -offset);
        stateCount.fill(0);
        int32_t j = startX;
        // Start at the first dark pixel: the pattern's outer light ring before
        // it is not counted.
        while (j < maxJ && !image.getBit(j, i)) {
            ++j;
        }
        // State 0 is the light run before, 1 the dark run, 2 the light run after. The row's first
        // dark run has a zero count before it, which fails the ratio test for a positive module
        // size.
        int32_t currentState = 0;
        while (j < maxJ) {
            if (image.getBit(j, i)) {
                if (currentState == 1) {
                    ++stateCount[1];
                } else if (currentState == 2) {
                    // A dark pixel after light-dark-light: a candidate ends here.
                    if (hasAlignmentRatio(stateCount)) {
                        if (auto confirmed = examineCandidate(stateCount, i, j)) {
                            return confirmed;
                        }
                    }
                    // The light run just ended may open the next candidate, so it moves to the
                    // front and this dark pixel starts the new middle: 3, 3, 4 becomes 4, 1, 0.
                    stateCount = {stateCount[2], 1, 0};
                    currentState = 1;
                } else {
                    currentState = 1;
                    ++stateCount[1];
                }
            } else {
                if (currentState == 1) {
                    ++currentState;
                }
                ++stateCount[static_cast<size_t>(currentState)];
            }
            ++j;
        }
        // The last light run may touch the region's right edge with no dark pixel to close it, so
        // the row end closes it.
        if (hasAlignmentRatio(stateCount)) {
            if (auto confirmed = examineCandidate(stateCount, i, maxJ)) {
                return confirmed;
            }
        }
    }
    // Nothing confirmed twice: settle for a centre seen once.
    if (!possibleCenters.empty()) {
        return possibleCenters.front();
    }
    return std::nullopt;
}

bool TAlignmentPatternFinder::hasAlignmentRatio(const TStateCount& counts) const {
    const float maxVariance = moduleSize / 2.0f;
    for (const int32_t count : counts) {
        // The bound is strict: for module size 4, runs of 3 to 5 pass while 2 and 6 fail. The
        // negated form also rejects a NaN module size.
        if (!(std::fabs(moduleSize - static_cast<float>(count)) < maxVariance)) {
            return false;
        }
    }
    return true;
}

// end is the first position past the last light run. Counts 4, 4, 4 ending at 112 put the dark run
// at 104 to 107 and the centre at 106.
float TAlignmentPatternFinder::centerAtEnd(const TStateCount& counts, int32_t end) {
    return static_cast<float>(end - counts[2]) - static_cast<float>(counts[1]) / 2.0f;
}

std::optional<float> TAlignmentPatternFinder::checkVertical(int32_t i0, int32_t j0, int32_t limit,
                                                            int32_t rowTotal) {
    // The whole image height, not just the region: the pattern may reach past it.
    const int32_t maxI = image.Height();
    // A separate array from the row's counts, which the caller still needs after this check.
    TStateCount& counts = crossCheckStateCount;
    counts.fill(0);

    int32_t i = i0;
    while (i >= 0 && image.getBit(j0, i) && counts[1] <= limit) {
        ++counts[1];
        --i;
    }
    // Reaching the image top inside the dark run leaves no light run above it; a light run that
    // itself touches the edge is still accepted.
    if (i < 0 || counts[1] > limit) {
        return std::nullopt;
    }
    while (i >= 0 && !image.getBit(j0, i) && counts[0] <= limit) {
        ++counts[0];
        --i;
    }
    if (counts[0] > limit) {
        return std::nullopt;
    }

    // Row i0 was already counted on the way up, so the downward walk starts one below.
    i = i0 + 1;
    while (i < maxI && image.getBit(j0, i) && counts[1] <= limit) {
        ++counts[1];
        ++i;
    }
    if (i == maxI || counts[1] > limit) {
        return std::nullopt;
    }
    while (i < maxI && !image.getBit(j0, i) && counts[2] <= limit) {
        ++counts[2];
        ++i;
    }
    if (counts[2] > limit) {
        return std::nullopt;
    }

    const int32_t total = counts[0] + counts[1] + counts[2];
    // Rejects a height that differs from the row's total by 40 percent or more, in whole numbers:
    // for a total of 12, a difference of 4 passes and 5 fails.
    if (5 * std::abs(total - rowTotal) >= 2 * rowTotal) {
        return std::nullopt;
    }
    if (!hasAlignmentRatio(counts)) {
        return std::nullopt;
    }
    // i now stands one past the lower light run, as centerAtEnd requires.
    return centerAtEnd(counts, i);
}

std::optional<TAlignmentPattern> TAlignmentPatternFinder::examineCandidate(const TStateCount& counts,
                                                                           int32_t i, int32_t j) {
    const int32_t stateCountTotal = counts[0] + counts[1] + counts[2];
    const float centerJ = centerAtEnd(counts, j);
    const std::optional<float> centerI =
        checkVertical(i, static_cast<int32_t>(std::floor(centerJ)), 2 * counts[1], stateCountTotal);
    if (!centerI) {
        return std::nullopt;
    }
    // The three runs are one module each, so a total of 12 gives a module size of 4.
    const float estimatedModuleSize = static_cast<float>(stateCountTotal) / 3.0f;
    for (const auto& center : possibleCenters) {
        // Seen before: confirmed.
        if (center.closeTo(estimatedModuleSize, *centerI, centerJ)) {
            return center.mergedWith(*centerI, centerJ, estimatedModuleSize);
        }
    }
    // The constructor takes x before y, so the column comes first here, while closeTo and
    // mergedWith take the row first.
    possibleCenters.emplace_back(centerJ, *centerI, estimatedModuleSize);
    if (resultPointCallback) {
        resultPointCallback(possibleCenters.back().point());
    }
    // A first sighting returns the same nullopt as a failed check, so find keeps scanning in both
    // cases.
    return std::nullopt;
}

} // namespace pavonis::qrcode
