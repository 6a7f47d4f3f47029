// TITFReader: reads Interleaved 2 of 5 from one black row.
//
// A symbol is a start guard (four narrow elements: bar, space, bar, space),
// pairs of digits - the first digit in the five bars, the second in the five
// spaces between them, two of each five wide (three modules) - and an end guard
// (wide bar, narrow space, narrow bar). Both guards need white outside them of
// ten narrow widths (the narrow width measured on the start guard), or white up
// to the row's edge.
//
// The symbology has no check character, so only certain lengths are read:
// the ALLOWED_LENGTHS hint, else 6, 8, 10, 12, 14; any length above 14, and any
// length above every allowed length, is accepted too. Results are labelled ITF
// and carry the inner edges of the two guards as their points; nullptr when
// the row holds no valid symbol. The row is reversed while the end guard is
// searched and always restored before decodeRow returns.
#pragma once

#include "engine/linear/one_d_reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace pavonis {

class TITFReader : public TOneDReader {
public:
    static constexpr int32_t NARROW = 1;
    static constexpr int32_t WIDE = 3;
    static constexpr std::array<int32_t, 4> ITF_START{NARROW, NARROW, NARROW, NARROW};
    // The end guard as met from the row's right-hand end.
    static constexpr std::array<int32_t, 3> ITF_END_REVERSED{NARROW, NARROW, WIDE};
    // Five elements per digit, 0-9.
    static constexpr std::array<std::array<int32_t, 5>, 10> ITF_DIGIT_PATTERNS{{
        {NARROW, NARROW, WIDE, WIDE, NARROW}, // 0
        {WIDE, NARROW, NARROW, NARROW, WIDE}, // 1
        {NARROW, WIDE, NARROW, NARROW, WIDE}, // 2
        {WIDE, WIDE, NARROW, NARROW, NARROW}, // 3
        {NARROW, NARROW, WIDE, NARROW, WIDE}, // 4
        {WIDE, NARROW, WIDE, NARROW, NARROW}, // 5
        {NARROW, WIDE, WIDE, NARROW, NARROW}, // 6
        {NARROW, NARROW, NARROW, WIDE, WIDE}, // 7
        {WIDE, NARROW, NARROW, WIDE, NARROW}, // 8
        {NARROW, WIDE, NARROW, WIDE, NARROW}, // 9
    }};
    static constexpr std::array<int32_t, 5> ITF_DEFAULT_LENGTHS{6, 8, 10, 12, 14};
    static constexpr int32_t ITF_LONGEST_DEFAULT = 14;

    static constexpr int32_t ITF_AVG_LIMIT = (VARIANCE_SCALE * 42) / 100;     // 0.42 -> 107
    static constexpr int32_t ITF_ELEMENT_LIMIT = (VARIANCE_SCALE * 78) / 100; // 0.78 -> 199

    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override;

private:
    struct TRange {
        int32_t start;
        int32_t end; // exclusive
    };

    static int32_t firstBlackPixel(const TBitArray& row);
    // The first run of elements from rowOffset (a bar first) that matches
    // `pattern`, sliding the window one bar-space pair at a time.
    static std::optional<TRange> findPattern(const TBitArray& row, int32_t rowOffset,
                                             std::span<const int32_t> pattern);
    bool quietZoneValid(const TBitArray& row, int32_t patternStart) const;
    std::optional<TRange> locateStartGuard(const TBitArray& row);
    std::optional<TRange> locateEndGuard(TBitArray& row) const;
    static bool readDigit(std::span<const int32_t> counters, int32_t& digit);
    static bool readDigitPairs(const TBitArray& row, int32_t payloadStart, int32_t payloadEnd,
                               std::u16string& text);

    // Pixel width of one narrow element, from the start guard of the row
    // being decoded; both quiet-zone tests of that row use it.
    int32_t narrowWidth = 0;
    // The digits of the row being decoded, kept from row to row.
    std::u16string FDigits;
};

} // namespace pavonis
