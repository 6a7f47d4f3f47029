// TGlobalHistogramBinarizer: decides each black row from a histogram of that
// row alone.
//
// The row's grey values fall into 32 buckets (value >> 3); the two strongest,
// well-separated peaks are taken as the black and white levels and the deepest
// valley between them as the black point. The row is then sharpened with a
// [-1 4 -1] / 2 kernel and thresholded against it. A row without two separated
// peaks has no usable contrast and gives nullptr.
//
// The row buffer and the histogram belong to the instance and are reused from
// row to row (no allocation per row once the buffer is wide enough); a source
// that has its bytes in memory (View) is read in place. Each
// decided row is kept, so that the next reader asking for the same row of
// the same source gets a copy of its words instead of deciding it again.
// BlackMatrix and createBinarizer are left to the derived class.
#pragma once

#include "engine/common/binarizer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pavonis {

class TGlobalHistogramBinarizer : public TBinarizer {
public:
    static constexpr int32_t LUMINANCE_BITS = 5;
    static constexpr int32_t LUMINANCE_SHIFT = 8 - LUMINANCE_BITS;
    static constexpr int32_t LUMINANCE_BUCKETS = 1 << LUMINANCE_BITS;

    // std::invalid_argument "Source must be non-null." when source is null.
    explicit TGlobalHistogramBinarizer(TLuminanceSource* source);

    std::shared_ptr<TBitArray> GetBlackRow(int32_t y, std::shared_ptr<TBitArray> row) override;

    // The black point (a grey level: pixels below it are black) estimated from
    // a 32-bucket histogram, or nothing when the two peaks lie within 2 buckets.
    static std::optional<int32_t> estimateBlackPoint(const std::array<int32_t, LUMINANCE_BUCKETS>& buckets);

protected:
    void forgetSource() override;

private:
    std::vector<uint8_t> FLuminances;
    std::array<int32_t, LUMINANCE_BUCKETS> FBuckets{};
    // Rows already decided: per row y, ROW_NOT_DECIDED, ROW_WITHOUT_CONTRAST
    // or the index of its kept words in FRowWords (in units of a row's words).
    std::vector<int32_t> FRowSlots;
    std::vector<int32_t> FRowWords;
};

} // namespace pavonis
