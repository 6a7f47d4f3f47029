// TWin32HotKey: the scan hot key (F10 unless the settings choose another) as
// a system-wide hot key of one window.
//
// The identifier is a global atom made from the given name (GlobalAddAtomW);
// the function key is registered under it with exactly its modifiers
// (RegisterHotKey with MOD_NOREPEAT, so holding the key does not repeat the
// press), and its presses arrive at the window as WM_HOTKEY with the
// identifier in wParam. Windows itself matches the modifiers exactly:
// Shift+F10 is not F10. A key another program holds (error 1409) gives Taken;
// a function key the keyboard layout has no scan code for gives NoSuchKey.
#pragma once

#include "app/cycle/cycle_services.h"

// The window handle type, without <windows.h>; where <windows.h> came first,
// its AddAtom macro would rename the method below.
struct HWND__;
#undef AddAtom

namespace pavonis::win32 {

// The virtual-key code of the hot key's function key (VK_F1 .. VK_F12).
uint32_t FunctionKeyCode(const THotKey& key);

class TWin32HotKey : public IHotKeyService {
public:
    explicit TWin32HotKey(HWND__* window) : FWindow(window) {}

    uint32_t AddAtom(const std::u16string& name) override;
    void DeleteAtom(uint32_t atom) override;
    THotKeyRegistration RegisterHotKey(uint32_t id, const THotKey& key) override;
    void UnregisterHotKey(uint32_t id) override;

private:
    HWND__* FWindow;
};

} // namespace pavonis::win32
