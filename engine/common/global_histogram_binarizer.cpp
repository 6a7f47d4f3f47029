// Row binarization from a per-row histogram.
#include "engine/common/global_histogram_binarizer.h"

#include "engine/common/level_histogram.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pavonis {
namespace {

constexpr int32_t ROW_NOT_DECIDED = -2;
constexpr int32_t ROW_WITHOUT_CONTRAST = -1;

// Bit i set when pixel i of the 32 at `pixels` is dark after sharpening:
// ((4 * centre - left - right) >> 1) < threshold, the neighbours being
// pixels[i - 1] and pixels[i + 1] (both must exist). Sixteen pixels per step
// in 16-bit lanes where SSE2 is there (the values lie in -510 .. 1020).
uint32_t darkWord(const uint8_t* pixels, int32_t threshold) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(threshold));
    uint32_t word = 0;
    for (int32_t half = 0; half < 2; ++half) {
        const uint8_t* p = pixels + 16 * half;
        const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        __m128i dark[2];
        for (int32_t part = 0; part < 2; ++part) {
            const __m128i c = part == 0 ? _mm_unpacklo_epi8(centre, zero) : _mm_unpackhi_epi8(centre, zero);
            const __m128i l = part == 0 ? _mm_unpacklo_epi8(left, zero) : _mm_unpackhi_epi8(left, zero);
            const __m128i r = part == 0 ? _mm_unpacklo_epi8(right, zero) : _mm_unpackhi_epi8(right, zero);
            const __m128i sharpened =
                _mm_srai_epi16(_mm_sub_epi16(_mm_sub_epi16(_mm_slli_epi16(c, 2), l), r), 1);
            dark[part] = _mm_cmplt_epi16(sharpened, limit);
        }
        const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(dark[0], dark[1])));
        word |= bits << (16 * half);
    }
    return word;
#else
    uint32_t word = 0;
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t sharpened = (4 * pixels[i] - pixels[i - 1] - pixels[i + 1]) >> 1; // arithmetic shift
        word |= static_cast<uint32_t>(sharpened < threshold) << i;
    }
    return word;
#endif
}

} // namespace

TGlobalHistogramBinarizer::TGlobalHistogramBinarizer(TLuminanceSource* source) : TBinarizer(source) {}

void TGlobalHistogramBinarizer::forgetSource() {
    FRowSlots.clear();
    FRowWords.clear();
}

std::shared_ptr<TBitArray> TGlobalHistogramBinarizer::GetBlackRow(int32_t y, std::shared_ptr<TBitArray> row) {
    TLuminanceSource* source = LuminanceSource();
    const int32_t width = source->Width();
    if (width < 1) {
        // A row without pixels has no contrast (and no bit row can be that short).
        return nullptr;
    }
    if (row && row->Size() >= width) {
        row->clear();
    } else {
        row = TBitArrayHelpers::CreateBitArray(width);
    }

    // A row decided before is answered from what was kept. A y outside the
    // source takes the path below, which reports it as before.
    const int32_t height = source->Height();
    const size_t wordsPerRow = static_cast<size_t>((width + 31) / 32);
    const bool keepable = y >= 0 && y < height;
    if (keepable) {
        if (FRowSlots.empty()) {
            // Room for every row at once: no allocation while the size stays the same.
            FRowSlots.assign(static_cast<size_t>(height), ROW_NOT_DECIDED);
            FRowWords.reserve(static_cast<size_t>(height) * wordsPerRow);
        }
        const int32_t slot = FRowSlots[static_cast<size_t>(y)];
        if (slot == ROW_WITHOUT_CONTRAST) {
            return nullptr;
        }
        if (slot >= 0) {
            const auto kept =
                FRowWords.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(slot) * wordsPerRow);
            std::copy_n(kept, wordsPerRow, row->Bits().begin());
            return row;
        }
    }

    // A row in memory is read in place. Otherwise the source may hand back
    // another array than the one passed; keep what it returns so the buffer
    // is reused on the next row.
    const std::optional<TGreyView> view = keepable ? source->View() : std::nullopt;
    const uint8_t* values = nullptr;
    if (view) {
        values = view->Row(y);
    } else {
        FLuminances = source->getRow(y, std::move(FLuminances));
        values = FLuminances.data();
    }
    countLevels<LUMINANCE_SHIFT>(values, static_cast<size_t>(width), FBuckets);
    const std::optional<int32_t> blackPoint = estimateBlackPoint(FBuckets);
    if (!blackPoint) {
        if (keepable) {
            FRowSlots[static_cast<size_t>(y)] = ROW_WITHOUT_CONTRAST;
        }
        return nullptr;
    }
    if (width < 3) {
        return row; // the end pixels are never black (an all-clear row, not kept)
    }

    // Sharpen with [-1 4 -1] / 2 and threshold; bits are gathered into a word
    // and stored once per 32 pixels. Bits 0 and width - 1 stay clear.
    std::vector<int32_t>& words = row->Bits();
    const int32_t threshold = *blackPoint;
    const int32_t wordCount = (width + 31) / 32;
    // Words whose pixels and both neighbours lie inside the row take the fast
    // path; the first word and the words at the row's end the plain one.
    const int32_t innerEnd = (width - 1) / 32; // words 1 .. innerEnd - 1 end before pixel width - 1
    for (int32_t w = 0; w < wordCount; ++w) {
        if (w > 0 && w < innerEnd) {
            words[static_cast<size_t>(w)] = static_cast<int32_t>(darkWord(values + 32 * w, threshold));
            continue;
        }
        const int32_t from = std::max(32 * w, 1);
        const int32_t to = std::min(32 * w + 32, width - 1);
        uint32_t word = 0;
        for (int32_t x = from; x < to; ++x) {
            const int32_t sharpened =
                (4 * values[x] - values[x - 1] - values[x + 1]) >> 1; // arithmetic shift
            word |= static_cast<uint32_t>(sharpened < threshold) << (x & 31);
        }
        words[static_cast<size_t>(w)] = static_cast<int32_t>(word);
    }
    if (keepable) {
        FRowSlots[static_cast<size_t>(y)] = static_cast<int32_t>(FRowWords.size() / wordsPerRow);
        FRowWords.insert(FRowWords.end(), words.begin(),
                         words.begin() + static_cast<std::ptrdiff_t>(wordsPerRow));
    }
    return row;
}

std::optional<int32_t>
TGlobalHistogramBinarizer::estimateBlackPoint(const std::array<int32_t, LUMINANCE_BUCKETS>& buckets) {
    // The tallest bucket is one peak (the first of equals).
    int32_t firstPeak = 0;
    int32_t maxBucketCount = 0;
    for (int32_t x = 0; x < LUMINANCE_BUCKETS; ++x) {
        if (buckets[static_cast<size_t>(x)] > maxBucketCount) {
            firstPeak = x;
            maxBucketCount = buckets[static_cast<size_t>(x)];
        }
    }
    // The other peak is tall and far from the first: count times squared distance.
    int32_t secondPeak = 0;
    int64_t secondPeakScore = 0;
    for (int32_t x = 0; x < LUMINANCE_BUCKETS; ++x) {
        const int64_t distance = x - firstPeak;
        const int64_t score = buckets[static_cast<size_t>(x)] * distance * distance;
        if (score > secondPeakScore) {
            secondPeak = x;
            secondPeakScore = score;
        }
    }
    if (firstPeak > secondPeak) {
        std::swap(firstPeak, secondPeak);
    }
    // Peaks this close mean too little contrast to tell black from white.
    if (secondPeak - firstPeak <= LUMINANCE_BUCKETS / 16) {
        return std::nullopt;
    }
    // The valley: deep, and nearer the white peak than the black one.
    int32_t bestValley = secondPeak - 1;
    int64_t bestValleyScore = -1;
    for (int32_t x = secondPeak - 1; x > firstPeak; --x) {
        const int64_t fromFirst = x - firstPeak;
        const int64_t score =
            fromFirst * fromFirst * (secondPeak - x) * (maxBucketCount - buckets[static_cast<size_t>(x)]);
        if (score > bestValleyScore) {
            bestValley = x;
            bestValleyScore = score;
        }
    }
    return bestValley << LUMINANCE_SHIFT;
}

} // namespace pavonis
