// Triples of finder centres beyond the first, and grids sampled from the grey image.
#include "engine/qrcode/finder_triples.h"

#include "engine/common/grid_sampler.h"
#include "engine/qrcode/detector.h"
#include "engine/qrcode/qr_code_reader.h"
#include "engine/qrcode/version.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <tuple>
#include <utility>

namespace pavonis::qrcode {
namespace {

// Modules either side of a module that make its local mean: wide enough that
// the mean lies between the two shades (a finder pattern is mostly dark),
// narrow enough to follow uneven light.
constexpr int32_t MODULE_MEAN_RADIUS = 5;

// thresholdAtLocalMean(): blocks of 4 x 4 pixels, each pixel compared with
// the mean of the 5 x 5 blocks around its own (20 x 20 pixels: a finder
// pattern of three-pixel modules), less a margin of 3 grey levels so that flat
// ground (a quiet zone) with JPEG or sensor noise of a level or two stays
// light.
constexpr int32_t LOCAL_MEAN_BLOCK = 4;
constexpr int32_t LOCAL_MEAN_REACH = 2;
constexpr int32_t LOCAL_MEAN_MARGIN = 3;

// The dimension of version 7, the first to carry its version in the grid.
constexpr int32_t SELF_DESCRIBING_DIMENSION = 45;

float distanceOf(const TFinderPattern& a, const TFinderPattern& b) {
    return TResultPointHelpers::distance(a.point(), b.point());
}


// Grey at image point (x, y), bilinear between the four nearest pixel
// centres (pixel (i, j) has its centre at i + 0.5, j + 0.5); -1 outside the
// image (a NaN point included).
float greyAt(const TGreyView& grey, float x, float y) {
    const float px = x - 0.5f;
    const float py = y - 0.5f;
    if (!(px >= 0.0f && py >= 0.0f && px <= static_cast<float>(grey.width - 1) &&
          py <= static_cast<float>(grey.height - 1))) {
        return -1.0f;
    }
    const auto x0 = static_cast<int32_t>(px);
    const auto y0 = static_cast<int32_t>(py);
    const int32_t x1 = std::min(x0 + 1, grey.width - 1);
    const int32_t y1 = std::min(y0 + 1, grey.height - 1);
    const float fx = px - static_cast<float>(x0);
    const float fy = py - static_cast<float>(y0);
    const uint8_t* top = grey.Row(y0);
    const uint8_t* bottom = grey.Row(y1);
    const float upper = static_cast<float>(top[x0]) * (1 - fx) + static_cast<float>(top[x1]) * fx;
    const float lower = static_cast<float>(bottom[x0]) * (1 - fx) + static_cast<float>(bottom[x1]) * fx;
    return upper * (1 - fy) + lower * fy;
}

// The least-squares homography from grid points to image points (at least
// four, not all on one line): x' = (a x + b y + c) / (g x + h y + 1), y' =
// (d x + e y + f) / (g x + h y + 1), fitted on coordinates scaled to about
// one (grid by its dimension, image about the points' centre) so that the
// normal equations stay well conditioned. Nothing when they are singular.
std::optional<TPerspectiveTransform> fitHomography(const std::vector<std::array<double, 4>>& pairs, double dimension) {
    double centreX = 0;
    double centreY = 0;
    for (const auto& pair : pairs) {
        centreX += pair[2];
        centreY += pair[3];
    }
    centreX /= static_cast<double>(pairs.size());
    centreY /= static_cast<double>(pairs.size());
    double spread = 0;
    for (const auto& pair : pairs) {
        spread = std::max({spread, std::fabs(pair[2] - centreX), std::fabs(pair[3] - centreY)});
    }
    if (!(spread > 0)) {
        return std::nullopt;
    }
    std::array<std::array<double, 9>, 8> normal{}; // [A^T A | A^T b]
    const auto add = [&](const std::array<double, 8>& row, double value) {
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j < 8; ++j) {
                normal[i][j] += row[i] * row[j];
            }
            normal[i][8] += row[i] * value;
        }
    };
    for (const auto& pair : pairs) {
        const double x = pair[0] / dimension;
        const double y = pair[1] / dimension;
        const double u = (pair[2] - centreX) / spread;
        const double v = (pair[3] - centreY) / spread;
        add({x, y, 1, 0, 0, 0, -x * u, -y * u}, u);
        add({0, 0, 0, x, y, 1, -x * v, -y * v}, v);
    }
    // Gaussian elimination with partial pivoting.
    for (size_t column = 0; column < 8; ++column) {
        size_t pivot = column;
        for (size_t row = column + 1; row < 8; ++row) {
            if (std::fabs(normal[row][column]) > std::fabs(normal[pivot][column])) {
                pivot = row;
            }
        }
        if (std::fabs(normal[pivot][column]) < 1e-12) {
            return std::nullopt;
        }
        std::swap(normal[column], normal[pivot]);
        for (size_t row = 0; row < 8; ++row) {
            if (row != column) {
                const double factor = normal[row][column] / normal[column][column];
                for (size_t k = column; k < 9; ++k) {
                    normal[row][k] -= factor * normal[column][k];
                }
            }
        }
    }
    std::array<double, 8> h{};
    for (size_t i = 0; i < 8; ++i) {
        h[i] = normal[i][8] / normal[i][i];
    }
    // Back to grid and image pixels: u_image = spread * u + centre.
    const auto f = [](double value) { return static_cast<float>(value); };
    return TPerspectiveTransform(f((spread * h[0] + centreX * h[6]) / dimension),
                                 f((spread * h[1] + centreX * h[7]) / dimension), f(spread * h[2] + centreX),
                                 f((spread * h[3] + centreY * h[6]) / dimension),
                                 f((spread * h[4] + centreY * h[7]) / dimension), f(spread * h[5] + centreY),
                                 f(h[6] / dimension), f(h[7] / dimension), 1.0f);
}

} // namespace

std::vector<TFinderPatternInfo> rankFinderTriples(const TFinderPatterns& centres, size_t count) {
    std::vector<TRankedTriple> ranked;
    std::vector<TFinderPatternInfo> best;
    rankFinderTriples(centres, count, ranked, best);
    return best;
}

void rankFinderTriples(const TFinderPatterns& centres, size_t count, std::vector<TRankedTriple>& ranked,
                       std::vector<TFinderPatternInfo>& best) {
    ranked.clear();
    best.clear();
    const size_t n = centres.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            for (size_t k = j + 1; k < n; ++k) {
                // A finder pattern of two pixels a module or more lies across
                // several of the rows searched; a centre seen on one row only
                // is most often a chance run of clutter or noise.
                if (centres[i].Count() < 2 || centres[j].Count() < 2 || centres[k].Count() < 2) {
                    continue;
                }
                const float smallest = std::min({centres[i].estimatedModuleSize(), centres[j].estimatedModuleSize(),
                                                 centres[k].estimatedModuleSize()});
                const float largest = std::max({centres[i].estimatedModuleSize(), centres[j].estimatedModuleSize(),
                                                centres[k].estimatedModuleSize()});
                // A tilt of up to about 40 degrees.
                if (largest > 1.4f * smallest) {
                    continue;
                }
                const std::array<size_t, 3> order =
                    TResultPointHelpers::bestPatternOrder(centres[i].point(), centres[j].point(), centres[k].point());
                const std::array<size_t, 3> index{i, j, k};
                const TFinderPattern& bottomLeft = centres[index[order[0]]];
                const TFinderPattern& topLeft = centres[index[order[1]]];
                const TFinderPattern& topRight = centres[index[order[2]]];
                const float top = distanceOf(topLeft, topRight);
                const float left = distanceOf(topLeft, bottomLeft);
                const float module = (smallest + largest) / 2.0f;
                // Finder centres of versions 1 to 40 lie 14 to 170 modules apart.
                const float shortest = std::min(top, left);
                const float longest = std::max(top, left);
                if (shortest < 12.0f * module || longest > 180.0f * module || longest > 1.4f * shortest) {
                    continue;
                }
                const float cosine = ((topRight.x() - topLeft.x()) * (bottomLeft.x() - topLeft.x()) +
                                      (topRight.y() - topLeft.y()) * (bottomLeft.y() - topLeft.y())) /
                                     (top * left);
                if (std::fabs(cosine) > 0.35f) {
                    continue;
                }
                const float score = std::fabs(cosine) + std::log(longest / shortest) + std::log(largest / smallest);
                ranked.push_back({score, TFinderPatternInfo(bottomLeft, topLeft, topRight)});
            }
        }
    }
    const size_t kept = std::min(count, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end(),
                      [](const TRankedTriple& a, const TRankedTriple& b) { return a.score < b.score; });
    best.reserve(kept);
    for (size_t i = 0; i < kept; ++i) {
        best.push_back(ranked[i].info);
    }
}

void TFinderTripleReader::thresholdAtLocalMean(const TGreyView& grey, TBitMatrix& out) {
    const int32_t width = grey.width;
    const int32_t height = grey.height;
    if (out.Width() != width || out.Height() != height) {
        out = TBitMatrix(width, height);
    }
    // The pixel sum and count of every block.
    const int32_t blocksX = (width + LOCAL_MEAN_BLOCK - 1) / LOCAL_MEAN_BLOCK;
    const int32_t blocksY = (height + LOCAL_MEAN_BLOCK - 1) / LOCAL_MEAN_BLOCK;
    const auto blockCount = static_cast<size_t>(blocksX) * static_cast<size_t>(blocksY);
    FBlockSums.assign(blockCount, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* line = grey.Row(y);
        uint32_t* sums = FBlockSums.data() + static_cast<size_t>(y / LOCAL_MEAN_BLOCK) * static_cast<size_t>(blocksX);
        for (int32_t x = 0; x < width; ++x) {
            sums[x / LOCAL_MEAN_BLOCK] += line[x];
        }
    }
    // Each block's threshold: the mean of the blocks around it, less the
    // margin; the sums over the blocks' rows first, then down the columns.
    FRowSums.resize(blockCount);
    for (int32_t by = 0; by < blocksY; ++by) {
        const uint32_t* sums = FBlockSums.data() + static_cast<size_t>(by) * static_cast<size_t>(blocksX);
        uint32_t* rowSums = FRowSums.data() + static_cast<size_t>(by) * static_cast<size_t>(blocksX);
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            uint32_t sum = 0;
            for (int32_t x = std::max(0, bx - LOCAL_MEAN_REACH); x <= std::min(blocksX - 1, bx + LOCAL_MEAN_REACH); ++x) {
                sum += sums[x];
            }
            rowSums[bx] = sum;
        }
    }
    FBlockThresholds.resize(blockCount);
    const auto pixelsIn = [](int32_t first, int32_t last, int32_t size) {
        return std::min(size, (last + 1) * LOCAL_MEAN_BLOCK) - first * LOCAL_MEAN_BLOCK;
    };
    for (int32_t by = 0; by < blocksY; ++by) {
        const int32_t top = std::max(0, by - LOCAL_MEAN_REACH);
        const int32_t bottom = std::min(blocksY - 1, by + LOCAL_MEAN_REACH);
        const int32_t rows = pixelsIn(top, bottom, height);
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            uint32_t sum = 0;
            for (int32_t y = top; y <= bottom; ++y) {
                sum += FRowSums[static_cast<size_t>(y) * static_cast<size_t>(blocksX) + static_cast<size_t>(bx)];
            }
            const int32_t columns =
                pixelsIn(std::max(0, bx - LOCAL_MEAN_REACH), std::min(blocksX - 1, bx + LOCAL_MEAN_REACH), width);
            const auto mean = static_cast<int32_t>(sum / static_cast<uint32_t>(rows * columns));
            FBlockThresholds[static_cast<size_t>(by) * static_cast<size_t>(blocksX) + static_cast<size_t>(bx)] =
                static_cast<uint8_t>(std::max(0, mean - LOCAL_MEAN_MARGIN));
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* line = grey.Row(y);
        const uint8_t* thresholds =
            FBlockThresholds.data() + static_cast<size_t>(y / LOCAL_MEAN_BLOCK) * static_cast<size_t>(blocksX);
        const std::span<int32_t> words = out.RowWords(y);
        for (int32_t start = 0; start < width; start += 32) {
            const int32_t end = std::min(width, start + 32);
            uint32_t word = 0;
            for (int32_t x = start; x < end; ++x) {
                word |= static_cast<uint32_t>(line[x] < thresholds[x / LOCAL_MEAN_BLOCK]) << (x - start);
            }
            words[static_cast<size_t>(start >> 5)] = static_cast<int32_t>(word);
        }
    }
}

std::optional<TBitMatrix> TFinderTripleReader::sampleGrey(const TGreyView& grey, int32_t dimension,
                                                          const TPerspectiveTransform& transform) {
    TBitMatrix bits(1, 1);
    if (!sampleGrey(grey, dimension, transform, bits)) {
        return std::nullopt;
    }
    return bits;
}

bool TFinderTripleReader::sampleGrey(const TGreyView& grey, int32_t dimension,
                                     const TPerspectiveTransform& transform, TBitMatrix& bits) {
    const auto size = static_cast<size_t>(dimension);
    FPoints.resize(2 * size * size);
    for (int32_t y = 0; y < dimension; ++y) {
        for (int32_t x = 0; x < dimension; ++x) {
            const size_t at = 2 * (static_cast<size_t>(y) * size + static_cast<size_t>(x));
            FPoints[at] = static_cast<float>(x) + 0.5f;
            FPoints[at + 1] = static_cast<float>(y) + 0.5f;
        }
    }
    transform.transformPoints(FPoints);
    // Grey at each module centre.
    FValues.resize(size * size);
    for (size_t m = 0; m < size * size; ++m) {
        FValues[m] = greyAt(grey, FPoints[2 * m], FPoints[2 * m + 1]);
        if (FValues[m] < 0) {
            return false;
        }
    }
    // Sums over the grid's rectangles: FSums[(y * (size + 1) + x)] holds the
    // values of rows < y, columns < x.
    const size_t stride = size + 1;
    FSums.assign(stride * stride, 0.0);
    for (size_t y = 0; y < size; ++y) {
        double row = 0;
        for (size_t x = 0; x < size; ++x) {
            row += FValues[y * size + x];
            FSums[(y + 1) * stride + x + 1] = FSums[y * stride + x + 1] + row;
        }
    }
    bits.reset(dimension, dimension);
    for (int32_t y = 0; y < dimension; ++y) {
        const auto top = static_cast<size_t>(std::max(0, y - MODULE_MEAN_RADIUS));
        const auto bottom = static_cast<size_t>(std::min(dimension, y + MODULE_MEAN_RADIUS + 1));
        for (int32_t x = 0; x < dimension; ++x) {
            const auto left = static_cast<size_t>(std::max(0, x - MODULE_MEAN_RADIUS));
            const auto right = static_cast<size_t>(std::min(dimension, x + MODULE_MEAN_RADIUS + 1));
            const double sum = FSums[bottom * stride + right] - FSums[top * stride + right] -
                               FSums[bottom * stride + left] + FSums[top * stride + left];
            const double mean = sum / static_cast<double>((bottom - top) * (right - left));
            if (FValues[static_cast<size_t>(y) * size + static_cast<size_t>(x)] < mean) {
                bits.setBit(x, y);
            }
        }
    }
    return true;
}

std::optional<TPerspectiveTransform> TFinderTripleReader::fitTimingPatterns(const TGreyView& grey, int32_t dimension,
                                                                           const TFinderPatternInfo& finders) {
    // Row 6 runs from the top-left finder's bottom ring (dark up to module
    // 7) over the separator and the timing modules to the top-right finder's
    // bottom ring (dark from dimension - 7): dimension - 13 edges at 7, 8,
    // ..., dimension - 7; column 6 likewise between the top-left and the
    // bottom-left finder. Each is a straight line in the image, 3 modules
    // (of the finder at either end) from the line through the finder centres.
    constexpr float STEPS_PER_MODULE = 8;
    const TFinderPattern& topLeft = finders.topLeft();
    const auto unit = [](const TFinderPattern& from, const TFinderPattern& to) {
        const float length = TResultPointHelpers::distance(from.point(), to.point());
        return std::array<float, 2>{(to.x() - from.x()) / length, (to.y() - from.y()) / length};
    };
    std::vector<std::array<double, 4>>& pairs = FPairs; // kept for its storage
    pairs.clear();
    for (const bool row : {true, false}) {
        const TFinderPattern& far = row ? finders.topRight() : finders.bottomLeft();
        // Across the line: towards the other finder.
        const std::array<float, 2> across = unit(topLeft, row ? finders.bottomLeft() : finders.topRight());
        const float startX = topLeft.x() + 3 * topLeft.estimatedModuleSize() * across[0];
        const float startY = topLeft.y() + 3 * topLeft.estimatedModuleSize() * across[1];
        const float endX = far.x() + 3 * far.estimatedModuleSize() * across[0];
        const float endY = far.y() + 3 * far.estimatedModuleSize() * across[1];
        const float length = std::hypot(endX - startX, endY - startY);
        const float module = (topLeft.estimatedModuleSize() + far.estimatedModuleSize()) / 2;
        const auto samples = static_cast<size_t>(length / module * STEPS_PER_MODULE) + 1;
        if (samples < 2) {
            return std::nullopt;
        }
        FValues.resize(samples);
        float darkest = 255;
        float lightest = 0;
        for (size_t i = 0; i < samples; ++i) {
            const float share = static_cast<float>(i) / static_cast<float>(samples - 1);
            FValues[i] = greyAt(grey, startX + share * (endX - startX), startY + share * (endY - startY));
            if (FValues[i] < 0) {
                return std::nullopt;
            }
            darkest = std::min(darkest, FValues[i]);
            lightest = std::max(lightest, FValues[i]);
        }
        if (lightest - darkest < 8) {
            return std::nullopt;
        }
        // Edges where the profile crosses the middle level, each side
        // confirmed a fifth of the range away from it.
        const float middle = (darkest + lightest) / 2;
        const float hysteresis = (lightest - darkest) / 5;
        bool dark = true; // the finder's ring
        int32_t edge = 7;
        size_t lastBefore = 0; // the last sample on the old side of the middle
        for (size_t i = 0; i < samples; ++i) {
            const bool beyond = dark ? FValues[i] > middle : FValues[i] < middle;
            if (!beyond) {
                lastBefore = i;
                continue;
            }
            if (std::fabs(FValues[i] - middle) < hysteresis) {
                continue;
            }
            if (edge > dimension - 7) {
                return std::nullopt; // more edges than the pattern has
            }
            // The crossing between the last sample on the old side and the next one.
            const float a = FValues[lastBefore] - middle;
            const float b = FValues[lastBefore + 1] - middle;
            const float within = a == b ? 0.5f : a / (a - b);
            const float share = (static_cast<float>(lastBefore) + within) / static_cast<float>(samples - 1);
            const double x = startX + share * (endX - startX);
            const double y = startY + share * (endY - startY);
            const double gridAlong = edge;
            pairs.push_back(row ? std::array<double, 4>{gridAlong, 6.5, x, y}
                                : std::array<double, 4>{6.5, gridAlong, x, y});
            ++edge;
            dark = !dark;
            lastBefore = i;
        }
        if (edge != dimension - 6) {
            return std::nullopt;
        }
    }
    const auto far = static_cast<double>(dimension) - 3.5;
    for (const auto& [gridX, gridY, finder] :
         {std::tuple{3.5, 3.5, &finders.topLeft()}, std::tuple{far, 3.5, &finders.topRight()},
          std::tuple{3.5, far, &finders.bottomLeft()}}) {
        pairs.push_back({gridX, gridY, finder->x(), finder->y()});
    }
    return fitHomography(pairs, dimension);
}

std::unique_ptr<TReadResult> TFinderTripleReader::readAtLocalMean(const TGreyView& grey, const TQRDecoder& decoder) {
    if (grey.Empty()) {
        return nullptr;
    }
    thresholdAtLocalMean(grey, FLocalMean);
    return read(FLocalMean, grey, decoder);
}

std::unique_ptr<TReadResult> TFinderTripleReader::read(const TBitMatrix& image, const TGreyView& grey,
                                                       const TQRDecoder& decoder) {
    if (grey.width != image.Width() || grey.height != image.Height()) {
        return nullptr;
    }
    const TFinderPatterns& centres = FSearch.find(image);
    if (centres.size() < 3) {
        return nullptr;
    }
    const TDetector detector(image);
    rankFinderTriples(centres, MAX_TRIPLES, FRanked, FTriples);
    for (const TFinderPatternInfo& triple : FTriples) {
        const TResultPoint& topLeft = triple.topLeft().point();
        const TResultPoint& topRight = triple.topRight().point();
        const TResultPoint& bottomLeft = triple.bottomLeft().point();
        const float moduleSize = (triple.topLeft().estimatedModuleSize() + triple.topRight().estimatedModuleSize() +
                                  triple.bottomLeft().estimatedModuleSize()) /
                                 3.0f;
        const int32_t estimate = TDetector::dimensionFromPatterns(topLeft, topRight, bottomLeft, moduleSize);
        for (const int32_t dimension : {estimate, estimate - 4, estimate + 4}) {
            // From version 7 up the grid holds its version, which the decoder
            // checks, and a module size a few percent off moves the estimate
            // by a version; below, one version more or less is a size error
            // of a tenth, which the edge measurement does not make.
            if (TVersion::getProvisionalVersionForDimension(dimension) == nullptr ||
                (dimension != estimate && estimate < SELF_DESCRIBING_DIMENSION)) {
                continue;
            }
            const std::optional<TAlignmentPattern> alignment = detector.findAlignment(triple, dimension, moduleSize, FAlignmentCandidates);
            const TPerspectiveTransform transform = TDetector::gridTransform(
                topLeft, topRight, bottomLeft, alignment ? &alignment->point() : nullptr, dimension);
            if (auto result = readGrid(image, grey, decoder, dimension, transform, triple,
                                       alignment ? &alignment->point() : nullptr)) {
                return result;
            }
            // The parallelogram corner misses a symbol seen at a slant, and
            // a pattern found near where the alignment pattern belongs may
            // be another one: refit the grid to its timing patterns.
            if (const auto fitted = fitTimingPatterns(grey, dimension, triple)) {
                if (auto result = readGrid(image, grey, decoder, dimension, *fitted, triple, nullptr)) {
                    return result;
                }
            }
        }
    }
    return nullptr;
}

std::unique_ptr<TReadResult> TFinderTripleReader::readGrid(const TBitMatrix& image, const TGreyView& grey,
                                                           const TQRDecoder& decoder, int32_t dimension,
                                                           const TPerspectiveTransform& transform,
                                                           const TFinderPatternInfo& triple,
                                                           const TResultPoint* alignment) {
    for (const bool fromGrey : {true, false}) {
        const bool sampled = fromGrey ? sampleGrey(grey, dimension, transform, FGrid)
                                      : DefaultGridSampler::sampleModuleGrid(image, dimension, dimension,
                                                                             transform, FGrid, FSamplerRow);
        if (!sampled) {
            continue;
        }
        std::unique_ptr<TDecoderResult> decoded = decoder.decode(FGrid, nullptr);
        if (!decoded || !decoded->withinCorrectionMargin()) {
            continue;
        }
        TResultPoints points{triple.bottomLeft().point(), triple.topLeft().point(), triple.topRight().point()};
        if (alignment != nullptr) {
            points.push_back(*alignment);
        }
        return TQRCodeReader::resultFrom(*decoded, std::move(points));
    }
    return nullptr;
}

} // namespace pavonis::qrcode
