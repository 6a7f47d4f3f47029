// TWin32HotKey: global atom and RegisterHotKey (see hot_key.h).
#include "app/platform/win32/hot_key.h"

#include <windows.h>
#undef AddAtom // the method, not the Win32 macro

namespace pavonis::win32 {

uint32_t TWin32HotKey::AddAtom(const std::u16string& name) {
    return GlobalAddAtomW(reinterpret_cast<const wchar_t*>(name.c_str()));
}

void TWin32HotKey::DeleteAtom(uint32_t atom) {
    GlobalDeleteAtom(static_cast<ATOM>(atom));
}

bool TWin32HotKey::RegisterHotKey(uint32_t id) {
    return ::RegisterHotKey(FWindow, static_cast<int>(id), 0, VK_F10) != FALSE;
}

void TWin32HotKey::UnregisterHotKey(uint32_t id) {
    ::UnregisterHotKey(FWindow, static_cast<int>(id));
}

} // namespace pavonis::win32
