// readWithCornerSearch: a second look at a QR Code whose three finder patterns
// are found but whose grid does not decode.
//
// Without an alignment pattern (version 1, or one not found) the detector
// takes the fourth corner of the parallelogram through the finder centres as
// the symbol's bottom-right reference; a tilted symbol's true corner lies
// elsewhere and the grid drifts off the modules towards that corner. This
// search moves that reference point over a grid of half-module steps around
// the parallelogram corner, nearest first, for symbols up to version 4, and keeps the first grid that
// decodes with a margin left in its error correction.
//
//   if (auto result = pavonis::qrcode::readWithCornerSearch(blackMatrix, decoder)) ...
//
// The answer is a QR_CODE result with the points bottom-left, top-left,
// top-right finder centre and the reference point used, or nullptr. It never
// throws for image content.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/read_result.h"
#include "engine/qrcode/decoder.h"
#include "engine/qrcode/finder_pattern.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis::qrcode {

// Half-module steps searched in each direction around the parallelogram
// corner, and the largest symbol searched: a tilt moves the corner by a share
// of the symbol, which only small symbols keep within a module or two.
inline constexpr int32_t CORNER_SEARCH_STEPS = 4;
inline constexpr int32_t CORNER_SEARCH_MAX_DIMENSION = 33;

std::unique_ptr<TReadResult> readWithCornerSearch(const TBitMatrix& image, const TQRDecoder& decoder);

// What the search works in: the finder's centre list, the grid and the
// sampler's row buffer. A caller that searches frame after frame keeps one so
// that the storage is made once; nothing in it carries over to the next search.
struct TCornerSearchBuffers {
    TFinderPatterns finderCenters;
    TBitMatrix bits{1};
    std::vector<float> samplePoints;
};
std::unique_ptr<TReadResult> readWithCornerSearch(const TBitMatrix& image, const TQRDecoder& decoder,
                                                  TCornerSearchBuffers& buffers);

} // namespace pavonis::qrcode
