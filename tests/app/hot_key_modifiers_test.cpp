// Hot-key presses on X11: only the key's own modifiers count; CapsLock and NumLock do not matter.
#include "app/platform/x11/hot_key_modifiers.h"

#include <gtest/gtest.h>

namespace pavonis::x11 {
namespace {

TEST(HotKeyModifiers, OnlyTheKeysOwnModifiersCount) {
    constexpr uint16_t NUM_LOCK = 16; // Mod2 on most servers
    constexpr uint16_t MOD4 = 64;     // the "Windows" key on most servers
    constexpr uint16_t BUTTON1 = 256; // a mouse button held: not a modifier
    const uint16_t plain = ModifierMask(THotKey{});
    const uint16_t ctrlF9 = ModifierMask(*ParseHotKey("Ctrl+F9"));
    const uint16_t all = ModifierMask(*ParseHotKey("Ctrl+Shift+Alt+F1"));
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(ctrlF9, CONTROL_MASK);
    EXPECT_EQ(all, CONTROL_MASK | SHIFT_MASK | MOD1_MASK);
    const struct {
        uint16_t state, wanted;
        bool counts;
    } cases[] = {
        {0, plain, true},
        {LOCK_MASK, plain, true},
        {NUM_LOCK, plain, true},
        {LOCK_MASK | NUM_LOCK, plain, true},
        {BUTTON1, plain, true},
        {SHIFT_MASK, plain, false},
        {CONTROL_MASK, plain, false},
        {MOD1_MASK, plain, false},
        {MOD4, plain, false},
        {CONTROL_MASK | NUM_LOCK, ctrlF9, true},
        {0, ctrlF9, false},
        {CONTROL_MASK | SHIFT_MASK, ctrlF9, false},
        {CONTROL_MASK | SHIFT_MASK | MOD1_MASK | LOCK_MASK, all, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModifiersMatch(c.state, c.wanted, NUM_LOCK), c.counts) << c.state << " " << c.wanted;
    }
    // Without a NumLock key on the server, Mod2 is an ordinary modifier.
    EXPECT_FALSE(ModifiersMatch(NUM_LOCK, plain, 0));
}

} // namespace
} // namespace pavonis::x11
