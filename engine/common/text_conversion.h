// Text conversion by character-set name: bytes in a named character set to
// UTF-16 text. The only place the engine touches the platform's converter:
// iconv on POSIX systems (text_conversion_posix.cpp), code pages on Windows
// (text_conversion_win32.cpp), and built-in tables for the sets Windows has
// no code page for (character_set_tables.h), used on every platform.
//
// Accepts the names the QR Code decoder uses ("ISO-8859-1", "SJIS", "UTF-8",
// "GB2312", the names of the ECI table, also in their underscore spellings
// such as "ISO8859_1" or "EUC_KR") and any further name the platform knows.
// Shift_JIS is read as the Windows code page 932 variant, which keeps 0x5C and
// 0x7E as backslash and tilde. Safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pavonis {

// The text the bytes spell in the character set charsetName; empty optional
// when the name is unknown or the bytes are not valid in that set (including
// a sequence cut off at the end).
std::optional<std::u16string> convertToText(const uint8_t* bytes, size_t length,
                                            const std::string& charsetName);

inline std::optional<std::u16string> convertToText(const std::vector<uint8_t>& bytes,
                                                   const std::string& charsetName) {
    return convertToText(bytes.data(), bytes.size(), charsetName);
}

} // namespace pavonis
