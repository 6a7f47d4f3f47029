// The settings as named text values: the one form every settings store keeps
// them in (QSettings on Linux, the registry on Windows), so that the key
// names, the value texts and the rule "a missing or unreadable value keeps
// its default" are the same for every window.
//
//   hotKey            "F10", "Ctrl+F9"
//   suffix            "enter", "tab", "none"
//   lineBreaksAndTabs "true", "false"
//   sounds            "true", "false"
//   formats           "CODE_39,QR_CODE,..."
//
//   for (const TSettingsValue& value : SettingsValues(settings)) store(value.key, value.text);
//   TSettings loaded = SettingsFromValues([&](std::string_view key) { return lookUp(key); });
#pragma once

#include "app/cycle/settings.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis {

struct TSettingsValue {
    std::string_view key;
    std::string text;

    bool operator==(const TSettingsValue&) const = default;
};

// Every setting, in the order listed above.
std::vector<TSettingsValue> SettingsValues(const TSettings& settings);

// The stored text of a key, or nothing when the store has none.
using TSettingsReader = std::function<std::optional<std::string>(std::string_view key)>;

// The settings a store holds; each value that is missing or not understood keeps its default.
TSettings SettingsFromValues(const TSettingsReader& read);

} // namespace pavonis
