// TSettings in the registry (see settings_registry.h).
#include "app/platform/win32/settings_registry.h"

#include "app/cycle/settings_values.h"

#include <windows.h>

#include <string>

namespace pavonis::win32 {

namespace {

// Setting names and texts are ASCII.
std::wstring wide(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// Asks twice: the first query returns only type and size, the second fetches the text. A value
// that is missing, not REG_SZ or over 4096 bytes gives nullopt, while one with a character above
// 0x7F gives an empty string.
std::optional<std::string> readString(HKEY key, std::string_view name) {
    const std::wstring valueName = wide(name);
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ || bytes > 4096) {
        return std::nullopt;
    }
    // One character more than the reported size, so the text ends in a null even if it was stored
    // without one.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    // The second query has set size to the bytes really copied; cutting at the first null keeps
    // the stored terminator out of the result.
    text.resize(wcsnlen(text.c_str(), size / sizeof(wchar_t)));
    std::string result;
    for (const wchar_t c : text) {
        if (c > 0x7F) {
            return std::string(); // not a name this program writes: unreadable, keeps its default
        }
        result += static_cast<char>(c);
    }
    return result;
}

} // namespace

// A key that cannot be opened gives the defaults. The lambda uses the open handle, so it is valid
// only until RegCloseKey.
TSettings LoadRegistrySettings(const wchar_t* keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return TSettings{};
    }
    const TSettings settings =
        SettingsFromValues([key](std::string_view name) { return readString(key, name); });
    RegCloseKey(key);
    return settings;
}

// Creates the key when it does not exist yet.
bool SaveRegistrySettings(const TSettings& settings, const wchar_t* keyPath) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    bool written = true;
    for (const TSettingsValue& value : SettingsValues(settings)) {
        const std::wstring text = wide(value.text);
        // The size is in bytes and includes the terminator: "F10" is stored as 8 bytes. The call
        // stands before "&& written", so one failure does not keep the later values from being
        // written.
        written = RegSetValueExW(key, wide(value.key).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
                  written;
    }
    RegCloseKey(key);
    return written;
}

} // namespace pavonis::win32
