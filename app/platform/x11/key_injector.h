// TX11KeyInjector: types a keystroke plan into the focused window with XTest.
//
// Every character is produced by its own keysym, independent of the keyboard
// layout: a character that sits on the first level of a key of the current
// layout group is typed with that key; any other character is typed with a
// spare keycode (one with no symbols) remapped to the character's keysym for
// the press and restored afterwards. No modifier is ever pressed; CapsLock is
// released for the typing and restored after it. Texts needing more distinct
// remapped characters than there are spare keycodes are typed in chunks.
// Enter and Tab steps press the layout's Return and Tab keys.
// Typing waits (up to two seconds) for the hot key and every modifier key
// (Shift, Control, Alt, ...) to be released first, and again before each key
// press: while the hot key is held, the grab would route the keys to our own
// window, and a modifier still held from Ctrl+F9 would turn the text into
// shortcuts.
//
// SendKeys blocks until the last key is up: call it from a thread of its own
// (TKeyTypist). The hot key's code may be changed from another thread.
#pragma once

#include "app/cycle/cycle_services.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct _XDisplay;

namespace pavonis::x11 {

class TX11KeyInjector : public IKeyInjector {
public:
    // Opens its own connection to the display named by $DISPLAY; throws std::runtime_error when that fails
    // or the server lacks the XTEST extension.
    explicit TX11KeyInjector(uint8_t hotKeyCode);
    ~TX11KeyInjector() override;
    TX11KeyInjector(const TX11KeyInjector&) = delete;
    TX11KeyInjector& operator=(const TX11KeyInjector&) = delete;

    // Throws std::runtime_error (before typing anything) when a character can be neither found in the
    // layout nor mapped because the keyboard has no spare keycode.
    void SendKeys(const std::vector<TKeyStep>& plan) override;

    // The key code of the hot key now registered (0 for none).
    void SetHotKeyCode(uint8_t code) { FHotKeyCode = code; }

private:
    // Key codes of the hot key and of the modifiers other than Lock.
    std::vector<uint8_t> WatchedKeys();
    bool AnyDown(const std::vector<uint8_t>& watched);
    void WaitForRelease(const std::vector<uint8_t>& watched);
    void PressWhenReleased(uint8_t code, const std::vector<uint8_t>& watched);

    _XDisplay* FDisplay = nullptr;
    std::atomic<uint8_t> FHotKeyCode;
};

} // namespace pavonis::x11
