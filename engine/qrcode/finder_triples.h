// TFinderTripleReader: reads a QR symbol from any plausible triple of finder
// pattern centres, for frames where the first detection did not.
//
// The first detection keeps three centres (the most often confirmed ones) and
// samples the black image once. This reader looks further:
// - centres come from TEdgeFinderSearch, which accepts finder patterns with a
//   one-pixel light ring and blurred two-pixel modules;
// - every triple of centres each seen on two rows or more, whose module
//   sizes agree and which forms a right angle with two sides of about equal
//   length is ranked (the squarest first), and up to MAX_TRIPLES are tried,
//   so that a finder-like square beside the symbol does not hide it;
// - the module size comes from the edge measurement (free of ink spread); as
//   a size error of a few percent moves the dimension of a large symbol
//   (version 7 and up) by a version, the dimensions one version either side
//   are tried too;
// - the grid runs through the three centres and the bottom-right alignment
//   pattern when the detector's search finds one, else through the
//   parallelogram's fourth corner; when that does not decode, through a
//   projective fit of the module edges along both timing patterns (which
//   follows a slant the parallelogram cannot, and does without an alignment
//   pattern that is damaged or was mistaken);
// - each grid is sampled from the grey image at each module centre
//   (bilinear), each module compared with the mean of the modules around it,
//   which reads a low-contrast, noisy or unevenly lit symbol with fewer
//   errors than one pixel per module of any black image; failing that, from
//   the black image.
// A grid counts only when its Reed-Solomon correction left a margin
// (TDecoderResult::withinCorrectionMargin) and the bit stream parsed.
//
//   qrcode::TFinderTripleReader reader;
//   if (auto result = reader.read(blackMatrix, greyView, decoder)) ...
//
// The result has the points bottom-left, top-left, top-right finder centre
// (and the alignment centre when one was used), in image pixels. The reader
// keeps its buffers between calls; one thread at a time.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/grey_view.h"
#include "engine/common/perspective_transform.h"
#include "engine/common/read_result.h"
#include "engine/qrcode/alignment_pattern.h"
#include "engine/qrcode/decoder.h"
#include "engine/qrcode/edge_finder_search.h"
#include "engine/qrcode/finder_pattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pavonis::qrcode {

// Up to `count` triples of `centres` that could be one symbol's finder
// patterns, the most square first.
std::vector<TFinderPatternInfo> rankFinderTriples(const TFinderPatterns& centres, size_t count);
// A candidate triple and its score (lower: more square).
struct TRankedTriple {
    float score;
    TFinderPatternInfo info;
};
// The same into the caller's lists (emptied here, their storage kept): the
// triples in `best`, `ranked` the working list.
void rankFinderTriples(const TFinderPatterns& centres, size_t count, std::vector<TRankedTriple>& ranked,
                       std::vector<TFinderPatternInfo>& best);

class TFinderTripleReader {
public:
    static constexpr size_t MAX_TRIPLES = 8;

    // `image` is the black image of `grey` (the same size).
    std::unique_ptr<TReadResult> read(const TBitMatrix& image, const TGreyView& grey, const TQRDecoder& decoder);
    // The same on `grey` thresholded at its local mean.
    std::unique_ptr<TReadResult> readAtLocalMean(const TGreyView& grey, const TQRDecoder& decoder);

    // Pixels of `grey` darker than the mean of about 20 x 20 pixels around
    // them (a finder pattern of three-pixel modules) into `out` (resized when
    // needed). Unlike the hybrid binarizer it has no minimum contrast, so that
    // the rings of a dim symbol's finder patterns stay whole; a small margin
    // keeps flat ground light.
    void thresholdAtLocalMean(const TGreyView& grey, TBitMatrix& out);

    // The module grid sampled from `grey` through `transform` (grid to image),
    // each module dark when its centre is darker than the mean of the modules
    // around it; nothing when a module centre falls outside the image.
    std::optional<TBitMatrix> sampleGrey(const TGreyView& grey, int32_t dimension,
                                         const TPerspectiveTransform& transform);
    // The same into the caller's matrix (reset to the grid's size, its storage
    // kept); false when a module centre falls outside the image.
    bool sampleGrey(const TGreyView& grey, int32_t dimension, const TPerspectiveTransform& transform,
                    TBitMatrix& bits);

    // The transform from grid to image fitted (least squares) to the three
    // finder centres and the module edges found on the grey profile along
    // both timing patterns, each counted from its finder; nothing unless each
    // line shows exactly the dimension - 13 edges it has.
    std::optional<TPerspectiveTransform> fitTimingPatterns(const TGreyView& grey, int32_t dimension,
                                                           const TFinderPatternInfo& finders);

private:
    std::unique_ptr<TReadResult> readGrid(const TBitMatrix& image, const TGreyView& grey, const TQRDecoder& decoder,
                                          int32_t dimension, const TPerspectiveTransform& transform,
                                          const TFinderPatternInfo& triple, const TResultPoint* alignment);

    TEdgeFinderSearch FSearch;
    std::vector<float> FPoints;
    std::vector<float> FValues;
    std::vector<double> FSums;
    std::vector<std::array<double, 4>> FPairs; // grid and image positions of the timing-pattern fit
    std::vector<TRankedTriple> FRanked;        // rankFinderTriples' lists, kept for their storage
    std::vector<TFinderPatternInfo> FTriples;
    std::vector<uint32_t> FBlockSums;
    std::vector<uint32_t> FRowSums;
    std::vector<uint8_t> FBlockThresholds;
    TBitMatrix FLocalMean{1, 1};
    TBitMatrix FGrid{1, 1};         // the sampled grid
    std::vector<float> FSamplerRow; // the sampler's module centres of a row
    std::vector<TAlignmentPattern> FAlignmentCandidates;
};

} // namespace pavonis::qrcode
