// The character-set guess for byte segments without ECI.
#include "engine/qrcode/string_utils.h"

#include <algorithm>

namespace pavonis {

// Picks a character set by ruling candidates out. A hint wins without the bytes being looked at.
// Otherwise one pass runs three independent checks side by side, each with its own flag and
// counters, and ends early once all three have failed. Sequences cut off at the end are then
// rejected and the survivors ranked: UTF-8 with multi-byte evidence first, Shift_JIS with long
// runs next, then the counts settle what is left. The overload taking decode hints only extracts
// the hint and forwards to the other.
std::string TStringUtils::guessEncoding(const std::vector<uint8_t>& bytes, const TDecodeHints* hints) {
    const std::string* characterSet =
        hints != nullptr ? hints->getIf<std::string>(TDecodeHintType::CHARACTER_SET) : nullptr;
    return guessEncoding(bytes, characterSet != nullptr ? *characterSet : std::string());
}

std::string TStringUtils::guessEncoding(const std::vector<uint8_t>& bytes,
                                        const std::string& characterSetHint) {
    if (!characterSetHint.empty()) {
        return characterSetHint;
    }
    const size_t length = bytes.size();
    bool isoPossible = true;
    bool sjisPossible = true;
    bool utf8Possible = true;
    int32_t utf8Pending = 0;
    int32_t utf8Two = 0;
    int32_t utf8Three = 0;
    int32_t utf8Four = 0;
    int32_t sjisPending = 0;
    int32_t katakanaCount = 0;
    int32_t katakanaRun = 0;
    int32_t doubleByteRun = 0;
    int32_t maxKatakanaRun = 0;
    int32_t maxDoubleByteRun = 0;
    int32_t isoHighCount = 0;
    const bool hasBom = length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;

    for (size_t i = 0; i < length && (isoPossible || sjisPossible || utf8Possible); ++i) {
        const int32_t value = bytes[i];

        // UTF-8: a lead byte 110xxxxx, 1110xxxx or 11110xxx announces 1, 2 or
        // 3 continuation bytes 10xxxxxx.
        if (utf8Possible) {
            if (utf8Pending > 0) {
                if ((value & 0x80) == 0) {
                    utf8Possible = false;
                } else {
                    --utf8Pending;
                }
            } else if ((value & 0x80) != 0) {
                if ((value & 0x40) == 0) {
                    utf8Possible = false;
                } else {
                    // Each further set bit of the lead byte adds one pending byte. For 0xE3 0x81
                    // 0x82 the lead raises utf8Pending to 2 and utf8Three to 1, and the next two
                    // bytes bring utf8Pending back to 0.
                    ++utf8Pending;
                    if ((value & 0x20) == 0) {
                        ++utf8Two;
                    } else {
                        ++utf8Pending;
                        if ((value & 0x10) == 0) {
                            ++utf8Three;
                        } else {
                            ++utf8Pending;
                            if ((value & 0x08) == 0) {
                                ++utf8Four;
                            } else {
                                utf8Possible = false;
                            }
                        }
                    }
                }
            }
        }

        // ISO-8859-1: 0x80-0x9F are control codes, not text. Symbols in
        // 0xA0-0xBF and the signs x and / are rare in real Latin-1 text.
        if (isoPossible) {
            if (value > 0x7F && value < 0xA0) {
                isoPossible = false;
            } else if (value > 0x9F && (value < 0xC0 || value == 0xD7 || value == 0xF7)) {
                ++isoHighCount;
            }
        }

        // Shift_JIS: half-width katakana 0xA1-0xDF stand alone; other bytes
        // above 0x7F lead a two-byte character whose second byte is
        // 0x40-0xFC without 0x7F.
        if (sjisPossible) {
            if (sjisPending > 0) {
                if (value < 0x40 || value == 0x7F || value > 0xFC) {
                    sjisPossible = false;
                } else {
                    --sjisPending;
                }
            } else if (value == 0x80 || value == 0xA0 || value > 0xEF) {
                sjisPossible = false;
            } else if (value > 0xA0 && value < 0xE0) {
                ++katakanaCount;
                doubleByteRun = 0;
                ++katakanaRun;
                maxKatakanaRun = std::max(maxKatakanaRun, katakanaRun);
            } else if (value > 0x7F) {
                // Runs count characters, not bytes: the second byte takes the pending branch above
                // and leaves both runs alone. So 0x93 0xFA 0x96 0x7B 0x8C 0xEA gives
                // maxDoubleByteRun 3.
                ++sjisPending;
                katakanaRun = 0;
                ++doubleByteRun;
                maxDoubleByteRun = std::max(maxDoubleByteRun, doubleByteRun);
            } else {
                katakanaRun = 0;
                doubleByteRun = 0;
            }
        }
    }

    // A lead byte still waiting for its partner when the data ends makes the set invalid, here and
    // for Shift_JIS below.
    if (utf8Possible && utf8Pending > 0) {
        utf8Possible = false;
    }
    if (sjisPossible && sjisPending > 0) {
        sjisPossible = false;
    }

    // Plain ASCII is valid in all three sets, so UTF-8 must show at least one multi-byte sequence
    // to win here.
    if (utf8Possible && (hasBom || utf8Two + utf8Three + utf8Four > 0)) {
        return "UTF-8";
    }
    if (sjisPossible && (defaultIsJapanese || maxKatakanaRun >= 3 || maxDoubleByteRun >= 3)) {
        return SHIFT_JIS;
    }
    // Both fit: two katakana in a row, or many rare Latin-1 symbols, suggest
    // Shift_JIS; otherwise Latin-1.
    if (isoPossible && sjisPossible) {
        // The bytes 0xB1 0xB2 are two katakana and give SJIS. Otherwise a tenth of the bytes is
        // the limit: 2 rare symbols in 20 bytes give SJIS, 1 in 20 gives ISO-8859-1. An empty
        // segment also gives SJIS, since 0 >= 0 holds.
        return (maxKatakanaRun == 2 && katakanaCount == 2) || static_cast<size_t>(isoHighCount) * 10 >= length
                   ? SHIFT_JIS
                   : "ISO-8859-1";
    }
    if (isoPossible) {
        return "ISO-8859-1";
    }
    if (sjisPossible) {
        return SHIFT_JIS;
    }
    if (utf8Possible) {
        return "UTF-8";
    }
    // Reached when every set has been ruled out, as by the single byte 0x80, which fails all three
    // checks.
    return PLATFORM_DEFAULT_ENCODING;
}

} // namespace pavonis
