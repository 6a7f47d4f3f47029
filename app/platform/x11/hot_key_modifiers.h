// Which modifier bits of an X key event make a press of the hot key.
//
// The modifier bits of an X key event's state are Shift (1), Lock (2),
// Control (4) and Mod1..Mod5 (8..128); Alt is Mod1. A press counts when the
// bits held, with CapsLock (Lock) and NumLock left out, are exactly the hot
// key's own: Shift+F10 is not F10, and F10 with CapsLock or NumLock on is.
#pragma once

#include "app/cycle/settings.h"

#include <cstdint>

namespace pavonis::x11 {

constexpr uint16_t SHIFT_MASK = 1;
constexpr uint16_t LOCK_MASK = 2;
constexpr uint16_t CONTROL_MASK = 4;
constexpr uint16_t MOD1_MASK = 8; // Alt
constexpr uint16_t MODIFIER_BITS = 0xFF;

constexpr uint16_t ModifierMask(const THotKey& key) {
    return static_cast<uint16_t>((key.shift ? SHIFT_MASK : 0) | (key.ctrl ? CONTROL_MASK : 0) |
                                 (key.alt ? MOD1_MASK : 0));
}

constexpr bool ModifiersMatch(uint16_t state, uint16_t wanted, uint16_t numLockMask) {
    const uint16_t held = static_cast<uint16_t>(state & MODIFIER_BITS & ~(LOCK_MASK | numLockMask));
    return held == wanted;
}

} // namespace pavonis::x11
