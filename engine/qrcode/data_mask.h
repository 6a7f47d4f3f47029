// TDataMask: the eight QR Code data mask patterns.
//
// A mask flips the data modules at which its pattern is true; i is the row and
// j the column of a module. The eight masks are shared, read-only instances
// looked up by their three-bit reference from the format information.
#pragma once

#include "engine/common/bit_matrix.h"

#include <cstdint>

namespace pavonis {

class TDataMask {
public:
    virtual ~TDataMask() = default;

    // The shared mask 0-7. Throws std::invalid_argument("Invalid arguments")
    // for any other reference.
    static const TDataMask& forReference(int32_t reference);

    // True where the mask flips module (row i, column j).
    virtual bool maskedAt(int32_t i, int32_t j) const = 0;

    // Flips every module (x = j, y = i), 0 <= i, j < dimension, at which the
    // mask is true. Applying it twice restores the matrix.
    void unmaskBitMatrix(TBitMatrix& bits, int32_t dimension) const;

protected:
    TDataMask() = default;
    TDataMask(const TDataMask&) = default;
    TDataMask& operator=(const TDataMask&) = default;
};

} // namespace pavonis
