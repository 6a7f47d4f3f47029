// TWin32HotKey: global atom and RegisterHotKey (see hot_key.h).
#include "app/platform/win32/hot_key.h"

#include <windows.h>
#undef AddAtom // the method, not the Win32 macro

namespace pavonis::win32 {

uint32_t FunctionKeyCode(const THotKey& key) {
    return static_cast<uint32_t>(VK_F1 + (key.functionKey - 1));
}

uint32_t TWin32HotKey::AddAtom(const std::u16string& name) {
    return GlobalAddAtomW(reinterpret_cast<const wchar_t*>(name.c_str()));
}

void TWin32HotKey::DeleteAtom(uint32_t atom) {
    GlobalDeleteAtom(static_cast<ATOM>(atom));
}

THotKeyRegistration TWin32HotKey::RegisterHotKey(uint32_t id, const THotKey& key) {
    const UINT code = FunctionKeyCode(key);
    if (MapVirtualKeyW(code, MAPVK_VK_TO_VSC) == 0) {
        return THotKeyRegistration::NoSuchKey;
    }
    UINT modifiers = MOD_NOREPEAT;
    modifiers |= key.ctrl ? MOD_CONTROL : 0u;
    modifiers |= key.shift ? MOD_SHIFT : 0u;
    modifiers |= key.alt ? MOD_ALT : 0u;
    if (::RegisterHotKey(FWindow, static_cast<int>(id), modifiers, code) == FALSE) {
        // ERROR_HOTKEY_ALREADY_REGISTERED is the one refusal a valid window and key can meet.
        return THotKeyRegistration::Taken;
    }
    return THotKeyRegistration::Registered;
}

void TWin32HotKey::UnregisterHotKey(uint32_t id) {
    ::UnregisterHotKey(FWindow, static_cast<int>(id));
}

} // namespace pavonis::win32
