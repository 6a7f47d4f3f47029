// TSettings: what a user of the scanner window can choose, with the names the
// settings file and the command line use for each choice.
//
// The defaults are the window's standard behaviour: F10 with no modifier
// starts a scan, Enter follows the text, line breaks and tabs are typed as
// Enter and Tab, sounds play, every symbology is read.
//
//   THotKey key = *ParseHotKey("ctrl+shift+F9"); // HotKeyName(key) == "Ctrl+Shift+F9"
//   TSuffix suffix = *ParseSuffix("tab");          // SuffixName(suffix) == "tab"
//
// Parsing never throws: a name that is not understood gives nothing. Plain C++
// (no toolkit types) so that every window of the application shares the rules.
#pragma once

#include "app/cycle/keystroke_plan.h"
#include "engine/common/barcode_format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis {

// A function key F1-F12 with optional modifiers. Presses with any other modifier held (CapsLock and
// NumLock aside) are not this key.
struct THotKey {
    int32_t functionKey = 10; // 1..12
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    bool operator==(const THotKey&) const = default;
};

// "F10", "Ctrl+F9", "Shift+Alt+F12": modifiers (Ctrl, Shift, Alt; any order, any case, each at most
// once) joined to the key with '+'. Nothing for anything else (F0, F13, "Ctrl+", "Win+F1", ...).
std::optional<THotKey> ParseHotKey(std::string_view name);

// The canonical name: modifiers in the order Ctrl, Shift, Alt, then the key ("Ctrl+Alt+F2").
std::string HotKeyName(const THotKey& key);

// "enter", "tab", "none" (any case).
std::optional<TSuffix> ParseSuffix(std::string_view name);
std::string_view SuffixName(TSuffix suffix);

// "on"/"off" (also "true"/"false", "yes"/"no", "1"/"0"; any case).
std::optional<bool> ParseSwitch(std::string_view text);

// The symbologies the window can read (the engine's readers), in the order the settings list them.
std::span<const TBarcodeFormat> ReadableFormats();

// Comma-separated format names ("QR_CODE,EAN_13", any case); each must be one of ReadableFormats() and the
// list must not be empty. The result keeps the order of ReadableFormats() and holds no duplicates.
std::optional<std::vector<TBarcodeFormat>> ParseFormats(std::string_view list);
std::string FormatsName(const std::vector<TBarcodeFormat>& formats);

// The name a settings dialog shows for a symbology ("Code 39", "JAN-13 (EAN-13)", "QRコード", ...).
std::u16string FormatLabel(TBarcodeFormat format);

struct TSettings {
    THotKey hotKey;
    TTypingOptions typing;
    bool sounds = true;
    std::vector<TBarcodeFormat> formats{ReadableFormats().begin(), ReadableFormats().end()};

    // True when every readable symbology is selected.
    bool AllFormats() const;

    bool operator==(const TSettings&) const = default;
};

} // namespace pavonis
