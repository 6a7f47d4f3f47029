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
        : FBits(std::move(bits)), FPoints(std::move(points)) {}

    const TBitMatrix& Bits() const { return FBits; }
    const TResultPoints& points() const { return FPoints; }
    // For the reader that owns the result: the grid and the points moved out.
    TBitMatrix takeBits() { return std::move(FBits); }
    TResultPoints takePoints() { return std::move(FPoints); }

private:
    TBitMatrix FBits;
    TResultPoints FPoints;
};

} // namespace pavonis
