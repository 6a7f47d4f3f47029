// TCode93Reader: reads Code 93 from one black row.
//
// Each character is nine modules: three bars and three spaces of one to four
// modules each. The reader rounds the six measured widths to whole modules,
// turns them into a 9-bit module pattern (bit 8 the first module, 1 = bar) and
// looks that up in the character table. A symbol runs from a '*' start
// character to a '*' stop character followed by a black termination bar; no
// quiet zone is checked on either side.
//
// The last two characters before the stop are the check characters C and K
// (weighted modulo-47 sums, weights cycling up to 20 and 15); both must hold
// and are removed. The four shift characters, stored as 'a' .. 'd', are always
// expanded with the character after them (full ASCII). Results are labelled
// CODE_93 and carry the middles of the start and stop characters as their
// points; nullptr when the row holds no valid symbol.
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

class TCode93Reader : public TOneDReader {
public:
    // The 48 characters in table order; 'a' .. 'd' are the shift characters
    // ($), (%), (/), (+) and '*' is the start/stop character.
    static constexpr std::string_view CODE93_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
    // Nine modules per character, bit 8 the first module: a 1 bit is a bar module.
    static constexpr std::array<int32_t, 48> CODE93_ENCODINGS{
        0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, // 0-9
        0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134, // A-J
        0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, // K-T
        0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,                             // U-Z
        0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE,                      // - . space $ / + %
        0x126, 0x1DA, 0x1D6, 0x132, 0x15E,                                    // a b c d *
    };
    static constexpr int32_t CODE93_STAR_ENCODING = 0x15E;

    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override;

    // The 9-bit module pattern of six widths (each rounded to the nearest
    // whole number of modules, halves upwards), or -1 when an element rounds
    // to fewer than one or more than four modules. Widths that do not add up to
    // nine modules give a value that is in no table entry.
    static int32_t modulePattern(std::span<const int32_t> counters);
    // True when the C and K check characters (the last two of `text`) match
    // the characters before them.
    static bool checkCharactersValid(std::string_view text);
    // Expands each shift character 'a' .. 'd' with the character after it;
    // nothing when a pair is invalid or a shift character ends the text.
    static std::optional<std::u16string> expandFullAscii(std::string_view text);

private:
    struct TRange {
        int32_t start;
        int32_t end; // exclusive
    };

    // The first '*' on the row, sliding a six-element window one bar-space
    // pair at a time.
    static std::optional<TRange> findStartCharacter(const TBitArray& row, std::array<int32_t, 6>& counters);
    static std::optional<char> charForPattern(int32_t value);
    static bool checkCharacterValid(std::string_view text, size_t checkPosition, int32_t weightMax);

    std::array<int32_t, 6> FCounters{};
    std::string FDecodeRowResult;
};

} // namespace pavonis
