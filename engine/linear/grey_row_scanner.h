// TGreyRowScanner: the linear readers on scan lines read from the grey
// profile (TGreyRowEdges) rather than from a binarizer's rows.
//
// Rows are visited from the middle outwards, ROW_STEP pixels apart, each as a
// band of BAND rows; every row is read by every reader given, left to right
// and mirrored (a symbol printed upside down). Weakly checked reads count only
// with a second line (row_agreement.h), read the same way. The result's
// points are in image pixels.
//
//   TGreyRowScanner scanner;
//   auto result = scanner.scan(grey.data(), width, height, readers, hints);
//
// Working rows belong to the instance and are reused while the width stays
// the same; one instance serves one thread at a time.
#pragma once

#include "engine/common/bit_array.h"
#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"
#include "engine/common/work_budget.h"
#include "engine/linear/grey_row_edges.h"
#include "engine/linear/one_d_reader.h"

#include <cstdint>
#include <memory>
#include <span>

namespace pavonis {

class TGreyRowScanner {
public:
    static constexpr int32_t ROW_STEP = 5;
    static constexpr int32_t BAND = 3;

    // The first symbol the readers find in the width x height grey image (row
    // after row, no padding), or nullptr. With a budget, each row handed to
    // the readers costs its edge count once per reader, and the scan ends
    // (nullptr) at the first row the budget refuses.
    std::unique_ptr<TReadResult> scan(const uint8_t* grey, int32_t width, int32_t height,
                                      std::span<TOneDReader* const> readers, const TDecodeHints* hints,
                                      TWorkBudget* budget = nullptr);

    // The rows visited by the last scan (for a debug view).
    const std::vector<int32_t>& Rows() const { return FRows; }

private:
    bool secondLineAgrees(const uint8_t* grey, int32_t width, int32_t height, TOneDReader& reader, int32_t y,
                          bool mirrored, const TReadResult& first, const TDecodeHints* hints);

    TGreyRowEdges FEdges;
    std::shared_ptr<TBitArray> FBits;
    std::shared_ptr<TBitArray> FSecond;
    TWeakReads FWeakReads;
    std::vector<int32_t> FRows;
};

} // namespace pavonis
