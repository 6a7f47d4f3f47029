// The built-in single-byte tables against the C library's iconv: every byte
// of every table, so a regenerated or hand-edited table cannot drift.
#include "engine/common/character_set_tables.h"
#include "engine/common/text_conversion.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace pavonis {
namespace {

// One byte through iconv; UNDEFINED_BYTE when iconv rejects it.
char16_t iconvCharacter(iconv_t handle, uint8_t byte) {
    char input[1] = {static_cast<char>(byte)};
    // Room for four UTF-16 units, so a byte that expands to more than one unit is still converted
    // and then turned away by the length test below.
    char output[8] = {};
    char* in = input;
    char* out = output;
    size_t inLeft = 1;
    size_t outLeft = sizeof output;
    // A call with null buffers puts the handle back in its initial state, so a rejected byte
    // leaves nothing behind for the next one on the same handle.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || sizeof output - outLeft != 2) {
        return UNDEFINED_BYTE;
    }
    // Little-endian pair: 0xAC, 0x20 gives 0x20AC. The uint8_t casts keep a negative char from
    // sign-extending over the high byte.
    return static_cast<char16_t>(static_cast<uint8_t>(output[0]) | (static_cast<uint8_t>(output[1]) << 8));
}

TEST(CharacterSetTables, EveryByteMatchesIconv) {
    // Guards the loop: an empty or shortened table list would otherwise pass unnoticed.
    ASSERT_GE(builtInSingleByteTables().size(), 21u);
    for (const TSingleByteTable& table : builtInSingleByteTables()) {
        // Naming the byte order keeps iconv from writing a byte order mark, which would break the
        // two-byte length test.
        const iconv_t handle = iconv_open("UTF-16LE", std::string(table.name).c_str());
        ASSERT_NE(handle, reinterpret_cast<iconv_t>(-1)) << table.name;
        // The counter is wider than a byte; a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int32_t value = 0; value < 256; ++value) {
            const auto byte = static_cast<uint8_t>(value);
            const char16_t expected = iconvCharacter(handle, byte);
            const auto text = convertToText(&byte, 1, std::string(table.name));
            if (expected == UNDEFINED_BYTE) {
                EXPECT_FALSE(text.has_value()) << table.name << " byte " << value;
            } else {
                ASSERT_TRUE(text.has_value()) << table.name << " byte " << value;
                EXPECT_EQ(*text, std::u16string(1, expected)) << table.name << " byte " << value;
            }
        }
        iconv_close(handle);
    }
}

TEST(CharacterSetTables, EveryKeyFindsItsTable) {
    for (const TSingleByteTable& table : builtInSingleByteTables()) {
        // Compares addresses, so the lookup has to return the listed table itself.
        EXPECT_EQ(builtInSingleByteTable(std::string(table.name)), &table) << table.name;
        for (const std::string_view key : table.keys) {
            // Unused key slots are empty, and an empty name must find no table, as checked below.
            if (!key.empty()) {
                EXPECT_EQ(builtInSingleByteTable(std::string(key)), &table) << key;
            }
        }
    }
    EXPECT_EQ(builtInSingleByteTable("UTF-8"), nullptr);
    EXPECT_EQ(builtInSingleByteTable("ISO-8859-12"), nullptr);
    EXPECT_EQ(builtInSingleByteTable(""), nullptr);
}

} // namespace
} // namespace pavonis
