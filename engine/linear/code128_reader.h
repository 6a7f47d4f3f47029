// TCode128Reader: reads Code 128 from one black row.
//
// A symbol is a start code (103 Start A, 104 Start B, 105 Start C) with white
// in front of it of at least half its width (or up to the row's start), data
// code values, a modulo-103 check character and the stop code 106 followed by
// white of at least half a character (or up to the row's end). Each code value
// is six elements of 11 modules, scored with patternVariance against all 107
// patterns; the best one below CODE128_AVG_LIMIT wins.
//
// Code values are read through the three code sets: A (upper case and control
// characters), B (printable ASCII), C (digit pairs), with Shift (one value in
// the other of A/B), FNC4 (Latin-1 upper half: one character, or latched by two
// in a row), FNC1 ("]C1" at the front, else the group separator 29, only with
// the ASSUME_GS1 hint) and FNC2/FNC3 (ignored). The result carries the text,
// the raw code values (start code, data, check character, 106) as its raw
// bytes, the middles of the start code and the stop pattern as its two points,
// and the format CODE_128; nullptr when the row holds no valid symbol.
#pragma once

#include "engine/linear/one_d_reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pavonis {

class TCode128Reader : public TOneDReader {
public:
    // Element widths in modules, bar first, by code value. The stop pattern
    // (106) has seven elements; its seventh is the final two-module bar.
    using TPattern = std::array<int32_t, 7>;
    static const std::array<TPattern, 107>& CODE128_PATTERNS();
    // Number of elements of the pattern of a code value (6, or 7 for the stop).
    static constexpr size_t patternLength(int32_t code) { return code == CODE_STOP ? 7 : 6; }

    static constexpr int32_t CODE128_AVG_LIMIT = (VARIANCE_SCALE * 25) / 100;     // 0.25 -> 64
    static constexpr int32_t CODE128_ELEMENT_LIMIT = (VARIANCE_SCALE * 70) / 100; // 0.7 -> 179

    // Code values with a special meaning.
    static constexpr int32_t CODE_FNC_3 = 96;
    static constexpr int32_t CODE_FNC_2 = 97;
    static constexpr int32_t CODE_SHIFT = 98;
    static constexpr int32_t CODE_CODE_C = 99;
    static constexpr int32_t CODE_CODE_B = 100; // FNC4 while in code set B
    static constexpr int32_t CODE_CODE_A = 101; // FNC4 while in code set A
    static constexpr int32_t CODE_FNC_1 = 102;
    static constexpr int32_t CODE_START_A = 103;
    static constexpr int32_t CODE_START_B = 104;
    static constexpr int32_t CODE_START_C = 105;
    static constexpr int32_t CODE_STOP = 106;

    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override;

    // The start code whose widths `counters` match best (patternVariance under
    // CODE128_AVG_LIMIT, the lower code value on a tie), or -1.
    static int32_t bestStartCode(std::span<const int32_t, 6> counters);

private:
    struct TStart {
        int32_t patternStart;
        int32_t patternEnd; // exclusive
        int32_t startCode;
    };

    // The first start code with enough white in front of it.
    static std::optional<TStart> findStartCode(const TBitArray& row);
    // Measures six elements at rowOffset into counters and sets code to the
    // best-matching code value; false (code -1) when nothing matches.
    static bool readCode(const TBitArray& row, std::array<int32_t, 6>& counters, int32_t rowOffset,
                         int32_t& code);

    std::array<int32_t, 6> FCounters{};
    std::vector<uint8_t> FRawCodes;
    std::u16string FText; // the row's text while it is decoded
};

} // namespace pavonis
