// TDetectorResult: what a two-dimensional detector hands its reader.
//
// The sampled module grid (owned, moved in) and the corner or pattern points
// that located it (values).
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/result_point.h"

#include <utility>

namespace pavonis {

class TDetectorResult {
public:
    TDetectorResult(TBitMatrix bits, TResultPoints points)
        : Fbits(std::move(bits)), Fpoints(std::move(points)) {}

    const TBitMatrix& bits() const { return Fbits; }
    const TResultPoints& points() const { return Fpoints; }
    // For the reader that owns the result: the grid and the points moved out.
    TBitMatrix takeBits() { return std::move(Fbits); }
    TResultPoints takePoints() { return std::move(Fpoints); }

private:
    TBitMatrix Fbits;
    TResultPoints Fpoints;
};

} // namespace pavonis
