// Row binarization from a per-row histogram.
#include "engine/common/global_histogram_binarizer.h"

#include <algorithm>
#include <cstddef>

namespace pavonis {
namespace {

constexpr int32_t ROW_NOT_DECIDED = -2;
constexpr int32_t ROW_WITHOUT_CONTRAST = -1;

} // namespace

TGlobalHistogramBinarizer::TGlobalHistogramBinarizer(TLuminanceSource* source) : TBinarizer(source) {}

void TGlobalHistogramBinarizer::forgetSource() {
    FRowSlots.clear();
    FRowWords.clear();
}

std::shared_ptr<IBitArray> TGlobalHistogramBinarizer::GetBlackRow(int32_t y, std::shared_ptr<IBitArray> row) {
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
    FBuckets.fill(0);
    for (int32_t x = 0; x < width; ++x) {
        ++FBuckets[static_cast<size_t>(values[x] >> LUMINANCE_SHIFT)];
    }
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
    int32_t left = values[0];
    int32_t center = values[1];
    int32_t x = 1;
    while (x < width - 1) {
        // One word per pass: pixels x .. wordEnd - 1 share word x / 32.
        const int32_t wordEnd = std::min((x | 31) + 1, width - 1);
        uint32_t word = 0;
        for (; x < wordEnd; ++x) {
            const int32_t right = values[x + 1];
            const int32_t sharpened = (4 * center - left - right) >> 1; // arithmetic shift
            word |= static_cast<uint32_t>(sharpened < threshold) << (x & 31);
            left = center;
            center = right;
        }
        words[static_cast<size_t>((x - 1) >> 5)] = static_cast<int32_t>(word);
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
