// Finder pattern centres measured on same-kind edge distances.
#include "engine/qrcode/edge_finder_search.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace pavonis::qrcode {

std::optional<float> TEdgeFinderSearch::edgeRatioModuleSize(const std::array<int32_t, 5>& runs) {
    for (const int32_t run : runs) {
        if (run <= 0) {
            return std::nullopt;
        }
    }
    // Spread or blur never makes the centre narrower than a ring.
    if (runs[2] <= std::max({runs[0], runs[1], runs[3], runs[4]})) {
        return std::nullopt;
    }
    const int32_t outerToCentre = runs[0] + runs[1]; // 2 modules
    const int32_t ringToCentreEnd = runs[1] + runs[2]; // 4 modules
    const int32_t centreToRingEnd = runs[2] + runs[3]; // 4 modules
    const int32_t ringToOuterEnd = runs[3] + runs[4]; // 2 modules
    const int32_t total = outerToCentre + ringToCentreEnd + centreToRingEnd + ringToOuterEnd; // 12 modules
    if (total < 12) {
        return std::nullopt;
    }
    // Each edge may lie up to about half a module from where it belongs (more
    // than that and the pattern reads as another one), so a distance between
    // two edges may miss by up to a module.
    const float module = static_cast<float>(total) / 12.0f;
    const auto near = [module](int32_t distance, float modules, float slack) {
        return std::fabs(static_cast<float>(distance) - modules * module) < slack * module;
    };
    if (!near(outerToCentre, 2, 0.75f) || !near(ringToOuterEnd, 2, 0.75f) || !near(ringToCentreEnd, 4, 1.0f) ||
        !near(centreToRingEnd, 4, 1.0f)) {
        return std::nullopt;
    }
    return module;
}

std::optional<TEdgeFinderSearch::TCrossing> TEdgeFinderSearch::crossing(const TBitMatrix& image, int32_t x,
                                                                        int32_t y, int32_t dx, int32_t dy,
                                                                        int32_t limit) const {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const auto inside = [&](int32_t k) {
        const int32_t px = x + k * dx;
        const int32_t py = y + k * dy;
        return px >= 0 && py >= 0 && px < width && py < height;
    };
    const auto dark = [&](int32_t k) { return image.getBit(x + k * dx, y + k * dy); };
    if (!inside(0) || !dark(0)) {
        return std::nullopt;
    }
    std::array<int32_t, 5> runs{};
    const int32_t centreLimit = 2 * limit;
    // Backwards: the centre's first part, the light ring, the outer ring.
    int32_t k = 0;
    int32_t back = 0;
    while (inside(k) && dark(k) && back <= centreLimit) {
        ++back;
        --k;
    }
    if (!inside(k) || back > centreLimit) {
        return std::nullopt;
    }
    while (inside(k) && !dark(k) && runs[1] <= limit) {
        ++runs[1];
        --k;
    }
    if (!inside(k) || runs[1] > limit) {
        return std::nullopt;
    }
    while (inside(k) && dark(k) && runs[0] <= limit) {
        ++runs[0];
        --k;
    }
    if (runs[0] > limit) {
        return std::nullopt;
    }
    // Forwards: the rest of the centre, the light ring, the outer ring.
    k = 1;
    int32_t forward = 0;
    while (inside(k) && dark(k) && forward <= centreLimit) {
        ++forward;
        ++k;
    }
    if (!inside(k) || forward > centreLimit) {
        return std::nullopt;
    }
    while (inside(k) && !dark(k) && runs[3] <= limit) {
        ++runs[3];
        ++k;
    }
    if (!inside(k) || runs[3] > limit) {
        return std::nullopt;
    }
    while (inside(k) && dark(k) && runs[4] <= limit) {
        ++runs[4];
        ++k;
    }
    if (runs[4] > limit) {
        return std::nullopt;
    }
    runs[2] = back + forward;
    const std::optional<float> module = edgeRatioModuleSize(runs);
    if (!module) {
        return std::nullopt;
    }
    // The centre run starts at step 1 - back (pixel k spans k ... k + 1).
    return TCrossing{*module, static_cast<float>(1 - back) + static_cast<float>(runs[2]) / 2.0f};
}

void TEdgeFinderSearch::examine(const TBitMatrix& image, const std::array<int32_t, 5>& runs, int32_t end,
                                int32_t y) {
    const std::optional<float> rowModule = edgeRatioModuleSize(runs);
    if (!rowModule || FCrossChecks >= MAX_CROSS_CHECKS || FCentres.size() >= MAX_CENTRES) {
        return;
    }
    ++FCrossChecks;
    // A ring may be up to half as wide again as the row's centre across
    // (a tilted symbol), the centre twice that.
    const int32_t limit = runs[2] + runs[2] / 2 + 1;
    const float rowCentre = static_cast<float>(end - runs[4] - runs[3]) - static_cast<float>(runs[2]) / 2.0f;
    const auto column = static_cast<int32_t>(std::floor(rowCentre));
    const std::optional<TCrossing> vertical = crossing(image, column, y, 0, 1, limit);
    if (!vertical) {
        return;
    }
    const float centreY = static_cast<float>(y) + vertical->centre;
    const auto row = static_cast<int32_t>(std::floor(centreY));
    const std::optional<TCrossing> horizontal = crossing(image, column, row, 1, 0, limit);
    if (!horizontal) {
        return;
    }
    const float centreX = static_cast<float>(column) + horizontal->centre;
    const std::optional<TCrossing> diagonal =
        crossing(image, static_cast<int32_t>(std::floor(centreX)), row, 1, 1, limit);
    if (!diagonal) {
        return;
    }
    // Across, along and diagonally the module sizes of one square pattern
    // agree within what a turn or a tilt makes of them.
    const auto agree = [](float a, float b, float factor) { return a <= factor * b && b <= factor * a; };
    if (!agree(horizontal->moduleSize, *rowModule, 1.3f) || !agree(vertical->moduleSize, horizontal->moduleSize, 1.5f) ||
        !agree(diagonal->moduleSize, horizontal->moduleSize, 2.0f)) {
        return;
    }
    const float moduleSize = (horizontal->moduleSize + vertical->moduleSize) / 2.0f;
    for (TFinderPattern& centre : FCentres) {
        if (centre.closeTo(moduleSize, centreY, centreX)) {
            centre = centre.mergedWith(centreY, centreX, moduleSize);
            return;
        }
    }
    FCentres.emplace_back(centreX, centreY, moduleSize);
}

const TFinderPatterns& TEdgeFinderSearch::find(const TBitMatrix& image) {
    FCentres.clear();
    FCrossChecks = 0;
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    // The last five runs of the row, oldest first; the newest is the one
    // being counted.
    std::array<int32_t, 5> runs{};
    for (int32_t y = 1; y < height && FCrossChecks < MAX_CROSS_CHECKS && FCentres.size() < MAX_CENTRES; y += 2) {
        const std::span<const int32_t> words = image.RowWords(y);
        runs.fill(0);
        int32_t completed = 0; // runs finished in this row
        bool current = (words[0] & 1) != 0;
        int32_t length = 0;
        for (int32_t x = 0; x <= width; ++x) {
            const bool darkHere =
                x < width && ((static_cast<uint32_t>(words[static_cast<size_t>(x >> 5)]) >> (x & 31)) & 1u) != 0;
            if (x < width && darkHere == current) {
                ++length;
                continue;
            }
            // A run ends at x.
            runs = {runs[1], runs[2], runs[3], runs[4], length};
            ++completed;
            if (current && completed >= 5) {
                examine(image, runs, x, y);
            }
            current = darkHere;
            length = 1;
        }
    }
    return FCentres;
}

} // namespace pavonis::qrcode
