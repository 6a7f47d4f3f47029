// TAlignmentPatternFinder: looks for one QR alignment pattern in a rectangular
// region of a binarized image.
//
// Across its centre an alignment pattern reads light-dark-light in widths of
// one module each (the dark centre module inside its light ring). Rows of the
// region are visited from the middle outwards; a run of the right widths is
// confirmed by a vertical cross check. The first centre seen twice is
// returned; failing that, the first centre seen once; failing that, nothing.
// The region may be empty (zero or negative height). The image is not owned;
// a finder serves one search.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/result_point.h"
#include "engine/qrcode/alignment_pattern.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pavonis::qrcode {

class TAlignmentPatternFinder {
public:
    TAlignmentPatternFinder(const TBitMatrix& image, int32_t startX, int32_t startY, int32_t width,
                            int32_t height, float moduleSize,
                            TResultPointCallback resultPointCallback = nullptr);
    // The same with the caller's callback and centre list (emptied here, its
    // capacity kept), both borrowed for the finder's lifetime: a detector that
    // searches region after region allocates nothing for them.
    TAlignmentPatternFinder(const TBitMatrix& image, int32_t startX, int32_t startY, int32_t width,
                            int32_t height, float moduleSize, const TResultPointCallback& resultPointCallback,
                            std::vector<TAlignmentPattern>& centerStorage);
    TAlignmentPatternFinder(const TAlignmentPatternFinder&) = delete;
    TAlignmentPatternFinder& operator=(const TAlignmentPatternFinder&) = delete;

    std::optional<TAlignmentPattern> find();

private:
    using TStateCount = std::array<int32_t, 3>;

    bool hasAlignmentRatio(const TStateCount& counts) const;
    static float centerAtEnd(const TStateCount& counts, int32_t end);
    std::optional<float> checkVertical(int32_t i0, int32_t j0, int32_t limit, int32_t rowTotal);
    std::optional<TAlignmentPattern> examineCandidate(const TStateCount& counts, int32_t i, int32_t j);

    const TBitMatrix& image;
    std::vector<TAlignmentPattern> FOwnedCenters;
    std::vector<TAlignmentPattern>& possibleCenters; // FOwnedCenters or the caller's list
    int32_t startX;
    int32_t startY;
    int32_t width;
    int32_t height;
    float moduleSize;
    TStateCount crossCheckStateCount{};
    TResultPointCallback FOwnedCallback;
    const TResultPointCallback& resultPointCallback; // FOwnedCallback or the caller's
};

} // namespace pavonis::qrcode
