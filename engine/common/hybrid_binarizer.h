// THybridBinarizer: the histogram binarizer's rows plus a black matrix made
// from local thresholds, robust to uneven lighting.
//
// The image is cut into 8 x 8 blocks. Each block gets a black point: its mean,
// or, for a flat block (grey span of 24 or less), half its minimum raised to
// what its upper and left neighbours suggest. Each pixel is then black when it
// is at or below the mean of the 5 x 5 block black points around its block.
// Sources under 40 pixels in width or height give no matrix (nullptr).
//
// The matrix is computed on the first BlackMatrix call and the same matrix is
// returned on later calls. After setSource, the next call computes it again
// into the same storage when nobody else holds the old matrix and the size
// is the same (no allocation per frame for a binarizer that is kept).
#pragma once

#include "engine/common/global_histogram_binarizer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis {

class THybridBinarizer final : public TGlobalHistogramBinarizer {
public:
    static constexpr int32_t BLOCK_SIZE_POWER = 3;
    static constexpr int32_t BLOCK_SIZE = 1 << BLOCK_SIZE_POWER;
    static constexpr int32_t BLOCK_SIZE_MASK = BLOCK_SIZE - 1;
    static constexpr int32_t MINIMUM_DIMENSION = BLOCK_SIZE * 5;
    static constexpr int32_t MIN_DYNAMIC_RANGE = 24;

    // std::invalid_argument "Source must be non-null." when source is null.
    explicit THybridBinarizer(TLuminanceSource* source);

    std::shared_ptr<const TBitMatrix> BlackMatrix() override;
    std::unique_ptr<TBinarizer> createBinarizer(TLuminanceSource* source) const override;
    // In the last black matrix, the 2 x 2 squares of flat blocks (blocks
    // whose pixels span at most MIN_DYNAMIC_RANGE levels, taken as ground
    // whatever their level): ground wider than a speck of noise.
    int32_t flatSquares() const { return FFlatSquares; }

protected:
    void forgetSource() override;

private:
    std::shared_ptr<TBitMatrix> matrix;
    bool FMatrixReady = false; // matrix holds the current source's black matrix
    int32_t FFlatSquares = 0;
    std::vector<uint8_t> FFlat; // per block: 1 when flat
    std::vector<int32_t> FBlackPoints;
    // Per column of one band of 8 rows: sum, minimum and maximum of its pixels.
    std::vector<uint16_t> FColumnSums;
    std::vector<uint8_t> FColumnMinima;
    std::vector<uint8_t> FColumnMaxima;
};

} // namespace pavonis
