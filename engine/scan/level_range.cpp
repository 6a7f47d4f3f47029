/*
 * Trims at most one percent of the pixels from each end of a histogram and returns the levels
 * where trimming stops.
 */
#include "engine/scan/level_range.h"

#include <cstddef>

namespace pavonis {

TLevelRange percentLevelRange(const std::array<int64_t, 256>& histogram, int64_t total) {
    // Rounds down, so below 100 pixels only empty levels are skipped.
    const int64_t cut = total / 100;
    TLevelRange range;
    for (int64_t seen = 0; range.low < 255 && seen + histogram[static_cast<std::size_t>(range.low)] <= cut; ++range.low) {
        seen += histogram[static_cast<std::size_t>(range.low)];
    }
    // Independent of the first loop: an all-zero histogram ends with low 255 and high 0.
    for (int64_t seen = 0; range.high > 0 && seen + histogram[static_cast<std::size_t>(range.high)] <= cut;
         --range.high) {
        seen += histogram[static_cast<std::size_t>(range.high)];
    }
    return range;
}

} // namespace pavonis
