// Built-in single-byte character sets: every single-byte set the engine
// names (US-ASCII, CP437, ISO-8859-1 to -16, windows-1250/1251/1252/1256).
// Windows has no code page for ISO-8859-10, -14 and -16, and its code pages
// for several others differ from iconv (ISO-8859-7, -8, -11, the windows-125x
// sets map bytes iconv leaves undefined). Decoded from these tables on every
// platform, a symbol gives the same text everywhere.
//
//   if (const TSingleByteTable* table = builtInSingleByteTable("ISO8859_14")) {
//       std::optional<std::u16string> text = decodeSingleByte(*table, bytes, length);
//   }
//
// The tables were read from glibc's iconv (scripts/generate-charset-tables);
// a test compares them with iconv on every POSIX build. Constant data only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pavonis {

// Marks a byte the set does not define.
constexpr char16_t UNDEFINED_BYTE = 0xFFFF;

struct TSingleByteTable {
    std::string_view name;                  // the set's preferred name, as iconv knows it
    std::array<std::string_view, 3> keys{}; // lookup keys (characterSetKey form); unused ones empty
    std::array<char16_t, 128> upperHalf{};  // byte 0x80 + i -> UTF-16 code unit, or UNDEFINED_BYTE
                                            // (every set keeps 0x00-0x7F as ASCII)
};

// Every built-in table.
std::span<const TSingleByteTable> builtInSingleByteTables();

// The table for a character-set name in any of its usual spellings
// ("ISO-8859-10", "ISO8859_10", "latin6"), or nullptr.
const TSingleByteTable* builtInSingleByteTable(const std::string& charsetName);

// The bytes decoded with the table; empty optional when a byte is not defined.
std::optional<std::u16string> decodeSingleByte(const TSingleByteTable& table, const uint8_t* bytes,
                                               size_t length);

} // namespace pavonis
