// Local-threshold binarization of the whole image in 8 x 8 blocks.
#include "engine/common/hybrid_binarizer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
    // With SSE2: p <= t exactly where max(p, t) == t; one byte mask per pixel.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    const __m128i values = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels));
    const __m128i atMost = _mm_cmpeq_epi8(_mm_max_epu8(values, limit), limit);
    return static_cast<uint32_t>(_mm_movemask_epi8(atMost)) & 0xFFu;
#else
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
#endif
}

// The 32 bits of darkMask for four blocks side by side, each with its own
// threshold: pixels[8 k .. 8 k + 7] against thresholds[k].
uint32_t darkWord(const uint8_t* pixels, const uint16_t* thresholds) {
#if defined(__SSE2__)
    const auto limit = [](uint16_t t) { return _mm_set1_epi8(static_cast<char>(t)); };
    const __m128i lowLimits = _mm_unpacklo_epi64(limit(thresholds[0]), limit(thresholds[1]));
    const __m128i highLimits = _mm_unpacklo_epi64(limit(thresholds[2]), limit(thresholds[3]));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
    const auto lowBits =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(low, lowLimits), lowLimits)));
    const auto highBits =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(high, highLimits), highLimits)));
    return lowBits | (highBits << 16);
#else
    return darkMask(pixels, thresholds[0]) | (darkMask(pixels + 8, thresholds[1]) << 8) |
           (darkMask(pixels + 16, thresholds[2]) << 16) | (darkMask(pixels + 24, thresholds[3]) << 24);
#endif
}

} // namespace

THybridBinarizer::THybridBinarizer(TLuminanceSource* source) : TGlobalHistogramBinarizer(source) {}

std::unique_ptr<TBinarizer> THybridBinarizer::createBinarizer(TLuminanceSource* source) const {
    return std::make_unique<THybridBinarizer>(source);
}

void THybridBinarizer::forgetSource() {
    TGlobalHistogramBinarizer::forgetSource();
    FMatrixReady = false;
}

std::shared_ptr<const TBitMatrix> THybridBinarizer::BlackMatrix() {
    if (FMatrixReady) {
        return matrix;
    }
    TLuminanceSource* source = LuminanceSource();
    const int32_t width = source->Width();
    const int32_t height = source->Height();
    if (width < MINIMUM_DIMENSION || height < MINIMUM_DIMENSION) {
        return nullptr;
    }
    // Sources without bytes in memory are read through their (contiguous) Matrix.
    std::optional<TGreyView> inMemory = source->View();
    if (!inMemory) {
        inMemory = TGreyView{source->Matrix().data(), width, height, width};
    }
    const TGreyView view = *inMemory;
    const int32_t subWidth = (width + BLOCK_SIZE_MASK) >> BLOCK_SIZE_POWER;
    const int32_t subHeight = (height + BLOCK_SIZE_MASK) >> BLOCK_SIZE_POWER;
    // The last block of a row or column is moved back to end at the image edge,
    // so it overlaps its neighbour instead of running past the image.
    const int32_t maxXOffset = width - BLOCK_SIZE;
    const int32_t maxYOffset = height - BLOCK_SIZE;
    const auto columns = static_cast<size_t>(width);

    // Pass 1: a black point per block: the mean of its 64 pixels, or, for a
    // flat block (span of 24 or less), what its darkest pixel and its
    // neighbours above and to the left suggest. Each band of 8 rows is first
    // summed column by column (a loop over contiguous bytes that the compiler
    // turns into vector code), then each block adds up its 8 columns.
    FBlackPoints.assign(static_cast<size_t>(subWidth) * static_cast<size_t>(subHeight), 0);
    FColumnSums.resize(columns);
    FColumnMinima.resize(columns);
    FColumnMaxima.resize(columns);
    auto blackPoint = [&](int32_t bx, int32_t by) -> int32_t& {
        return FBlackPoints[static_cast<size_t>(by) * static_cast<size_t>(subWidth) +
                            static_cast<size_t>(bx)];
    };
    FFlatSquares = 0;
    FFlat.assign(FBlackPoints.size(), 0);
    for (int32_t by = 0; by < subHeight; ++by) {
        const int32_t yoffset = std::min(by << BLOCK_SIZE_POWER, maxYOffset);
        uint16_t* sums = FColumnSums.data();
        uint8_t* minima = FColumnMinima.data();
        uint8_t* maxima = FColumnMaxima.data();
        const uint8_t* first = view.Row(yoffset);
        for (size_t x = 0; x < columns; ++x) {
            sums[x] = first[x];
            minima[x] = first[x];
            maxima[x] = first[x];
        }
        for (int32_t yy = 1; yy < BLOCK_SIZE; ++yy) {
            const uint8_t* pixels = view.Row(yoffset + yy);
            for (size_t x = 0; x < columns; ++x) {
                sums[x] = static_cast<uint16_t>(sums[x] + pixels[x]);
                minima[x] = std::min(minima[x], pixels[x]);
                maxima[x] = std::max(maxima[x], pixels[x]);
            }
        }
        for (int32_t bx = 0; bx < subWidth; ++bx) {
            const auto xoffset = static_cast<size_t>(std::min(bx << BLOCK_SIZE_POWER, maxXOffset));
            int32_t sum = 0;
            int32_t minimum = 255;
            int32_t maximum = 0;
            for (size_t xx = xoffset; xx < xoffset + BLOCK_SIZE; ++xx) {
                sum += sums[xx];
                minimum = std::min<int32_t>(minimum, minima[xx]);
                maximum = std::max<int32_t>(maximum, maxima[xx]);
            }
            int32_t average = sum >> (BLOCK_SIZE_POWER * 2); // mean of 64 pixels
            if (maximum - minimum <= MIN_DYNAMIC_RANGE) {
                // A flat block is taken as background: its black point is half
                // its darkest pixel, unless the blocks above and to the left
                // (already decided) suggest a higher one, which keeps flat
                // parts inside a dark symbol dark.
                average = minimum >> 1;
                const size_t block = static_cast<size_t>(by) * static_cast<size_t>(subWidth) +
                                     static_cast<size_t>(bx);
                FFlat[block] = 1;
                if (bx > 0 && by > 0) {
                    const size_t above = block - static_cast<size_t>(subWidth);
                    FFlatSquares += FFlat[block - 1] & FFlat[above] & FFlat[above - 1];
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
    // Every pixel of the matrix is written below, so a kept matrix of the same
    // size is reused as it is.
    if (!matrix || matrix.use_count() > 1) {
        matrix = std::make_shared<TBitMatrix>(width, height);
    } else if (matrix->Width() != width || matrix->Height() != height) {
        matrix->reset(width, height); // its storage kept for the next size
    }
    TBitMatrix& result = *matrix;
    // The column sums are done with; their storage holds one block row's thresholds.
    uint16_t* thresholds = FColumnSums.data();
    // Blocks 4w .. 4w + 3 cover word w of a matrix row exactly while none of
    // them is moved back from the right edge; those words are written whole.
    const int32_t wholeWords = width >> 5;
    for (int32_t by = 0; by < subHeight; ++by) {
        const int32_t yoffset = std::min(by << BLOCK_SIZE_POWER, maxYOffset);
        const int32_t top = std::clamp(by, 2, subHeight - 3);
        for (int32_t bx = 0; bx < subWidth; ++bx) {
            const int32_t left = std::clamp(bx, 2, subWidth - 3);
            int32_t sum = 0;
            for (int32_t j = -2; j <= 2; ++j) {
                const int32_t* points = &blackPoint(left - 2, top + j);
                sum += points[0] + points[1] + points[2] + points[3] + points[4];
            }
            thresholds[bx] = static_cast<uint16_t>(sum / 25);
        }
        for (int32_t yy = 0; yy < BLOCK_SIZE; ++yy) {
            const uint8_t* pixels = view.Row(yoffset + yy);
            const std::span<int32_t> words = result.RowWords(yoffset + yy);
            for (int32_t w = 0; w < wholeWords; ++w) {
                words[static_cast<size_t>(w)] =
                    static_cast<int32_t>(darkWord(pixels + 32 * w, thresholds + 4 * w));
            }
            for (int32_t bx = 4 * wholeWords; bx < subWidth; ++bx) {
                const int32_t xoffset = std::min(bx << BLOCK_SIZE_POWER, maxXOffset);
                storeEightBits(words, xoffset, darkMask(pixels + xoffset, thresholds[bx]));
            }
        }
    }
    FMatrixReady = true;
    return matrix;
}

} // namespace pavonis
