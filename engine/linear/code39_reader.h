// TCode39Reader: reads Code 39 from one black row.
//
// Each character is nine elements (five bars, four spaces), three of them
// wide. The reader classifies the nine widths as narrow or wide by a threshold
// taken from the widths themselves, looks the 9-bit value up in the character
// table, and reads from the first '*' start character to the next '*'. No
// quiet zone is needed before the start character; after the stop character
// the white space must be at least half the stop character's width unless the
// row ends there.
//
// Options, fixed at construction: a trailing modulo-43 check character
// (verified and removed) and full-ASCII expansion of the pairs $X, %X, +X, /X.
// Results are labelled CODE_39 and carry the middles of the start and stop
// characters as their two points.
#pragma once

#include "engine/linear/one_d_reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pavonis {

class TCode39Reader : public TOneDReader {
public:
    // The 44 characters, in table order; '*' (start/stop) at position 39.
    static constexpr std::string_view CODE39_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
    // Nine elements per character, bit 8 the first: a 1 bit is a wide element.
    static constexpr std::array<int32_t, 44> CODE39_ENCODINGS{
        0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, // 0-9
        0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, // A-J
        0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, // K-T
        0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0,                             // U-Z
        0x085, 0x184, 0x0C4, 0x094, 0x0A8, 0x0A2, 0x08A, 0x02A,               // - . space * $ / + %
    };
    static constexpr int32_t STAR_ENCODING = 0x094;

    explicit TCode39Reader(bool AUsingCheckDigit = false, bool AExtendedMode = false)
        : FUsingCheckDigit(AUsingCheckDigit), FExtendedMode(AExtendedMode) {}

    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override;

    // The nine widths as a 9-bit narrow/wide value, or -1 unless exactly three
    // are wide and no wide one is at least 1.5 times their average.
    static int32_t narrowWideBits(std::span<const int32_t> counters);
    // narrowWideBits(counters) == STAR_ENCODING, most windows decided by a
    // few comparisons: what the start search asks of each window.
    static bool isStartWindow(std::span<const int32_t, 9> counters);
    // Full-ASCII expansion; nothing when a pair is invalid or a shift
    // character ends the text.
    static std::optional<std::u16string> expandFullAscii(std::u16string_view text);

private:
    struct TRange {
        int32_t start;
        int32_t end; // exclusive
    };

    // The first '*' on the row, sliding a nine-element window one bar-space
    // pair at a time.
    static std::optional<TRange> findStartCharacter(const TBitArray& row, std::array<int32_t, 9>& counters);
    // The character of a 9-bit value, or nothing when no character has it.
    static std::optional<char> charForPattern(int32_t value);

    bool FUsingCheckDigit;
    bool FExtendedMode;
    std::array<int32_t, 9> FCounters{};
    std::string FDecodeRowResult;
    // The text of the row being read, kept like FDecodeRowResult.
    std::u16string FText;
};

} // namespace pavonis
