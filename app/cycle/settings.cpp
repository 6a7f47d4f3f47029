// Settings names and their parsing (see settings.h).
#include "app/cycle/settings.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pavonis {

namespace {

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values other than EOF, and a plain char holding a non-ASCII byte can be negative. The
// hot key, suffix and switch parsers compare against lower-case literals, so they fold their input
// here first.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The order matters: ParseFormats returns its result in this order, and the default format list of
// TSettings is copied from here through ReadableFormats.
constexpr std::array<TBarcodeFormat, 10> READABLE_FORMATS = {
    TBarcodeFormat::CODE_39, TBarcodeFormat::CODE_93,     TBarcodeFormat::CODE_128, TBarcodeFormat::ITF,
    TBarcodeFormat::EAN_13,  TBarcodeFormat::EAN_8,       TBarcodeFormat::UPC_A,    TBarcodeFormat::UPC_E,
    TBarcodeFormat::QR_CODE, TBarcodeFormat::DATA_MATRIX,
};

} // namespace

// Takes modifiers off the front, one for each '+', and reads what is left as the key. "Ctrl+F9"
// sets ctrl on the first pass, leaves "F9", finds no further '+' and ends with functionKey 9.
std::optional<THotKey> ParseHotKey(std::string_view name) {
    THotKey key;
    for (;;) {
        const size_t plus = name.find('+');
        if (plus == std::string_view::npos) {
            break;
        }
        const std::string modifier = lower(name.substr(0, plus));
        bool* flag = modifier == "ctrl"    ? &key.ctrl
                     : modifier == "shift" ? &key.shift
                     : modifier == "alt"   ? &key.alt
                                           : nullptr;
        if (flag == nullptr || *flag) {
            return std::nullopt; // unknown or repeated modifier
        }
        *flag = true;
        // The '+' goes too, so "Ctrl+" leaves an empty name, which the length test below refuses.
        name.remove_prefix(plus + 1);
    }
    const std::string keyName = lower(name);
    // The length is tested first, so that the two index reads stay inside the string. A leading
    // zero is refused here, so "F01" is no second spelling of "F1".
    if (keyName.size() < 2 || keyName.size() > 3 || keyName[0] != 'f' || keyName[1] == '0') {
        return std::nullopt;
    }
    int32_t number = 0;
    for (size_t i = 1; i < keyName.size(); ++i) {
        if (keyName[i] < '0' || keyName[i] > '9') {
            return std::nullopt;
        }
        // "f12" gives 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. With at most two digits the number
        // cannot pass 99, so it cannot overflow.
        number = number * 10 + (keyName[i] - '0');
    }
    if (number < 1 || number > 12) {
        return std::nullopt;
    }
    key.functionKey = number;
    return key;
}

// Does not check functionKey: the name parses back to the same key only while the number is in
// 1..12.
std::string HotKeyName(const THotKey& key) {
    std::string name;
    if (key.ctrl) {
        name += "Ctrl+";
    }
    if (key.shift) {
        name += "Shift+";
    }
    if (key.alt) {
        name += "Alt+";
    }
    return name + "F" + std::to_string(key.functionKey);
}

std::optional<TSuffix> ParseSuffix(std::string_view name) {
    const std::string text = lower(name);
    if (text == "enter") {
        return TSuffix::Enter;
    }
    if (text == "tab") {
        return TSuffix::Tab;
    }
    if (text == "none") {
        return TSuffix::None;
    }
    return std::nullopt;
}

std::string_view SuffixName(TSuffix suffix) {
    switch (suffix) {
    case TSuffix::Enter:
        return "enter";
    case TSuffix::Tab:
        return "tab";
    case TSuffix::None:
        return "none";
    }
    // Reached only by a value outside the enumerators; the text is still one that ParseSuffix
    // accepts.
    return "enter";
}

std::optional<bool> ParseSwitch(std::string_view text) {
    const std::string value = lower(text);
    if (value == "on" || value == "true" || value == "yes" || value == "1") {
        return true;
    }
    if (value == "off" || value == "false" || value == "no" || value == "0") {
        return false;
    }
    return std::nullopt;
}

// The span views a constant of static storage, so it stays valid for the whole run.
std::span<const TBarcodeFormat> ReadableFormats() {
    return READABLE_FORMATS;
}

std::optional<std::vector<TBarcodeFormat>> ParseFormats(std::string_view list) {
    // One flag for each table entry, which removes duplicates and restores the table's order:
    // "QR_CODE,EAN_13,QR_CODE" sets flags 8 and 4 and gives EAN_13, QR_CODE.
    std::vector<bool> chosen(READABLE_FORMATS.size(), false);
    size_t position = 0;
    // The bound is inclusive so that an empty list, or the empty piece after a trailing comma, is
    // still looked up as a name instead of being passed over.
    while (position <= list.size()) {
        // The last piece has no comma, and find then returns npos. Capping it at the list's size
        // makes the next position size + 1, which ends the loop; npos + 1 would wrap to 0 and
        // start again.
        const size_t comma = std::min(list.find(',', position), list.size());
        const std::optional<TBarcodeFormat> format =
            barcodeFormatFromName(upper(list.substr(position, comma - position)));
        const auto* found = format ? std::find(READABLE_FORMATS.begin(), READABLE_FORMATS.end(), *format)
                                   : READABLE_FORMATS.end();
        // A known format missing from the table is refused like an unknown name, and one refusal
        // discards the whole list.
        if (found == READABLE_FORMATS.end()) {
            return std::nullopt;
        }
        chosen[static_cast<size_t>(found - READABLE_FORMATS.begin())] = true;
        position = comma + 1;
    }
    std::vector<TBarcodeFormat> formats;
    for (size_t i = 0; i < READABLE_FORMATS.size(); ++i) {
        if (chosen[i]) {
            formats.push_back(READABLE_FORMATS[i]);
        }
    }
    return formats;
}

std::string FormatsName(const std::vector<TBarcodeFormat>& formats) {
    std::string name;
    for (const TBarcodeFormat format : formats) {
        if (!name.empty()) {
            name += ',';
        }
        name += barcodeFormatName(format);
    }
    return name;
}

std::u16string FormatLabel(TBarcodeFormat format) {
    switch (format) {
    case TBarcodeFormat::CODE_39:
        return u"Code 39";
    case TBarcodeFormat::CODE_93:
        return u"Code 93";
    case TBarcodeFormat::CODE_128:
        return u"Code 128";
    case TBarcodeFormat::ITF:
        return u"ITF";
    case TBarcodeFormat::EAN_13:
        return u"JAN-13 (EAN-13)";
    case TBarcodeFormat::EAN_8:
        return u"JAN-8 (EAN-8)";
    case TBarcodeFormat::UPC_A:
        return u"UPC-A";
    case TBarcodeFormat::UPC_E:
        return u"UPC-E";
    case TBarcodeFormat::QR_CODE:
        return u"QRコード";
    case TBarcodeFormat::DATA_MATRIX:
        return u"データマトリックス";
    default: {
        // Widens char by char, which is right only for ASCII names.
        const std::string_view name = barcodeFormatName(format);
        return std::u16string(name.begin(), name.end());
    }
    }
}

// Tests that the table is contained in formats, not that the two are equal, so order and repeated
// entries do not matter.
bool TSettings::AllFormats() const {
    return std::all_of(READABLE_FORMATS.begin(), READABLE_FORMATS.end(), [this](TBarcodeFormat format) {
        return std::find(formats.begin(), formats.end(), format) != formats.end();
    });
}

} // namespace pavonis
