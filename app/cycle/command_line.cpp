// Command-line options of the scanner window (see command_line.h).
#include "app/cycle/command_line.h"

#include "pavonis/version.h"

namespace pavonis {

namespace {

// Turns the program's arguments into a TCommandLine and lays the choices found there over a
// TSettings. Parsing ends at the first error, but choices read before it stay set, so the error
// has to be checked before ApplyTo is used. Help and version are merely flagged while parsing;
// UsageText and VersionText supply their texts.
constexpr std::string_view USAGE =
    "usage: pavonis [options]\n"
    "  Shows the scanner window. Press the hot key (F10) in any application to scan the\n"
    "  camera for one second and type the first barcode text found, followed by Enter.\n"
    "  The options below override the saved settings for this run only.\n"
    "\n"
    "  --hot-key KEY         the key that starts a scan: F1 ... F12, optionally with\n"
    "                        Ctrl+, Shift+ and Alt+ (\"Ctrl+F9\"); default F10\n"
    "  --suffix KEY          what follows the text: enter, tab or none; default enter\n"
    "  --line-breaks on|off  type line breaks in the text as Enter and tabs as Tab;\n"
    "                        off: leave them out; default on\n"
    "  --sounds on|off       success and error sounds; default on\n"
    "  --formats LIST        comma-separated symbologies to read; default all:\n"
    "                        CODE_39,CODE_93,CODE_128,ITF,EAN_13,EAN_8,UPC_A,UPC_E,\n"
    "                        QR_CODE,DATA_MATRIX\n"
    "  --virtual-camera DIR  add a camera that plays the images of DIR (sorted by name,\n"
    "                        looping); may be given more than once\n"
    "  -h, --help            show this text\n"
    "  --version             show the version\n";

} // namespace

// An unset optional leaves the setting as it was, which keeps "not given" apart from a given
// false. The virtual camera folders are not settings and are not passed on here.
void TCommandLine::ApplyTo(TSettings& settings) const {
    if (hotKey) {
        settings.hotKey = *hotKey;
    }
    if (suffix) {
        settings.typing.suffix = *suffix;
    }
    if (lineBreaksAndTabs) {
        settings.typing.lineBreaksAndTabs = *lineBreaksAndTabs;
    }
    if (sounds) {
        settings.sounds = *sounds;
    }
    if (formats) {
        settings.formats = *formats;
    }
}

TCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    TCommandLine line;
    // The error test in the condition is what ends the loop after bad(), which as a lambda cannot
    // break out itself.
    for (size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
        std::string_view name = arguments[i];
        // Compared before any '=' is split off, so "--help=x" ends as an unknown argument.
        if (name == "-h" || name == "--help") {
            line.help = true;
            continue;
        }
        if (name == "--version") {
            line.version = true;
            continue;
        }
        std::optional<std::string_view> value;
        // Splits at the first '=' only, so a value may contain more of them:
        // "--virtual-camera=a=b" gives the folder "a=b".
        if (const size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const bool known = name == "--hot-key" || name == "--suffix" || name == "--line-breaks" ||
                           name == "--sounds" || name == "--formats" || name == "--virtual-camera";
        // Checked before a value is fetched, so an unknown option is reported as such and not as
        // one lacking a value. The message quotes the whole argument, since name may have been cut
        // at '='.
        if (!known) {
            line.error = "unknown argument '" + std::string(arguments[i]) + "'";
            break;
        }
        // "--suffix=" has a value, an empty one, and does not take the next argument. Without '='
        // the next argument is taken whatever it looks like: in "--suffix --sounds", "--sounds"
        // becomes the suffix value. The ++i keeps it from being parsed again as an option.
        if (!value) {
            if (i + 1 >= arguments.size()) {
                line.error = std::string(name) + " needs a value";
                break;
            }
            value = arguments[++i];
        }
        const auto bad = [&](std::string_view what) {
            line.error = "bad value '" + std::string(*value) + "' for " + std::string(name) + " (" +
                         std::string(what) + ")";
        };
        if (name == "--hot-key") {
            if (!(line.hotKey = ParseHotKey(*value))) {
                bad("F1 ... F12, optionally with Ctrl+, Shift+, Alt+");
            }
        } else if (name == "--suffix") {
            if (!(line.suffix = ParseSuffix(*value))) {
                bad("enter, tab or none");
            }
        } else if (name == "--line-breaks") {
            // The condition asks whether the optional holds a value, not what that value is, so a
            // parsed false is accepted.
            if (!(line.lineBreaksAndTabs = ParseSwitch(*value))) {
                bad("on or off");
            }
        } else if (name == "--sounds") {
            if (!(line.sounds = ParseSwitch(*value))) {
                bad("on or off");
            }
        } else if (name == "--formats") {
            if (!(line.formats = ParseFormats(*value))) {
                bad("a comma-separated list of the symbologies in --help");
            }
        } else if (value->empty()) {
            bad("a folder");
        } else {
            line.virtualCameras.emplace_back(*value);
        }
    }
    return line;
}

std::string_view UsageText() {
    return USAGE;
}

std::string VersionText() {
    return std::string("pavonis ") + PAVONIS_VERSION + "\n";
}

} // namespace pavonis
