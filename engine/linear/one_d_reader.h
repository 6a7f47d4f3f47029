// TOneDReader: the base of every linear (one-dimensional) symbology reader.
//
// decode turns the search of a whole image into one-row searches: it visits
// rows 5 pixels apart from the middle outwards (middle, -5, +5, -10, +10, ...;
// the scan ends at the first row that falls off either edge), hands each black
// row to decodeRow, then the same row mirrored, and returns the first result.
// Under TRY_HARDER (without TRY_HARDER_WITHOUT_ROTATION) an image that gave
// nothing is scanned again turned a quarter turn counter-clockwise; such a
// result carries ORIENTATION metadata and points mapped back to the image
// passed in. A result of a mirrored row has its two points mirrored back.
//
// The two primitives every row reader shares: recordPattern measures a run of
// alternating bars and spaces; patternVariance scores one against an ideal
// pattern in 8-bit fixed point (lower is better, INT32_MAX for no match).
//
// A concrete reader overrides decodeRow; it returns nullptr when the row holds
// no readable symbol, never throws for that. Instances keep working storage,
// so one instance decodes one image at a time.
#pragma once

#include "engine/common/bit_array.h"
#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"
#include "engine/common/reader.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>

namespace pavonis {

class TOneDReader : public IReader {
public:
    // Fraction bits of the fixed-point variance arithmetic.
    static constexpr int32_t VARIANCE_SHIFT = 8;
    // The fixed-point value of a variance of 1.0.
    static constexpr int32_t VARIANCE_SCALE = 1 << VARIANCE_SHIFT;
    // What patternVariance returns for a run that does not match.
    static constexpr int32_t NO_MATCH = std::numeric_limits<int32_t>::max();

    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const TDecodeHints* hints) override;
    using IReader::decode;
    void reset() override {}

    // The symbol on row `rowNumber` (its pixels in `row`, set bit = black), or
    // nullptr. The result's two points lie on y = rowNumber.
    virtual std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, IBitArray& row,
                                                   const TDecodeHints* hints) = 0;

    // Measures counters.size() consecutive runs of alternating colour from
    // `start` (the first run has the colour of pixel `start`). True when all
    // were measured (the last may end at the row's end); false when the row
    // ended earlier or start >= row.Size(). Counters hold what was measured.
    static bool recordPattern(const IBitArray& row, int32_t start, std::span<int32_t> counters);

    // Average deviation of `counters` from `pattern` (widths in modules), in
    // units of VARIANCE_SCALE per module; NO_MATCH when the run has fewer
    // pixels than modules or any element deviates more than
    // maxIndividualVariance (also in VARIANCE_SCALE units per module).
    static int32_t patternVariance(std::span<const int32_t> counters, std::span<const int32_t> pattern,
                                   int32_t maxIndividualVariance);

private:
    std::unique_ptr<TReadResult> scanRows(TBinaryBitmap& image, const TDecodeHints* hints);
};

} // namespace pavonis
