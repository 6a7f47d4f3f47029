// TWin32KeyInjector: types a keystroke plan into the active window with
// SendInput.
//
// Every character goes as KEYEVENTF_UNICODE events (a character outside the
// Basic Multilingual Plane as its two UTF-16 units), so it arrives as itself
// whatever the keyboard layout, and no modifier key is ever pressed. Enter
// and Tab are the VK_RETURN and VK_TAB keys. Before the text and before each
// key press it waits (up to two seconds each time) until the hot key and
// every modifier (Shift, Ctrl, Alt, Windows) are up, so a Ctrl+F9 still held
// cannot turn Enter into Ctrl+Enter. SendKeys blocks until the last key is up:
// the window runs it on the typing thread (TKeyTypist).
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/cycle/settings.h"

#include <atomic>
#include <cstdint>

namespace pavonis::win32 {

class TWin32KeyInjector : public IKeyInjector {
public:
    // Throws std::runtime_error when Windows refuses an event (another desktop or a
    // higher-integrity window has the focus).
    void SendKeys(const std::vector<TKeyStep>& plan) override;

    // The hot key whose release typing waits for; may be called from any thread.
    void SetHotKey(const THotKey& key);

private:
    std::atomic<uint32_t> FHotKeyCode{0};
};

} // namespace pavonis::win32
