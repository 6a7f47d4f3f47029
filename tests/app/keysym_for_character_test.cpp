// Keysyms for typed characters: Latin-1 as the code point, everything else in the Unicode keysym range.
#include "app/platform/x11/keysym_for_character.h"

#include <gtest/gtest.h>

namespace pavonis::x11 {
namespace {

TEST(KeysymForCharacter, LatinOneAndUnicodeRanges) {
    const struct {
        char32_t c;
        uint32_t keysym;
    } cases[] = {
        {U' ', 0x20},       {U'a', 0x61},       {U'~', 0x7E},        {U'\x00A0', 0xA0},        {U'ÿ', 0xFF},
        {U'Ā', 0x01000100}, {U'€', 0x010020AC}, {U'日', 0x010065E5}, {U'\x1F600', 0x0101F600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeysymForCharacter(c.c), c.keysym) << static_cast<uint32_t>(c.c);
    }
}

} // namespace
} // namespace pavonis::x11
