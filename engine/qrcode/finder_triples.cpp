// Triples of finder centres beyond the first, and grids sampled from the grey image.
#include "engine/qrcode/finder_triples.h"

#include "engine/common/grid_sampler.h"
#include "engine/common/result_metadata.h"
#include "engine/qrcode/detector.h"
#include "engine/qrcode/version.h"

#include <algorithm>
#include <cmath>
#include <span>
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
// The dimension of version 7, the first to carry its version in the grid.
constexpr int32_t SELF_DESCRIBING_DIMENSION = 45;
constexpr int32_t LOCAL_MEAN_REACH = 2;
constexpr int32_t LOCAL_MEAN_MARGIN = 3;

struct TRanked {
    float score;
    TFinderPatternInfo info;
};

float distanceOf(const TFinderPattern& a, const TFinderPattern& b) {
    return TResultPointHelpers::distance(a.point(), b.point());
}

std::unique_ptr<TReadResult> resultOf(TDecoderResult& decoded, TResultPoints points) {
    if (decoded.Mirrored) {
        TQRCodeDecoderMetaData(true).applyMirroredCorrection(points);
    }
    auto result =
        std::make_unique<TReadResult>(decoded.Text, decoded.RawBytes, std::move(points), TBarcodeFormat::QR_CODE);
    result->putDecoderMetadata(decoded);
    if (decoded.StructuredAppend()) {
        result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE, decoded.StructuredAppendSequenceNumber);
        result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_PARITY, decoded.StructuredAppendParity);
    }
    return result;
}

} // namespace

std::vector<TFinderPatternInfo> rankFinderTriples(const TFinderPatterns& centres, size_t count) {
    std::vector<TRanked> ranked;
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
                      [](const TRanked& a, const TRanked& b) { return a.score < b.score; });
    std::vector<TFinderPatternInfo> best;
    best.reserve(kept);
    for (size_t i = 0; i < kept; ++i) {
        best.push_back(ranked[i].info);
    }
    return best;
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
    // Grey at each module centre, bilinear between the four nearest pixel
    // centres (pixel (i, j) has its centre at i + 0.5, j + 0.5).
    FValues.resize(size * size);
    for (size_t m = 0; m < size * size; ++m) {
        const float px = FPoints[2 * m] - 0.5f;
        const float py = FPoints[2 * m + 1] - 0.5f;
        if (!(px >= 0.0f && py >= 0.0f && px <= static_cast<float>(grey.width - 1) &&
              py <= static_cast<float>(grey.height - 1))) {
            return std::nullopt;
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
        FValues[m] = upper * (1 - fy) + lower * fy;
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
    TBitMatrix bits(dimension, dimension);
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
    return bits;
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
    for (const TFinderPatternInfo& triple : rankFinderTriples(centres, MAX_TRIPLES)) {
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
            const std::optional<TAlignmentPattern> alignment = detector.findAlignment(triple, dimension, moduleSize);
            const TPerspectiveTransform transform = TDetector::gridTransform(
                topLeft, topRight, bottomLeft, alignment ? &alignment->point() : nullptr, dimension);
            for (const bool fromGrey : {true, false}) {
                std::optional<TBitMatrix> bits =
                    fromGrey ? sampleGrey(grey, dimension, transform)
                             : DefaultGridSampler::sampleModuleGrid(image, dimension, dimension, transform);
                if (!bits) {
                    continue;
                }
                std::unique_ptr<TDecoderResult> decoded = decoder.decode(*bits, nullptr);
                if (!decoded || !decoded->withinCorrectionMargin()) {
                    continue;
                }
                TResultPoints points{bottomLeft, topLeft, topRight};
                if (alignment) {
                    points.push_back(alignment->point());
                }
                return resultOf(*decoded, std::move(points));
            }
        }
    }
    return nullptr;
}

} // namespace pavonis::qrcode
