// TSettings as named text values (see settings_values.h).
#include "app/cycle/settings_values.h"

namespace pavonis {

namespace {

// The same constants serve writing and reading. Changing one leaves values stored under the old
// key unread, and that setting falls back to its default.
constexpr std::string_view HOT_KEY = "hotKey";
constexpr std::string_view SUFFIX = "suffix";
constexpr std::string_view LINE_BREAKS_AND_TABS = "lineBreaksAndTabs";
constexpr std::string_view SOUNDS = "sounds";
constexpr std::string_view FORMATS = "formats";

// The words must stay among those ParseSwitch accepts, because SettingsFromValues reads them back
// through it.
std::string switchText(bool on) {
    return on ? "true" : "false";
}

} // namespace

std::vector<TSettingsValue> SettingsValues(const TSettings& settings) {
    return {
        {HOT_KEY, HotKeyName(settings.hotKey)},
        {SUFFIX, std::string(SuffixName(settings.typing.suffix))},
        {LINE_BREAKS_AND_TABS, switchText(settings.typing.lineBreaksAndTabs)},
        {SOUNDS, switchText(settings.sounds)},
        {FORMATS, FormatsName(settings.formats)},
    };
}

TSettings SettingsFromValues(const TSettingsReader& read) {
    TSettings settings;
    // A missing value becomes an empty text and so takes the same path as an unreadable one: the
    // parser gives nothing and the default set above stays.
    const auto text = [&read](std::string_view key) { return read(key).value_or(std::string()); };
    // Each value is judged alone, so one bad text does not disturb the other settings.
    if (const auto key = ParseHotKey(text(HOT_KEY))) {
        settings.hotKey = *key;
    }
    if (const auto suffix = ParseSuffix(text(SUFFIX))) {
        settings.typing.suffix = *suffix;
    }
    if (const auto on = ParseSwitch(text(LINE_BREAKS_AND_TABS))) {
        settings.typing.lineBreaksAndTabs = *on;
    }
    if (const auto on = ParseSwitch(text(SOUNDS))) {
        settings.sounds = *on;
    }
    if (const auto formats = ParseFormats(text(FORMATS))) {
        settings.formats = *formats;
    }
    return settings;
}

} // namespace pavonis
