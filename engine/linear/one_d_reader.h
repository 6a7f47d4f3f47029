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
// A weakly checked read counts only when a second row agrees (see
// row_agreement.h); otherwise the scan goes on with the next row.
//
// The two primitives every row reader shares: recordPattern measures a run of
// alternating bars and spaces; patternVariance scores one against an ideal
// pattern in 8-bit fixed point (lower is better, INT32_MAX for no match).
// findStartWindow slides a window of runs along a row to find a start pattern.
//
// A concrete reader overrides decodeRow; it returns nullptr when the row holds
// no readable symbol, never throws for that. Instances keep working storage
// (their rows, reused from image to image), so one instance decodes one image
// at a time. A row loop hands the results it drops (a weak read no second line
// agrees with) back through recycle; readers that make their results with
// makeResult reuse them, so noise whose check digit happens to pass costs no
// heap allocation either.
#pragma once

#include "engine/common/bit_array.h"
#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"
#include "engine/common/reader.h"
#include "engine/linear/row_agreement.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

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
    // The two halves of decode: the image's rows, and the rows of `rotated`
    // (the image turned a quarter counter-clockwise, as
    // TBinaryBitmap::rotateCounterClockwise makes it) with the result's
    // points and orientation given in the unturned image. Whether the turn
    // is wanted (TRY_HARDER) is the caller's question.
    virtual std::unique_ptr<TReadResult> decodeRows(TBinaryBitmap& image, const TDecodeHints* hints) {
        return scanRows(image, hints);
    }
    virtual std::unique_ptr<TReadResult> decodeRotated(TBinaryBitmap& rotated, const TDecodeHints* hints);
    // Whether decode turns the image when its rows found nothing.
    static bool wantsRotation(TBinaryBitmap& image, const TDecodeHints* hints);
    void reset() override {}

    // The symbol on row `rowNumber` (its pixels in `row`, set bit = black), or
    // nullptr. The result's two points lie on y = rowNumber.
    virtual std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                                   const TDecodeHints* hints) = 0;

    // Measures counters.size() consecutive runs of alternating colour from
    // `start` (the first run has the colour of pixel `start`). True when all
    // were measured (the last may end at the row's end); false when the row
    // ended earlier or start >= row.Size(). Counters hold what was measured.
    static bool recordPattern(const TBitArray& row, int32_t start, std::span<int32_t> counters);

    // Average deviation of `counters` from `pattern` (widths in modules), in
    // units of VARIANCE_SCALE per module; NO_MATCH when the run has fewer
    // pixels than modules or any element deviates more than
    // maxIndividualVariance (also in VARIANCE_SCALE units per module).
    static int32_t patternVariance(std::span<const int32_t> counters, std::span<const int32_t> pattern,
                                   int32_t maxIndividualVariance);

    // Pixel columns of a run of elements: [start, end).
    struct TWindow {
        int32_t start;
        int32_t end;
    };

    // Walks the row from its first black pixel, run by run, keeping the last
    // counters.size() runs (an even count, bar first) in counters. Each time
    // the window is full and the run after it has begun, accept(start, end)
    // judges it (counters hold its runs); the first accepted window is
    // returned. Otherwise the window slides by one bar-space pair. Nothing
    // when the row ends first (so the window never touches the row's end).
    template <typename TAccept>
    static std::optional<TWindow> findStartWindow(const TBitArray& row, std::span<int32_t> counters,
                                                  TAccept&& accept) {
        const int32_t width = row.Size();
        const int32_t rowOffset = row.getNextSet(0);
        if (rowOffset >= width) {
            return std::nullopt;
        }
        std::fill(counters.begin(), counters.end(), 0);
        const size_t last = counters.size() - 1;
        size_t counterPosition = 0;
        int32_t patternStart = rowOffset;
        bool black = true;
        int32_t position = rowOffset;
        // Each colour change closes one element of the window.
        while (true) {
            const int32_t runEnd =
                std::min(black ? row.getNextUnset(position) : row.getNextSet(position), width);
            counters[counterPosition] += runEnd - position;
            position = runEnd;
            if (position >= width) {
                return std::nullopt;
            }
            if (counterPosition == last) {
                if (accept(patternStart, position)) {
                    return TWindow{patternStart, position};
                }
                // Slide the window by one bar-space pair.
                patternStart += counters[0] + counters[1];
                std::copy(counters.begin() + 2, counters.end(), counters.begin());
                counters[last - 1] = 0;
                counters[last] = 0;
                counterPosition = last - 1;
            } else {
                ++counterPosition;
            }
            counters[counterPosition] = 0; // the run just started is counted on the next pass
            black = !black;
        }
    }

    // The second-line rule of row_agreement.h on `image`: true when `first`
    // (read on row rowNumber, mirrored or not) needs no second line, agrees
    // with a weak read of an earlier row in `earlier`, or a second row of the
    // image, read the same way, gives the same symbol; otherwise `first` is
    // kept in `earlier`. `hints` should carry no point callback (the second
    // line reports none).
    bool secondLineAgrees(TBinaryBitmap& image, int32_t rowNumber, bool mirrored, const TReadResult& first,
                          const TDecodeHints* hints, TWeakReads& earlier);

    // Takes back a result of this reader's decodeRow that the caller drops;
    // a later makeResult reuses its storage. Keeps at most two (the first
    // line and the second line); nullptr is ignored.
    virtual void recycle(std::unique_ptr<TReadResult> result);

protected:
    // A result for a row read (see TReadResult::assign): a recycled one when
    // there is one, else a new one.
    std::unique_ptr<TReadResult> makeResult(std::u16string_view text, std::span<const TResultPoint> points,
                                            TBarcodeFormat format);

private:
    std::unique_ptr<TReadResult> scanRows(TBinaryBitmap& image, const TDecodeHints* hints);

    // The rows scanRows and secondLineAgrees read into, kept from image to
    // image while the width stays the same.
    std::shared_ptr<TBitArray> FRow;
    std::shared_ptr<TBitArray> FSecondRow;
    // The weak reads of the image scanRows is on, kept with their storage.
    TWeakReads FWeakReads;
    std::array<std::unique_ptr<TReadResult>, 2> FSpareResults;
};

} // namespace pavonis
