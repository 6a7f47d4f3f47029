// The eight data mask patterns and their application to a module grid.
#include "engine/qrcode/data_mask.h"

#include <array>
#include <stdexcept>

namespace pavonis {

namespace {

// 000: checkerboard.
class TDataMask000 final : public TDataMask {
public:
    bool maskedAt(int32_t i, int32_t j) const override { return ((i + j) & 1) == 0; }
};

// 001: every other row.
class TDataMask001 final : public TDataMask {
public:
    bool maskedAt(int32_t i, int32_t /*j*/) const override { return (i & 1) == 0; }
};

// 010: every third column.
class TDataMask010 final : public TDataMask {
public:
    bool maskedAt(int32_t /*i*/, int32_t j) const override { return j % 3 == 0; }
};

// 011: every third anti-diagonal.
class TDataMask011 final : public TDataMask {
public:
    bool maskedAt(int32_t i, int32_t j) const override { return (i + j) % 3 == 0; }
};

// 100: checkerboard of 2-row by 3-column blocks.
class TDataMask100 final : public TDataMask {
public:
    // Row pairs and column triples are numbered and their parities compared: (2, 3) gives 1 + 1
    // and is flipped, (2, 0) gives 1 + 0 and is not.
    bool maskedAt(int32_t i, int32_t j) const override { return (((i >> 1) + (j / 3)) & 1) == 0; }
};

// 101: (ij mod 2) + (ij mod 3) = 0.
class TDataMask101 final : public TDataMask {
public:
    bool maskedAt(int32_t i, int32_t j) const override {
        const int32_t temp = i * j;
        // Neither term can be negative, so the sum is zero only when the product is a multiple of
        // 6: (2, 3) is flipped, (2, 2) gives 0 + 1 and is not.
        return (temp & 1) + (temp % 3) == 0;
    }
};

// 110: ((ij mod 2) + (ij mod 3)) mod 2 = 0.
class TDataMask110 final : public TDataMask {
public:
    bool maskedAt(int32_t i, int32_t j) const override {
        const int32_t temp = i * j;
        // Only the parity of the sum counts, so this flips more than mask 101: (1, 1) gives 1 + 1
        // = 2 and is flipped here but not there.
        return (((temp & 1) + (temp % 3)) & 1) == 0;
    }
};

// 111: (((i + j) mod 2) + (ij mod 3)) mod 2 = 0.
class TDataMask111 final : public TDataMask {
public:
    // The first term uses the sum of row and column, the second their product: (1, 4) gives 1 + 1
    // and is flipped, (1, 1) gives 0 + 1 and is not.
    bool maskedAt(int32_t i, int32_t j) const override { return ((((i + j) & 1) + ((i * j) % 3)) & 1) == 0; }
};

} // namespace

const TDataMask& TDataMask::forReference(int32_t reference) {
    static const TDataMask000 mask000;
    static const TDataMask001 mask001;
    static const TDataMask010 mask010;
    static const TDataMask011 mask011;
    static const TDataMask100 mask100;
    static const TDataMask101 mask101;
    static const TDataMask110 mask110;
    static const TDataMask111 mask111;
    // The position in this array is the reference, so the order must follow the three-bit pattern
    // numbers.
    static const std::array<const TDataMask*, 8> masks = {&mask000, &mask001, &mask010, &mask011,
                                                          &mask100, &mask101, &mask110, &mask111};
    // Must come before the cast to size_t, which would turn a negative reference into a huge
    // index.
    if (reference < 0 || reference > 7) {
        throw std::invalid_argument("Invalid arguments");
    }
    return *masks[static_cast<size_t>(reference)];
}

// Covers the whole square, function patterns included, so format and version information no longer
// read correctly from the grid until the same mask is applied again.
void TDataMask::unmaskBitMatrix(TBitMatrix& bits, int32_t dimension) const {
    for (int32_t i = 0; i < dimension; ++i) {
        for (int32_t j = 0; j < dimension; ++j) {
            if (maskedAt(i, j)) {
                // The matrix takes x first, so column j precedes row i. Swapping them would go
                // unnoticed with masks symmetric in i and j, such as 000, but break 001, 010 and
                // 100.
                bits.flip(j, i);
            }
        }
    }
}

} // namespace pavonis
