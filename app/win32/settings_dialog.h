// TWin32SettingsDialog: the settings dialog of the Windows window, with the
// X11 window's choices and labels: the hot key (Ctrl, Shift, Alt and F1-F12),
// the key after the text (Enter, Tab, none), line breaks and tabs as keys,
// the sounds, and the symbologies to read. OK stays disabled while no
// symbology is chosen.
//
//   TSettings chosen;
//   if (TWin32SettingsDialog::Run(owner, font, current, chosen)) { save and apply chosen }
//
// Run is modal: the owner is disabled while it runs its own message loop.
// The dialog's window class is "TPavonisSettings", caption "設定".
#pragma once

#include "app/cycle/settings.h"

#include <windows.h>

namespace pavonis::win32 {

class TWin32SettingsDialog {
public:
    // True when the user chose OK; `chosen` then holds the settings. The controls use `font`.
    static bool Run(HWND owner, HFONT font, const TSettings& current, TSettings& chosen);
};

} // namespace pavonis::win32
