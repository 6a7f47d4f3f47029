// TStringUtils: guesses the character set of a QR Code byte segment that no
// ECI designator announced, from the bytes themselves.
//
// The guess weighs UTF-8, ISO-8859-1 and Shift_JIS: a byte sequence invalid in
// a set rules it out; among the survivors multi-byte UTF-8 sequences, runs of
// Shift_JIS characters and the share of rare Latin-1 symbols decide. Always
// yields a name for the text conversion (engine/common/text_conversion.h).
#pragma once

#include "engine/common/decode_hints.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pavonis {

class TStringUtils {
public:
    // The platform default encoding: the guess when nothing else fits.
    static inline const std::string PLATFORM_DEFAULT_ENCODING = "ISO-8859-1";
    static inline const std::string SHIFT_JIS = "SJIS";
    static inline const std::string GB2312 = "GB2312";

    // The character-set hint itself when characterSetHint is not empty,
    // otherwise "UTF-8", "SJIS" or "ISO-8859-1" as the bytes suggest.
    static std::string guessEncoding(const std::vector<uint8_t>& bytes, const std::string& characterSetHint);
    // The same with the hint taken from CHARACTER_SET in hints (may be nullptr).
    static std::string guessEncoding(const std::vector<uint8_t>& bytes, const TDecodeHints* hints);

private:
    // Whether the platform default is a Japanese encoding; it is ISO-8859-1.
    static constexpr bool defaultIsJapanese = false;
};

} // namespace pavonis
