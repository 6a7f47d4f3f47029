// Settings names: hot keys, suffixes, switches, symbology lists, and the command line built on them.
#include "app/cycle/command_line.h"
#include "app/cycle/settings.h"
#include "app/cycle/settings_values.h"

#include <map>

#include <gtest/gtest.h>

namespace pavonis {
namespace {

// Each accepted text is parsed, written back in its canonical form and parsed again. The canonical
// form puts modifiers in the order Ctrl, Shift, Alt whatever order or case was typed, so
// "alt+SHIFT+f2" becomes "Shift+Alt+F2".
TEST(Settings, HotKeyNames) {
    const struct {
        const char* text;
        // Empty means the text must be rejected as a whole; the canonical column is then not
        // looked at.
        std::optional<THotKey> key;
        const char* canonical;
    } cases[] = {
        {"F10", THotKey{10, false, false, false}, "F10"},
        {"f1", THotKey{1, false, false, false}, "F1"},
        {"F12", THotKey{12, false, false, false}, "F12"},
        {"Ctrl+F9", THotKey{9, true, false, false}, "Ctrl+F9"},
        {"alt+SHIFT+f2", THotKey{2, false, true, true}, "Shift+Alt+F2"},
        {"Shift+Alt+Ctrl+F5", THotKey{5, true, true, true}, "Ctrl+Shift+Alt+F5"},
        {"F0", std::nullopt, ""},
        {"F13", std::nullopt, ""},
        {"F01", std::nullopt, ""},
        {"F", std::nullopt, ""},
        {"10", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"Ctrl+", std::nullopt, ""},
        {"Ctrl+Ctrl+F1", std::nullopt, ""},
        {"Win+F1", std::nullopt, ""},
        {"Ctrl-F1", std::nullopt, ""},
        {"F1+Ctrl", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHotKey(c.text), c.key);
        // Rejected texts stop here, since dereferencing an empty optional is undefined.
        if (c.key) {
            EXPECT_EQ(HotKeyName(*c.key), c.canonical);
            // The canonical name must parse to the same key, because it is also the form that gets
            // stored and read back.
            EXPECT_EQ(ParseHotKey(HotKeyName(*c.key)), c.key);
        }
    }
}

TEST(Settings, SuffixSwitchAndFormatNames) {
    EXPECT_EQ(ParseSuffix("enter"), TSuffix::Enter);
    EXPECT_EQ(ParseSuffix("TAB"), TSuffix::Tab);
    EXPECT_EQ(ParseSuffix("None"), TSuffix::None);
    EXPECT_EQ(ParseSuffix("space"), std::nullopt);
    // Written and parsed names have to stay in step, or a saved suffix would fall back to its
    // default on the next load.
    for (const TSuffix suffix : {TSuffix::Enter, TSuffix::Tab, TSuffix::None}) {
        EXPECT_EQ(ParseSuffix(SuffixName(suffix)), suffix);
    }
    EXPECT_EQ(ParseSwitch("On"), true);
    // The result is an optional, so this passes only for a parsed false; a rejected text would
    // compare unequal to false.
    EXPECT_EQ(ParseSwitch("false"), false);
    EXPECT_EQ(ParseSwitch("maybe"), std::nullopt);

    using F = TBarcodeFormat;
    // Case is ignored, the repeated QR_CODE collapses into one entry, and the result has CODE_39
    // first although it was typed second.
    EXPECT_EQ(ParseFormats("qr_code,CODE_39,QR_CODE"), (std::vector<F>{F::CODE_39, F::QR_CODE}));
    EXPECT_EQ(ParseFormats("DATA_MATRIX"), std::vector<F>{F::DATA_MATRIX});
    EXPECT_EQ(ParseFormats(""), std::nullopt);
    // A trailing comma spoils the whole list; the valid CODE_39 before it is not kept.
    EXPECT_EQ(ParseFormats("CODE_39,"), std::nullopt);
    EXPECT_EQ(ParseFormats("CODABAR"), std::nullopt); // no reader in the window
    EXPECT_EQ(FormatsName({F::CODE_39, F::QR_CODE}), "CODE_39,QR_CODE");
    // The full list must survive the round trip in the same order, as vector equality compares
    // position by position.
    const std::vector<F> all(ReadableFormats().begin(), ReadableFormats().end());
    EXPECT_EQ(ParseFormats(FormatsName(all)), all);
}

TEST(Settings, DefaultsAreTheStandardBehaviour) {
    const TSettings settings;
    EXPECT_EQ(HotKeyName(settings.hotKey), "F10");
    EXPECT_EQ(settings.typing.suffix, TSuffix::Enter);
    EXPECT_TRUE(settings.typing.lineBreaksAndTabs);
    EXPECT_TRUE(settings.sounds);
    EXPECT_TRUE(settings.AllFormats());
    // Changing the set of readable formats means changing this count too.
    EXPECT_EQ(settings.formats.size(), 10u);
    TSettings some;
    some.formats = {TBarcodeFormat::QR_CODE};
    EXPECT_FALSE(some.AllFormats());
}

TEST(Settings, StoredAsNamedTextsBadValuesKeepTheirDefaults) {
    TSettings chosen;
    chosen.hotKey = THotKey{9, true, false, true};
    chosen.typing = {TSuffix::Tab, false};
    chosen.sounds = false;
    chosen.formats = {TBarcodeFormat::EAN_13, TBarcodeFormat::QR_CODE};
    // The comparison covers order as well as keys and texts, so moving or renaming a stored value
    // fails here.
    const std::vector<TSettingsValue> values = SettingsValues(chosen);
    EXPECT_EQ(values, (std::vector<TSettingsValue>{{"hotKey", "Ctrl+Alt+F9"},
                                                   {"suffix", "tab"},
                                                   {"lineBreaksAndTabs", "false"},
                                                   {"sounds", "false"},
                                                   {"formats", "EAN_13,QR_CODE"}}));

    // The transparent comparator lets find take the string_view key without building a string.
    std::map<std::string, std::string, std::less<>> store;
    // The store is captured by reference, so the one reader sees every later change to the map.
    const TSettingsReader read = [&store](std::string_view key) -> std::optional<std::string> {
        const auto found = store.find(key);
        return found == store.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    EXPECT_EQ(SettingsFromValues(read), TSettings{}); // nothing stored: the defaults
    for (const TSettingsValue& value : values) {
        store[std::string(value.key)] = value.text;
    }
    EXPECT_EQ(SettingsFromValues(read), chosen);
    EXPECT_EQ(SettingsValues(SettingsFromValues(read)), values);

    // Four values become unreadable while lineBreaksAndTabs keeps the "false" stored above. Each
    // bad value falls back to its own default, not to the earlier choice, and does not affect its
    // neighbours.
    store["hotKey"] = "F13";
    store["suffix"] = "space";
    store["sounds"] = "loud";
    store["formats"] = "";
    TSettings expected;
    expected.typing.lineBreaksAndTabs = false; // still readable
    EXPECT_EQ(SettingsFromValues(read), expected);
}

TEST(Settings, FormatLabelsNameEveryReadableFormat) {
    EXPECT_EQ(FormatLabel(TBarcodeFormat::EAN_13), u"JAN-13 (EAN-13)");
    EXPECT_EQ(FormatLabel(TBarcodeFormat::QR_CODE), u"QRコード");
    // Going through the list makes a newly readable format without a label fail here.
    for (const TBarcodeFormat format : ReadableFormats()) {
        EXPECT_FALSE(FormatLabel(format).empty());
    }
}

TEST(CommandLine, OptionsOverrideTheSettings) {
    // Values are given both as a separate argument and after an equals sign. The repeated
    // --virtual-camera adds to a list in the order given, here d then e.
    const TCommandLine line =
        ParseCommandLine({"--hot-key", "ctrl+F9", "--suffix=tab", "--line-breaks", "off", "--sounds=off",
                          "--formats", "QR_CODE", "--virtual-camera", "d", "--virtual-camera=e"});
    ASSERT_EQ(line.error, "");
    TSettings settings;
    line.ApplyTo(settings);
    TSettings expected;
    expected.hotKey = THotKey{9, true, false, false};
    expected.typing = {TSuffix::Tab, false};
    expected.sounds = false;
    expected.formats = {TBarcodeFormat::QR_CODE};
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(line.virtualCameras, (std::vector<std::string>{"d", "e"}));
    EXPECT_FALSE(line.help);

    // Options not given leave the saved choices alone.
    TSettings saved = expected;
    // Only the suffix changes, from Tab to None; the hot key, sounds and formats set above must
    // stay as they were.
    ParseCommandLine({"--suffix", "none"}).ApplyTo(saved);
    expected.typing.suffix = TSuffix::None;
    EXPECT_EQ(saved, expected);
}

TEST(CommandLine, HelpVersionAndErrors) {
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"--version"}).version);
    EXPECT_NE(UsageText().find("--hot-key KEY"), std::string_view::npos);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(VersionText().rfind("pavonis ", 0), 0u);
    EXPECT_EQ(VersionText().back(), '\n');

    // Each row gives the full message, so rewording an error means editing it here. A bad list is
    // quoted whole, even though EAN_13 in it is readable by itself.
    const struct {
        std::vector<std::string_view> arguments;
        const char* error;
    } cases[] = {
        {{"--frobnicate"}, "unknown argument '--frobnicate'"},
        {{"--hot-key"}, "--hot-key needs a value"},
        {{"--hot-key", "F13"},
         "bad value 'F13' for --hot-key (F1 ... F12, optionally with Ctrl+, Shift+, Alt+)"},
        {{"--suffix=space"}, "bad value 'space' for --suffix (enter, tab or none)"},
        {{"--sounds", "loud"}, "bad value 'loud' for --sounds (on or off)"},
        {{"--formats", "EAN_13,PDF_417"},
         "bad value 'EAN_13,PDF_417' for --formats (a comma-separated list of the symbologies in --help)"},
        {{"--virtual-camera="}, "bad value '' for --virtual-camera (a folder)"},
        {{"F9"}, "unknown argument 'F9'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error);
    }
}

} // namespace
} // namespace pavonis
