// Local-threshold binarization of the whole image in 8 x 8 blocks.
#include "engine/common/hybrid_binarizer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pavonis {
namespace {

// Writes the 8 bits of `mask` (bit i = pixel x + i) into a matrix row at
// column x, replacing what was there. x + 8 never exceeds the width, but the
// 8 bits may straddle two words when the last block of a row overlaps.
void storeEightBits(std::span<int32_t> words, int32_t x, uint32_t mask) {
    const size_t index = static_cast<size_t>(x >> 5);
    const int32_t shift = x & 31;
    const uint64_t placed = static_cast<uint64_t>(mask) << shift;
    const uint64_t keep = ~(uint64_t{0xFF} << shift);
    words[index] = static_cast<int32_t>(static_cast<uint32_t>(
        (static_cast<uint32_t>(words[index]) & static_cast<uint32_t>(keep)) | static_cast<uint32_t>(placed)));
    if (shift > 24) {
        const uint32_t highKeep = static_cast<uint32_t>(keep >> 32);
        const uint32_t highPlaced = static_cast<uint32_t>(placed >> 32);
        words[index + 1] =
            static_cast<int32_t>((static_cast<uint32_t>(words[index + 1]) & highKeep) | highPlaced);
    }
}

// Bit i of the result is set when pixels[i] <= threshold (0..255), for the 8
// pixels from `pixels`. On little-endian machines the 8 bytes are compared in
// one 64-bit word: per byte, (t | 0x80) - (p & 0x7F) never borrows into the
// next byte and its top bit says whether the low 7 bits satisfy p <= t; the
// top bits of p and t decide where they differ. The multiply then gathers the
// 8 top bits (one per byte) into the top byte, byte i landing on bit 56 + i.
uint32_t darkMask(const uint8_t* pixels, int32_t threshold) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t high = 0x8080808080808080u;
        uint64_t values = 0;
        std::memcpy(&values, pixels, sizeof values);
        const uint64_t limits = static_cast<uint64_t>(threshold) * 0x0101010101010101u;
        const uint64_t lowOrder = (limits | high) - (values & ~high);
        const uint64_t atMost = ((~values & limits) | (~(values ^ limits) & lowOrder)) & high;
        return static_cast<uint32_t>(((atMost >> 7) * 0x0102040810204080u) >> 56);
    } else {
        uint32_t mask = 0;
        for (int32_t xx = 0; xx < 8; ++xx) {
            mask |= static_cast<uint32_t>(pixels[xx] <= threshold) << xx;
        }
        return mask;
    }
}

} // namespace

THybridBinarizer::THybridBinarizer(TLuminanceSource* source) : TGlobalHistogramBinarizer(source) {}

std::unique_ptr<TBinarizer> THybridBinarizer::createBinarizer(TLuminanceSource* source) const {
    return std::make_unique<THybridBinarizer>(source);
}

std::shared_ptr<const TBitMatrix> THybridBinarizer::BlackMatrix() {
    if (matrix) {
        return matrix;
    }
    TLuminanceSource* source = LuminanceSource();
    const int32_t width = source->Width();
    const int32_t height = source->Height();
    if (width < MINIMUM_DIMENSION || height < MINIMUM_DIMENSION) {
        return nullptr;
    }
    const uint8_t* luminances = source->Matrix().data();
    const int32_t subWidth = (width + BLOCK_SIZE_MASK) >> BLOCK_SIZE_POWER;
    const int32_t subHeight = (height + BLOCK_SIZE_MASK) >> BLOCK_SIZE_POWER;
    // The last block of a row or column is moved back to end at the image edge,
    // so it overlaps its neighbour instead of running past the image.
    const int32_t maxXOffset = width - BLOCK_SIZE;
    const int32_t maxYOffset = height - BLOCK_SIZE;
    const size_t stride = static_cast<size_t>(width);

    // Pass 1: a black point per block.
    FBlackPoints.assign(static_cast<size_t>(subWidth) * static_cast<size_t>(subHeight), 0);
    auto blackPoint = [&](int32_t bx, int32_t by) -> int32_t& {
        return FBlackPoints[static_cast<size_t>(by) * static_cast<size_t>(subWidth) +
                            static_cast<size_t>(bx)];
    };
    for (int32_t by = 0; by < subHeight; ++by) {
        const int32_t yoffset = std::min(by << BLOCK_SIZE_POWER, maxYOffset);
        for (int32_t bx = 0; bx < subWidth; ++bx) {
            const int32_t xoffset = std::min(bx << BLOCK_SIZE_POWER, maxXOffset);
            const uint8_t* pixels =
                luminances + static_cast<size_t>(yoffset) * stride + static_cast<size_t>(xoffset);
            int32_t sum = 0;
            int32_t minimum = 255;
            int32_t maximum = 0;
            int32_t yy = 0;
            for (; yy < BLOCK_SIZE; ++yy, pixels += stride) {
                for (int32_t xx = 0; xx < BLOCK_SIZE; ++xx) {
                    const int32_t pixel = pixels[xx];
                    sum += pixel;
                    minimum = std::min(minimum, pixel);
                    maximum = std::max(maximum, pixel);
                }
                if (maximum - minimum > MIN_DYNAMIC_RANGE) {
                    // Enough contrast: the rest of the block only adds to the mean.
                    for (++yy, pixels += stride; yy < BLOCK_SIZE; ++yy, pixels += stride) {
                        for (int32_t xx = 0; xx < BLOCK_SIZE; ++xx) {
                            sum += pixels[xx];
                        }
                    }
                    break;
                }
            }
            int32_t average = sum >> (BLOCK_SIZE_POWER * 2); // mean of 64 pixels
            if (maximum - minimum <= MIN_DYNAMIC_RANGE) {
                // A flat block is taken as background: its black point is half
                // its darkest pixel, unless the blocks above and to the left
                // (already decided) suggest a higher one, which keeps flat
                // parts inside a dark symbol dark.
                average = minimum >> 1;
                if (bx > 0 && by > 0) {
                    const int32_t neighbour =
                        (blackPoint(bx, by - 1) + 2 * blackPoint(bx - 1, by) + blackPoint(bx - 1, by - 1)) >>
                        2;
                    if (minimum < neighbour) {
                        average = neighbour;
                    }
                }
            }
            blackPoint(bx, by) = average;
        }
    }

    static_assert(BLOCK_SIZE == 8, "darkMask thresholds one block row of 8 pixels");
    // Pass 2: each block is thresholded at the mean black point of the 5 x 5
    // blocks around it (moved inwards at the image border).
    auto result = std::make_shared<TBitMatrix>(width, height);
    for (int32_t by = 0; by < subHeight; ++by) {
        const int32_t yoffset = std::min(by << BLOCK_SIZE_POWER, maxYOffset);
        const int32_t top = std::clamp(by, 2, subHeight - 3);
        for (int32_t bx = 0; bx < subWidth; ++bx) {
            const int32_t xoffset = std::min(bx << BLOCK_SIZE_POWER, maxXOffset);
            const int32_t left = std::clamp(bx, 2, subWidth - 3);
            int32_t sum = 0;
            for (int32_t j = -2; j <= 2; ++j) {
                const int32_t* points = &blackPoint(left - 2, top + j);
                sum += points[0] + points[1] + points[2] + points[3] + points[4];
            }
            const int32_t threshold = sum / 25;
            const uint8_t* pixels =
                luminances + static_cast<size_t>(yoffset) * stride + static_cast<size_t>(xoffset);
            for (int32_t yy = 0; yy < BLOCK_SIZE; ++yy, pixels += stride) {
                storeEightBits(result->RowWords(yoffset + yy), xoffset, darkMask(pixels, threshold));
            }
        }
    }
    matrix = std::move(result);
    return matrix;
}

} // namespace pavonis
