// The platform half of text conversion (text_conversion.h): one
// implementation per platform, text_conversion_posix.cpp (iconv) and
// text_conversion_win32.cpp (Windows code pages); the build picks one.
//
// Called by convertToText only, with a non-empty name that is not one of the
// built-in character sets (character_set_tables.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pavonis::detail {

// The text the bytes spell in the named character set; empty optional for an
// unknown name or bytes that are not valid in the set.
std::optional<std::u16string> platformConvertToText(const uint8_t* bytes, size_t length,
                                                    const std::string& charsetName);

// The name as a lookup key: upper case, without '-' and '_' ("iso8859_1" and
// "ISO-8859-1" both give "ISO88591").
std::string characterSetKey(const std::string& name);

} // namespace pavonis::detail
