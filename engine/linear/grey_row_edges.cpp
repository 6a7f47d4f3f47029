// TGreyRowEdges: extremes with hysteresis, half-level edges, sub-pixel bit row.
#include "engine/linear/grey_row_edges.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pavonis {

namespace {

// A line whose smoothed profile spans fewer grey levels holds no symbol.
constexpr int32_t MIN_LINE_CONTRAST = 16;
// Two neighbouring extremes differ by at least this part of the line's
// contrast, and by at least MIN_EXTREME_STEP grey levels.
constexpr int32_t EXTREME_STEP_DIVISOR = 8;
constexpr int32_t MIN_EXTREME_STEP = 6;

} // namespace

bool TGreyRowEdges::readRow(const uint8_t* grey, int32_t width, int32_t height, int32_t y, int32_t band,
                            TBitArray& bits) {
    const auto count = static_cast<size_t>(width);
    FBand.assign(count, 0);
    const int32_t first = std::max(0, y - band / 2);
    const int32_t last = std::min(height - 1, y - band / 2 + band - 1);
    for (int32_t row = first; row <= last; ++row) {
        const uint8_t* pixels = grey + static_cast<size_t>(row) * count;
        for (size_t x = 0; x < count; ++x) {
            FBand[x] += pixels[x];
        }
    }
    return readProfile(FBand, std::max(1, last - first + 1), bits);
}

bool TGreyRowEdges::readProfile(std::span<const int32_t> profile, int32_t unit, TBitArray& bits) {
    const auto n = static_cast<int32_t>(profile.size());
    if (bits.Size() != n * SUBPIXELS) {
        throw std::invalid_argument("Bit row must be SUBPIXELS times as wide as the profile.");
    }
    bits.clear();
    FEdges.clear();
    FExtremes.clear();
    if (n < 3) {
        return false;
    }

    FProfile.assign(profile.begin(), profile.end());
    const auto [low, high] = std::minmax_element(FProfile.begin(), FProfile.end());
    const int32_t contrast = *high - *low;
    if (contrast < MIN_LINE_CONTRAST * unit) {
        return false;
    }
    const int32_t step = std::max(contrast / EXTREME_STEP_DIVISOR, MIN_EXTREME_STEP * unit);

    // Alternating extremes: a candidate extreme is confirmed once the profile
    // has moved `step` back from it.
    const auto at = [this](int32_t i) { return FProfile[static_cast<size_t>(i)]; };
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t direction = 0; // +1: looking for a maximum, -1: for a minimum
    int32_t candidate = 0;
    for (int32_t i = 1; i < n; ++i) {
        const int32_t v = at(i);
        if (direction == 0) {
            if (v < at(lowest)) {
                lowest = i;
            }
            if (v > at(highest)) {
                highest = i;
            }
            if (at(highest) - at(lowest) >= step) {
                // The earlier of the two is the first extreme.
                FExtremes.push_back(std::min(lowest, highest));
                direction = lowest < highest ? +1 : -1;
                candidate = std::max(lowest, highest);
            }
        } else if (direction > 0) {
            if (v > at(candidate)) {
                candidate = i;
            } else if (at(candidate) - v >= step) {
                FExtremes.push_back(candidate);
                direction = -1;
                candidate = i;
            }
        } else {
            if (v < at(candidate)) {
                candidate = i;
            } else if (v - at(candidate) >= step) {
                FExtremes.push_back(candidate);
                direction = +1;
                candidate = i;
            }
        }
    }
    if (direction == 0) {
        return false;
    }
    FExtremes.push_back(candidate);

    // One edge between each pair of neighbouring extremes, where the profile
    // crosses their halfway level (compared doubled, to stay in integers).
    for (size_t k = 0; k + 1 < FExtremes.size(); ++k) {
        const int32_t a = FExtremes[k];
        const int32_t b = FExtremes[k + 1];
        const int32_t level = at(a) + at(b);
        const bool falling = at(a) > at(b);
        int32_t t = a + 1;
        while (t < b && (falling ? 2 * at(t) > level : 2 * at(t) < level)) {
            ++t;
        }
        const float before = static_cast<float>(2 * at(t - 1) - level);
        const float after = static_cast<float>(2 * at(t) - level);
        const float fraction = before == after ? 0.5f : before / (before - after);
        FEdges.push_back(static_cast<float>(t - 1) + fraction);
    }
    FFirstEdgeStartsDark = at(FExtremes[0]) > at(FExtremes[1]);

    // Dark from each light-to-dark edge to the next edge (or the row's end);
    // before a first dark-to-light edge, dark from the row's start. Profile
    // index i is the centre of pixel i, so edge e lies at bit (e + 0.5) * SUBPIXELS.
    const auto toBit = [n](float edge) {
        const auto bit = static_cast<int32_t>(std::lround((edge + 0.5f) * static_cast<float>(SUBPIXELS)));
        return std::clamp(bit, 0, n * SUBPIXELS);
    };
    size_t k = 0;
    if (!FFirstEdgeStartsDark) {
        bits.setRange(0, toBit(FEdges[0]));
        k = 1;
    }
    for (; k < FEdges.size(); k += 2) {
        const int32_t start = toBit(FEdges[k]);
        const int32_t end = k + 1 < FEdges.size() ? toBit(FEdges[k + 1]) : n * SUBPIXELS;
        if (end > start) {
            bits.setRange(start, end);
        }
    }
    return true;
}

} // namespace pavonis
