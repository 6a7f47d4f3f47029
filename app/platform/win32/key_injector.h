// TWin32KeyInjector: types a keystroke plan into the active window with
// SendInput.
//
// Every character goes as KEYEVENTF_UNICODE events (a character outside the
// Basic Multilingual Plane as its two UTF-16 units), so it arrives as itself
// whatever the keyboard layout, and no modifier key is ever pressed. Enter is
// the VK_RETURN key. Typing first waits (up to two seconds) for F10 to be
// released, so the hot key's own release cannot mix with the text.
#pragma once

#include "app/cycle/cycle_services.h"

namespace pavonis::win32 {

class TWin32KeyInjector : public IKeyInjector {
public:
    // Throws std::runtime_error when Windows refuses an event (another desktop or a
    // higher-integrity window has the focus).
    void SendKeys(const std::vector<TKeyStep>& plan) override;
};

} // namespace pavonis::win32
