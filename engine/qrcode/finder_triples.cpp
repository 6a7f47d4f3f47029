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

// Grey levels below the local mean a pixel must be to count as dark: flat
// ground (a quiet zone) with JPEG or sensor noise of a level or two stays
// light.
constexpr uint32_t LOCAL_MEAN_MARGIN = 3;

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

void TFinderTripleReader::thresholdAtLocalMean(const TGreyView& grey, int32_t radius, TBitMatrix& out) {
    const int32_t width = grey.width;
    const int32_t height = grey.height;
    if (out.Width() != width || out.Height() != height) {
        out = TBitMatrix(width, height);
    }
    // Column sums over the window's rows, moved down one row at a time.
    FColumnSums.assign(static_cast<size_t>(width), 0);
    const auto addRow = [&](int32_t y, int32_t sign) {
        const uint8_t* line = grey.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            FColumnSums[static_cast<size_t>(x)] += static_cast<uint32_t>(sign * line[x]);
        }
    };
    for (int32_t y = 0; y < std::min(radius, height); ++y) {
        addRow(y, 1);
    }
    for (int32_t y = 0; y < height; ++y) {
        if (y + radius < height) {
            addRow(y + radius, 1);
        }
        if (y - radius - 1 >= 0) {
            addRow(y - radius - 1, -1);
        }
        const auto rows = static_cast<uint32_t>(std::min(height, y + radius + 1) - std::max(0, y - radius));
        const uint8_t* line = grey.Row(y);
        const std::span<int32_t> words = out.RowWords(y);
        std::fill(words.begin(), words.end(), 0);
        // The window's sum along the row: columns x - radius ... x + radius.
        uint32_t sum = 0;
        for (int32_t x = 0; x < std::min(radius, width); ++x) {
            sum += FColumnSums[static_cast<size_t>(x)];
        }
        uint32_t word = 0;
        for (int32_t x = 0; x < width; ++x) {
            if (x + radius < width) {
                sum += FColumnSums[static_cast<size_t>(x + radius)];
            }
            if (x - radius - 1 >= 0) {
                sum -= FColumnSums[static_cast<size_t>(x - radius - 1)];
            }
            const auto columns = static_cast<uint32_t>(std::min(width, x + radius + 1) - std::max(0, x - radius));
            if ((static_cast<uint32_t>(line[x]) + LOCAL_MEAN_MARGIN) * rows * columns < sum) {
                word |= 1u << (x & 31);
            }
            if ((x & 31) == 31 || x == width - 1) {
                words[static_cast<size_t>(x >> 5)] = static_cast<int32_t>(word);
                word = 0;
            }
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
    thresholdAtLocalMean(grey, LOCAL_MEAN_RADIUS, FLocalMean);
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
            if (TVersion::getProvisionalVersionForDimension(dimension) == nullptr) {
                continue;
            }
            const std::optional<TAlignmentPattern> alignment = detector.findAlignment(triple, dimension, moduleSize);
            const TPerspectiveTransform transform = TDetector::gridTransform(
                topLeft, topRight, bottomLeft, alignment ? &alignment->point() : nullptr, dimension);
            for (const bool fromGrey : {false, true}) {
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
