// Dot-printed symbols: groups of dots of one size, their pitch and direction,
// and the crop around each with the dots grown into touching modules.
#include "engine/datamatrix/dot_joiner.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace pavonis::datamatrix {

namespace {

// Dot sizes are grouped in windows two steps of this ratio wide, each window
// starting one step after the last: a symbol's dots (which vary a little)
// fall wholly into one window.
constexpr float SIZE_STEP = 1.4f;
// The clustering grid's cell side, in dot sizes of the window's largest dot:
// the timing pattern's dots, two pitches apart, lie in touching cells.
constexpr float CELL_SIDE_IN_DOTS = 3.0f;

// Fills the rows of `matrix` word by word: pixel x of row y is set when
// isSet(x, y).
template <typename TIsSet>
void fillRows(TBitMatrix& matrix, const TIsSet& isSet) {
    const int32_t width = matrix.Width();
    for (int32_t y = 0; y < matrix.Height(); ++y) {
        const std::span<int32_t> words = matrix.RowWords(y);
        for (size_t w = 0; w < words.size(); ++w) {
            const int32_t x0 = static_cast<int32_t>(w) * 32;
            const int32_t x1 = std::min(width, x0 + 32);
            uint32_t word = 0;
            for (int32_t x = x0; x < x1; ++x) {
                word |= (isSet(x, y) ? 1u : 0u) << (x - x0);
            }
            words[w] = std::bit_cast<int32_t>(word);
        }
    }
}

float median(std::vector<float>& values) {
    const auto middle = values.begin() + static_cast<ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

bool TDotJoiner::join(const TBitMatrix& image, std::span<const uint8_t> grey, bool lightDots,
                      std::span<const TFrameBox> dots, const std::function<bool(const TDotPatch&)>& visit) {
    if (static_cast<int32_t>(dots.size()) < MIN_CLUSTER_DOTS) {
        return false;
    }
    FVisited.clear();
    int64_t budget = MAX_PATCH_PIXELS;
    int32_t patches = 0;
    for (float minSize = static_cast<float>(TFrameLocator::MIN_DOT_SIDE);
         minSize <= static_cast<float>(TFrameLocator::MAX_DOT_SIDE); minSize *= SIZE_STEP) {
        const float maxSize = minSize * SIZE_STEP * SIZE_STEP;
        clusterDots(dots, minSize, maxSize, image.Width(), image.Height());
        for (const TCluster& cluster : FClusters) {
            if (cluster.Count < MIN_CLUSTER_DOTS) {
                continue;
            }
            // A group met in the window before (its dots a little smaller) is
            // not examined again.
            if (static_cast<int64_t>(cluster.Right - cluster.Left + 1) * (cluster.Bottom - cluster.Top + 1) >
                budget) {
                continue; // the crop would be larger still
            }
            const bool seen =
                std::any_of(FVisited.begin(), FVisited.end(), [&](const std::array<int32_t, 4>& box) {
                    return cluster.Left >= box[0] && cluster.Top >= box[1] && cluster.Right <= box[2] &&
                           cluster.Bottom <= box[3];
                });
            if (seen) {
                continue;
            }
            float pitch = 0;
            float angle = 0;
            float dotSize = 0;
            if (!measure(cluster, pitch, angle, dotSize)) {
                continue;
            }
            // A wide margin: the frame's binary image may have merged the
            // group's outer dots (often the whole L) with the ground.
            const int32_t margin = static_cast<int32_t>(std::ceil(3 * pitch)) +
                                   std::max(cluster.Right - cluster.Left, cluster.Bottom - cluster.Top) / 4;
            const int32_t left = std::max(0, cluster.Left - margin);
            const int32_t top = std::max(0, cluster.Top - margin);
            const int32_t right = std::min(image.Width() - 1, cluster.Right + margin);
            const int32_t bottom = std::min(image.Height() - 1, cluster.Bottom + margin);
            const int32_t width = right - left + 1;
            const int32_t height = bottom - top + 1;
            const int64_t cost = static_cast<int64_t>(width) * height;
            if (cost > budget) {
                continue;
            }
            budget -= cost;
            FVisited.push_back({left, top, right, bottom});
            const auto [ink, ground] = greyLevels(grey, image.Width(), cluster, left, top, width, height);
            for (const float level : THRESHOLD_LEVELS) {
                makePatch(image, grey, lightDots, ink, ground, level, left, top, width, height);
                findPatchDots(dotSize);
                joinPatch(pitch, angle);
                if (visit(TDotPatch{FJoined, FOriginal, left, top, pitch, angle})) {
                    return true;
                }
            }
            if (++patches == MAX_PATCHES) {
                return false;
            }
        }
    }
    return false;
}

// Groups the dots whose size lies in [minSize, maxSize): dots in touching
// cells of a grid a few dot sizes wide belong to one group.
void TDotJoiner::clusterDots(std::span<const TFrameBox> dots, float minSize, float maxSize, int32_t width,
                             int32_t height) {
    FClusters.clear();
    FDots.clear();
    const float cell = CELL_SIDE_IN_DOTS * maxSize;
    FColumns = static_cast<int32_t>(static_cast<float>(width) / cell) + 1;
    FRows = static_cast<int32_t>(static_cast<float>(height) / cell) + 1;
    const int32_t columns = FColumns;
    const int32_t rows = FRows;
    for (const TFrameBox& box : dots) {
        const float size = static_cast<float>(std::max(box.Right - box.Left, box.Bottom - box.Top) + 1);
        if (size < minSize || size >= maxSize) {
            continue;
        }
        const float x = static_cast<float>(box.Left + box.Right + 1) / 2;
        const float y = static_cast<float>(box.Top + box.Bottom + 1) / 2;
        const int32_t column = std::min(columns - 1, static_cast<int32_t>(x / cell));
        const int32_t row = std::min(rows - 1, static_cast<int32_t>(y / cell));
        FDots.push_back({x, y, size, row * columns + column});
    }
    if (static_cast<int32_t>(FDots.size()) < MIN_CLUSTER_DOTS) {
        return;
    }
    // The dots sorted by cell (counting sort).
    const auto cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    FCellStart.assign(cells + 1, 0);
    for (const TDot& dot : FDots) {
        ++FCellStart[static_cast<size_t>(dot.Cell) + 1];
    }
    for (size_t c = 0; c < cells; ++c) {
        FCellStart[c + 1] += FCellStart[c];
    }
    FByCell.resize(FDots.size());
    FCellLabel.assign(cells, 0);
    for (size_t i = 0; i < FDots.size(); ++i) {
        const auto c = static_cast<size_t>(FDots[i].Cell);
        FByCell[static_cast<size_t>(FCellStart[c] + FCellLabel[c]++)] = static_cast<int32_t>(i);
    }
    // Groups: the occupied cells joined with their eight neighbours.
    std::fill(FCellLabel.begin(), FCellLabel.end(), -1);
    FMembers.clear();
    for (size_t start = 0; start < cells; ++start) {
        if (FCellLabel[start] >= 0 || FCellStart[start] == FCellStart[start + 1]) {
            continue;
        }
        const auto label = static_cast<int32_t>(FClusters.size());
        TCluster cluster{static_cast<int32_t>(FMembers.size()), 0, width, height, -1, -1};
        FCellLabel[start] = label;
        FStack.assign(1, static_cast<int32_t>(start));
        while (!FStack.empty()) {
            const int32_t c = FStack.back();
            FStack.pop_back();
            for (int32_t k = FCellStart[static_cast<size_t>(c)]; k < FCellStart[static_cast<size_t>(c) + 1];
                 ++k) {
                const int32_t i = FByCell[static_cast<size_t>(k)];
                const TDot& dot = FDots[static_cast<size_t>(i)];
                FMembers.push_back(i);
                const float half = dot.Size / 2;
                cluster.Left = std::min(cluster.Left, static_cast<int32_t>(std::floor(dot.X - half)));
                cluster.Top = std::min(cluster.Top, static_cast<int32_t>(std::floor(dot.Y - half)));
                cluster.Right = std::max(cluster.Right, static_cast<int32_t>(std::ceil(dot.X + half)));
                cluster.Bottom = std::max(cluster.Bottom, static_cast<int32_t>(std::ceil(dot.Y + half)));
            }
            const int32_t column = c % columns;
            const int32_t row = c / columns;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t x = column + dx;
                    const int32_t y = row + dy;
                    if (x < 0 || y < 0 || x >= columns || y >= rows) {
                        continue;
                    }
                    const auto n = static_cast<size_t>(y * columns + x);
                    if (FCellLabel[n] < 0 && FCellStart[n] != FCellStart[n + 1]) {
                        FCellLabel[n] = label;
                        FStack.push_back(static_cast<int32_t>(n));
                    }
                }
            }
        }
        cluster.Count = static_cast<int32_t>(FMembers.size()) - cluster.First;
        FClusters.push_back(cluster);
    }
    // Largest groups first.
    std::sort(FClusters.begin(), FClusters.end(),
              [](const TCluster& a, const TCluster& b) { return a.Count > b.Count; });
}

// The group's pitch (median distance from a dot to its nearest dot), the
// grid's direction (the mean of the steps to nearest dots one pitch away, in
// quarter turns) and the median dot size. False when too few dots have a
// neighbour one pitch away: scattered specks, not a grid.
bool TDotJoiner::measure(const TCluster& cluster, float& pitch, float& angle, float& dotSize) {
    FNearest.clear();
    FSteps.clear();
    FSizes.clear();
    const std::span<const int32_t> members(FMembers.data() + cluster.First,
                                           static_cast<size_t>(cluster.Count));
    // Each member's nearest dot lies in its own cell or one of the eight
    // around it (a cell is wider than the pitch), all of the same group.
    for (const int32_t i : members) {
        const TDot& dot = FDots[static_cast<size_t>(i)];
        const int32_t column = dot.Cell % FColumns;
        const int32_t row = dot.Cell / FColumns;
        float best = 1e30f;
        std::array<float, 2> step{0, 0};
        for (int32_t y = std::max(0, row - 1); y <= std::min(FRows - 1, row + 1); ++y) {
            for (int32_t x = std::max(0, column - 1); x <= std::min(FColumns - 1, column + 1); ++x) {
                const auto c = static_cast<size_t>(y * FColumns + x);
                for (int32_t k = FCellStart[c]; k < FCellStart[c + 1]; ++k) {
                    const int32_t j = FByCell[static_cast<size_t>(k)];
                    if (j == i) {
                        continue;
                    }
                    const TDot& other = FDots[static_cast<size_t>(j)];
                    const float dx = other.X - dot.X;
                    const float dy = other.Y - dot.Y;
                    const float d2 = dx * dx + dy * dy;
                    if (d2 < best) {
                        best = d2;
                        step = {dx, dy};
                    }
                }
            }
        }
        FNearest.push_back(std::sqrt(best));
        FSteps.push_back(step);
        FSizes.push_back(dot.Size);
    }
    dotSize = median(FSizes);
    FSizes.assign(FNearest.begin(), FNearest.end());
    pitch = median(FSizes);
    if (pitch < dotSize) {
        return false; // dots that overlap are no dot grid
    }
    float sumCos = 0;
    float sumSin = 0;
    int32_t regular = 0;
    for (size_t k = 0; k < FSteps.size(); ++k) {
        if (FNearest[k] < 0.8f * pitch || FNearest[k] > 1.25f * pitch) {
            continue;
        }
        ++regular;
        const float direction = std::atan2(FSteps[k][1], FSteps[k][0]);
        sumCos += std::cos(4 * direction);
        sumSin += std::sin(4 * direction);
    }
    if (static_cast<float>(regular) < MIN_REGULAR_SHARE * static_cast<float>(cluster.Count)) {
        return false;
    }
    angle = std::atan2(sumSin, sumCos) / 4;
    return true;
}

// The ink's grey: the median at the dots' centres; the ground's: the crop's
// median (the dots cover well under half of it), over every other pixel of
// every other row.
std::array<int32_t, 2> TDotJoiner::greyLevels(std::span<const uint8_t> grey, int32_t imageWidth,
                                              const TCluster& cluster, int32_t left, int32_t top,
                                              int32_t width, int32_t height) const {
    const auto at = [&](int32_t x, int32_t y) {
        return static_cast<int32_t>(
            grey[static_cast<size_t>(y) * static_cast<size_t>(imageWidth) + static_cast<size_t>(x)]);
    };
    std::array<int32_t, 256> histogram{};
    for (int32_t k = 0; k < cluster.Count; ++k) {
        const TDot& dot = FDots[static_cast<size_t>(FMembers[static_cast<size_t>(cluster.First + k)])];
        ++histogram[static_cast<size_t>(at(static_cast<int32_t>(dot.X), static_cast<int32_t>(dot.Y)))];
    }
    const auto medianOf = [&](int64_t count) {
        int32_t value = 0;
        for (int64_t seen = histogram[0]; value < 255 && 2 * seen <= count;
             seen += histogram[static_cast<size_t>(++value)]) {
        }
        return value;
    };
    const int32_t ink = medianOf(cluster.Count);
    histogram.fill(0);
    int64_t count = 0;
    for (int32_t y = top; y < top + height; y += 2) {
        for (int32_t x = left; x < left + width; x += 2) {
            ++histogram[static_cast<size_t>(at(x, y))];
            ++count;
        }
    }
    return {ink, medianOf(count)};
}

void TDotJoiner::makePatch(const TBitMatrix& image, std::span<const uint8_t> grey, bool lightDots,
                           int32_t ink, int32_t ground, float level, int32_t left, int32_t top, int32_t width,
                           int32_t height) {
    FOriginal.reset(width, height); // clear, in the storage it has
    if ((lightDots ? ink - ground : ground - ink) < MIN_PATCH_CONTRAST) {
        // Too flat to threshold: the frame's binary image as it is.
        fillRows(FOriginal, [&](int32_t x, int32_t y) { return image.getBit(left + x, top + y); });
        return;
    }
    // `level` of the way from the ink's grey to the ground's.
    const int32_t threshold =
        ink + static_cast<int32_t>(std::lround(level * static_cast<float>(ground - ink)));
    fillRows(FOriginal, [&](int32_t x, int32_t y) {
        const int32_t value = grey[static_cast<size_t>(top + y) * static_cast<size_t>(image.Width()) +
                                   static_cast<size_t>(left + x)];
        return lightDots ? value > threshold : value < threshold;
    });
}

// The centres of the crop's dots of about one size: the median size of those
// up to twice the group's (the crop's own threshold makes dots smaller or
// larger than the frame's binary image did).
void TDotJoiner::findPatchDots(float dotSize) {
    FPatchLocator.findDots(FOriginal);
    FSizes.clear();
    for (const TFrameBox& box : FPatchLocator.dotRegions()) {
        const auto size = static_cast<float>(std::max(box.Right - box.Left, box.Bottom - box.Top) + 1);
        if (size <= 2 * dotSize) {
            FSizes.push_back(size);
        }
    }
    FPatchDots.clear();
    if (FSizes.empty()) {
        return;
    }
    const float typical = median(FSizes);
    for (const TFrameBox& box : FPatchLocator.dotRegions()) {
        const auto size = static_cast<float>(std::max(box.Right - box.Left, box.Bottom - box.Top) + 1);
        if (size >= 0.6f * typical && size <= 1.6f * typical) {
            FPatchDots.push_back({static_cast<float>(box.Left + box.Right + 1) / 2,
                                  static_cast<float>(box.Top + box.Bottom + 1) / 2});
        }
    }
}

// A square of the module's side, turned to the grid's direction, drawn over
// each dot's centre: the dots become the touching square modules of a printed
// symbol. Only the dots are drawn: other dark pixels of the crop (the ground
// around a light-on-dark symbol where the binarizer saw it dark, a printed
// frame, text) would join the symbol to its surroundings.
void TDotJoiner::joinPatch(float pitch, float angle) {
    const int32_t width = FOriginal.Width();
    const int32_t height = FOriginal.Height();
    const float module = pitch + 1; // a pixel more: neighbours overlap
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    FWork.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const float half = module / 2;
    const float reach = half * (std::fabs(cosine) + std::fabs(sine));
    for (const auto& [cx, cy] : FPatchDots) {
        const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(cx - reach)));
        const int32_t x1 = std::min(width - 1, static_cast<int32_t>(std::ceil(cx + reach)));
        const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(cy - reach)));
        const int32_t y1 = std::min(height - 1, static_cast<int32_t>(std::ceil(cy + reach)));
        for (int32_t y = y0; y <= y1; ++y) {
            const float dy = static_cast<float>(y) + 0.5f - cy;
            for (int32_t x = x0; x <= x1; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx;
                if (std::fabs(dx * cosine + dy * sine) <= half &&
                    std::fabs(dy * cosine - dx * sine) <= half) {
                    FWork[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1;
                }
            }
        }
    }
    FJoined.reset(width, height);
    fillRows(FJoined, [&](int32_t x, int32_t y) {
        return FWork[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    });
}

} // namespace pavonis::datamatrix
