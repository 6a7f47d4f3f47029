// The bottom-right reference search for QR Codes without a usable alignment pattern.
#include "engine/qrcode/corner_search.h"

#include "engine/common/grid_sampler.h"
#include "engine/common/perspective_transform.h"
#include "engine/qrcode/detector.h"
#include "engine/qrcode/finder_pattern_finder.h"
#include "engine/qrcode/qr_code_reader.h"
#include "engine/qrcode/version.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace pavonis::qrcode {

namespace {

// The reference point's offsets in half modules around the parallelogram
// corner, nearest first (in rows of equal distance, i then j ascending).
const std::vector<std::pair<int32_t, int32_t>>& cornerOffsets() {
    // Built on the first call and shared by later searches; with CORNER_SEARCH_STEPS = 4 it holds
    // 9 * 9 - 1 = 80 offsets.
    static const std::vector<std::pair<int32_t, int32_t>> offsets = [] {
        std::vector<std::pair<int32_t, int32_t>> list;
        for (int32_t i = -CORNER_SEARCH_STEPS; i <= CORNER_SEARCH_STEPS; ++i) {
            for (int32_t j = -CORNER_SEARCH_STEPS; j <= CORNER_SEARCH_STEPS; ++j) {
                // The zero offset is the parallelogram corner itself, which the detector already
                // takes when it has no alignment pattern.
                if (i != 0 || j != 0) {
                    list.emplace_back(i, j);
                }
            }
        }
        // The order decides the answer, since the first accepted grid wins: (-1,0), (0,-1), (0,1),
        // (1,0) lead and the four offsets with both steps at 4 come last. The stable sort keeps i,
        // then j, ascending among equals.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first) + std::abs(a.second) < std::abs(b.first) + std::abs(b.second);
        });
        return list;
    }();
    return offsets;
}

} // namespace

std::unique_ptr<TReadResult> readWithCornerSearch(const TBitMatrix& image, const TQRDecoder& decoder) {
    TCornerSearchBuffers buffers;
    return readWithCornerSearch(image, decoder, buffers);
}

// Locates the finder patterns once, then samples and decodes one grid per offset. Each search
// writes to buffers, so two running at once need separate ones.
std::unique_ptr<TReadResult> readWithCornerSearch(const TBitMatrix& image, const TQRDecoder& decoder,
                                                  TCornerSearchBuffers& buffers) {
    TFinderPatternFinder finder(image);
    // The list is lent to the finder and taken back before the early return, so its storage also
    // survives a search that finds nothing.
    finder.useStorage(std::move(buffers.finderCenters));
    const std::optional<TFinderPatternInfo> info = finder.find(nullptr);
    buffers.finderCenters = finder.takeStorage();
    if (!info) {
        return nullptr;
    }
    const TResultPoint& topLeft = info->topLeft().point();
    const TResultPoint& topRight = info->topRight().point();
    const TResultPoint& bottomLeft = info->bottomLeft().point();
    const TDetector detector(image);
    const float moduleSize = detector.estimateModuleSize(topLeft, topRight, bottomLeft);
    // Written as a negation so that NaN is rejected along with sizes below one pixel.
    if (!(moduleSize >= 1.0f)) {
        return nullptr;
    }
    const int32_t dimension = TDetector::dimensionFromPatterns(topLeft, topRight, bottomLeft, moduleSize);
    if (dimension > CORNER_SEARCH_MAX_DIMENSION || TVersion::getProvisionalVersionForDimension(dimension) == nullptr) {
        return nullptr;
    }
    // A finder pattern is 7 modules wide, so its centre lies 3.5 modules from the symbol's edges.
    // Dimension 21 gives farCentre 17.5 and span 14.
    const float farCentre = static_cast<float>(dimension) - 3.5f;
    const float span = farCentre - 3.5f;
    // One module along the top and along the left side, in pixels.
    const float stepXx = (topRight.x() - topLeft.x()) / span;
    const float stepXy = (topRight.y() - topLeft.y()) / span;
    const float stepYx = (bottomLeft.x() - topLeft.x()) / span;
    const float stepYy = (bottomLeft.y() - topLeft.y()) / span;
    // With finder centres (10,10), (80,12) and (8,80), the corner is (78,82).
    const float cornerX = topRight.x() - topLeft.x() + bottomLeft.x();
    const float cornerY = topRight.y() - topLeft.y() + bottomLeft.y();

    const std::vector<std::pair<int32_t, int32_t>>& offsets = cornerOffsets();
    for (const auto& [i, j] : offsets) {
        // Steps follow the symbol's own axes, so they turn and scale with it; i or j = 4 shifts
        // the point by two modules.
        const float x = cornerX + 0.5f * (static_cast<float>(i) * stepXx + static_cast<float>(j) * stepYx);
        const float y = cornerY + 0.5f * (static_cast<float>(i) * stepXy + static_cast<float>(j) * stepYy);
        // Both quadrilaterals run top-left, top-right, bottom-right, bottom-left; only the third
        // image point changes between passes.
        const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
            3.5f, 3.5f, farCentre, 3.5f, farCentre, farCentre, 3.5f, farCentre, topLeft.x(), topLeft.y(),
            topRight.x(), topRight.y(), x, y, bottomLeft.x(), bottomLeft.y());
        if (!DefaultGridSampler::sampleModuleGrid(image, dimension, dimension, transform, buffers.bits,
                                                  buffers.samplePoints)) {
            continue;
        }
        std::unique_ptr<TDecoderResult> decoded = decoder.decode(buffers.bits, nullptr);
        // With so many grids tried, one that decodes without margin may be a chance match, so the
        // search goes on.
        if (!decoded || !decoded->withinCorrectionMargin()) {
            continue;
        }
        // Bottom-left and top-right must stay at indexes 0 and 2, the pair applyMirroredCorrection
        // swaps for a mirrored symbol.
        TResultPoints points{info->bottomLeft().point(), info->topLeft().point(), info->topRight().point(),
                             TResultPoint(x, y)};
        return TQRCodeReader::resultFrom(*decoded, std::move(points));
    }
    return nullptr;
}

} // namespace pavonis::qrcode
