// TDetector: locates a QR symbol in a binarized image and samples its module
// grid.
//
// The three finder patterns give the module size and the symbol dimension;
// for versions 2 and up the bottom-right alignment pattern is searched near
// where the finder patterns predict it (within 4, 8, then 16 module sizes). A
// perspective transform from grid to image through the three finder centres
// and the alignment centre (or, without one, the fourth corner of the
// parallelogram) is then sampled into a dimension x dimension matrix.
//
// detect() returns the grid with the points bottom-left, top-left, top-right
// finder centre and, when found, the alignment pattern; or nullptr when no
// symbol can be located (fewer than three finder patterns, module size below
// one pixel, a dimension no version has, sampling outside the image). It
// never throws for image content. The image is not owned.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/decode_hints.h"
#include "engine/common/detector_result.h"
#include "engine/common/perspective_transform.h"
#include "engine/common/result_point.h"
#include "engine/qrcode/alignment_pattern.h"
#include "engine/qrcode/finder_pattern.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pavonis::qrcode {

// What a detection fills in place of a new TDetectorResult: the grid and the
// points, and the search buffers behind them. A reader keeps one and passes
// it to every detection, so the storage is made once and reused.
struct TDetectorBuffers {
    TBitMatrix bits{1};
    TResultPoints points;
    std::vector<float> samplePoints;                 // a row of module centres while sampling
    std::vector<TAlignmentPattern> alignmentCenters; // the alignment search's candidates
};

class TDetector {
public:
    explicit TDetector(const TBitMatrix& image) : FImage(image) {}
    // candidateStorage: a finder centre list kept by the caller between frames
    // so that the finder search does not allocate it again.
    TDetector(const TBitMatrix& image, TFinderPatterns* candidateStorage)
        : FImage(image), FCandidateStorage(candidateStorage) {}

    const TBitMatrix& image() const { return FImage; }
    const TResultPointCallback& resultPointCallback() const { return FResultPointCallback; }

    std::unique_ptr<TDetectorResult> detect() { return detect(nullptr); }
    // Takes the point callback from NEED_RESULT_POINT_CALLBACK and passes the
    // hints (TRY_HARDER) on to the finder pattern search.
    std::unique_ptr<TDetectorResult> detect(const TDecodeHints* hints);
    // The same into `buffers`: true with the grid in buffers.bits and the
    // points in buffers.points, false where detect gives nullptr.
    bool detect(const TDecodeHints* hints, TDetectorBuffers& buffers);

    // The mean module size measured along the top and the left side; NaN when
    // no run could be measured.
    float estimateModuleSize(const TResultPoint& topLeft, const TResultPoint& topRight,
                             const TResultPoint& bottomLeft) const;
    std::unique_ptr<TDetectorResult> detectFromPatterns(const TFinderPatternInfo& info) const;
    bool detectFromPatterns(const TFinderPatternInfo& info, TDetectorBuffers& buffers) const;
    // The bottom-right alignment pattern of a symbol of `dimension` modules,
    // searched where the finder centres put it (within 4, 8, then 16 module
    // sizes); nothing for version 1 or when none is found.
    std::optional<TAlignmentPattern> findAlignment(const TFinderPatternInfo& info, int32_t dimension,
                                                   float moduleSize) const;
    // The same with the caller's candidate list (kept for its storage).
    std::optional<TAlignmentPattern> findAlignment(const TFinderPatternInfo& info, int32_t dimension,
                                                   float moduleSize,
                                                   std::vector<TAlignmentPattern>& centerStorage) const;

    // Modules across the symbol from the finder centre distances, adjusted to
    // the nearest 4n + 1 (a result of 4n + 3 is left as it is and matches no version).
    static int32_t dimensionFromPatterns(const TResultPoint& topLeft, const TResultPoint& topRight,
                                         const TResultPoint& bottomLeft, float moduleSize);
    // The transform from grid coordinates to image coordinates.
    static TPerspectiveTransform gridTransform(const TResultPoint& topLeft, const TResultPoint& topRight,
                                               const TResultPoint& bottomLeft,
                                               const TResultPoint* alignmentPattern, int32_t dimension);

private:
    float moduleSizeOneWay(const TResultPoint& pattern, const TResultPoint& otherPattern) const;
    float runLength(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const;
    float runLengthBothWays(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const;
    std::optional<TAlignmentPattern> findAlignmentNear(float expectedSize, int32_t guessX, int32_t guessY,
                                                       float reach,
                                                       std::vector<TAlignmentPattern>& centerStorage) const;

    const TBitMatrix& FImage;
    TFinderPatterns* FCandidateStorage = nullptr;
    TResultPointCallback FResultPointCallback;
};

} // namespace pavonis::qrcode
