// TWin32HotKey: F10 as a system-wide hot key of one window.
//
// The identifier is a global atom made from the given name (GlobalAddAtomW),
// F10 is registered without modifiers under it (RegisterHotKey), and its
// presses arrive at the window as WM_HOTKEY with the identifier in wParam.
// RegisterHotKey fails when another program holds F10 (error 1409).
#pragma once

#include "app/cycle/cycle_services.h"

// The window handle type, without <windows.h>; where <windows.h> came first,
// its AddAtom macro would rename the method below.
struct HWND__;
#undef AddAtom

namespace pavonis::win32 {

class TWin32HotKey : public IHotKeyService {
public:
    explicit TWin32HotKey(HWND__* window) : FWindow(window) {}

    uint32_t AddAtom(const std::u16string& name) override;
    void DeleteAtom(uint32_t atom) override;
    bool RegisterHotKey(uint32_t id) override;
    void UnregisterHotKey(uint32_t id) override;

private:
    HWND__* FWindow;
};

} // namespace pavonis::win32
