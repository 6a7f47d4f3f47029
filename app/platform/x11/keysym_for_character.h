// The X keysym that stands for a character, so that a key mapped to it types exactly that character.
//
// Latin-1 characters have keysyms equal to their code points; every other
// Unicode character has the keysym 0x01000000 + code point.
#pragma once

#include <cstdint>

namespace pavonis::x11 {

constexpr uint32_t KeysymForCharacter(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<uint32_t>(c);
    }
    return 0x01000000u + static_cast<uint32_t>(c);
}

} // namespace pavonis::x11
