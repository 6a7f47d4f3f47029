// The window's settings in the registry of the current user, under
// HKEY_CURRENT_USER\Software\Pavonis\pavonis (where QSettings keeps the
// settings of organisation "Pavonis", application "pavonis" on Windows), one
// string value per setting with the names and texts of settings_values.h.
// A missing or unreadable value keeps its default; nothing throws.
//
//   TSettings settings = LoadRegistrySettings();
//   SaveRegistrySettings(settings);   // false when the key cannot be written
#pragma once

#include "app/cycle/settings.h"

namespace pavonis::win32 {

// The key below HKEY_CURRENT_USER.
inline constexpr wchar_t SETTINGS_REGISTRY_KEY[] = L"Software\\Pavonis\\pavonis";

// `keyPath` is a key below HKEY_CURRENT_USER (another one only for tests).
TSettings LoadRegistrySettings(const wchar_t* keyPath = SETTINGS_REGISTRY_KEY);
bool SaveRegistrySettings(const TSettings& settings, const wchar_t* keyPath = SETTINGS_REGISTRY_KEY);

} // namespace pavonis::win32
