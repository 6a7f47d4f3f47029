// Parsing of pavonis-scan's command line.
#include "tools/scan/scan_options.h"

#include "engine/scan/scan_attempt.h"
#include "pavonis/version.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace pavonis::scan {

namespace {

// Kept in step with parseScanArguments by hand: a new option needs a line here and a branch there.
// The default for --max-pixels is written out as digits, so it must be edited whenever
// DEFAULT_MAX_PIXELS changes.
constexpr std::string_view usage =
    "Usage: pavonis-scan [options] IMAGE...\n"
    "Decodes the barcode in each image (PNG, JPEG, BMP, PGM/PPM).\n"
    "\n"
    "  --formats LIST        comma-separated format names (QR_CODE,EAN_13,...);\n"
    "                        default: every format the scanner application reads\n"
    "  --try-harder          also scan rotated images, search finder patterns harder\n"
    "  --pure                the image holds nothing but the symbol\n"
    "  --invert              retry on the inverted image (light symbol on dark)\n"
    "  --charset NAME        character set for QR byte segments without ECI\n"
    "  --code39-check        Code 39 carries a modulo-43 check character\n"
    "  --code39-extended     Code 39 in full-ASCII mode\n"
    "  --gs1                 Code 128 carries GS1 data\n"
    "  --all                 list every symbol of each image, each distinct one once\n"
    "                        (top to bottom, then left to right): one plain line per\n"
    "                        symbol; in JSON a \"results\" array of {\"format\", \"text\",\n"
    "                        \"points\", \"metadata\"} objects (empty when none)\n"
    "  --json                one JSON object per line\n"
    "  --jobs N              decode files on N threads (default: number of cores)\n"
    "  --repeat N            decode each image N times and report the fastest\n"
    "  --max-pixels N        refuse images of more than N pixels (default: 50000000)\n"
    "  --first-pass-only     the first pass alone, without the fallback attempts\n"
    "  --attempts LIST       run only these fallback attempts (comma-separated names)\n"
    "  --debug-image OUT.png write what the reading (or last) attempt saw: its\n"
    "                        binarized image, scan lines (blue) and points (red);\n"
    "                        one image only\n"
    "  --version             show the version\n"
    "  -h, --help            show this text\n"
    "\n"
    "Plain output: FILE: FORMAT: text. Exit status: 0 every image gave a result,\n"
    "1 some gave none, 2 bad usage or an unreadable or refused file.\n";

// Accepts the text only if all of it is one number in TNumber's range and at least 1. "8" gives 8,
// while "", "8x", "+8", "0" and "-3" give nullopt.
template <class TNumber>
std::optional<TNumber> parsePositive(std::string_view text) {
    TNumber value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it can't use, so the end pointer has to be
    // compared as well: "8x" yields 8 without an error code.
    if (error != std::errc{} || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

// Splits at commas and stops at the first name it can't resolve. For "QR_CODE,EAN_13" (14
// characters) the first comma is at 7, the next name starts at 8, and position 15 then ends the
// loop. Because the condition is <=, an empty list or a trailing comma still gets its empty name
// looked up instead of being skipped.
std::variant<std::vector<TBarcodeFormat>, TUsageError> parseFormats(std::string_view list) {
    std::vector<TBarcodeFormat> formats;
    size_t position = 0;
    while (position <= list.size()) {
        // find returns npos for the last name; min turns that into the end of the list and keeps
        // comma + 1 from wrapping round to 0.
        const size_t comma = std::min(list.find(',', position), list.size());
        const std::string_view name = list.substr(position, comma - position);
        const auto format = barcodeFormatFromName(name);
        if (!format) {
            return TUsageError{"unknown format '" + std::string(name) + "' in --formats"};
        }
        formats.push_back(*format);
        position = comma + 1;
    }
    return formats;
}

} // namespace

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view usageText() {
    return usage;
}

std::string versionText() {
    return std::string("pavonis-scan ") + PAVONIS_VERSION + "\n";
}

// Reads the arguments left to right and returns the first error met. Checks that involve several
// options wait until after the loop, since files and options may come in any order. Values are
// copied into the options, so the result doesn't depend on the argument views. When an option that
// takes a value is repeated, the last one wins.
std::variant<TScanOptions, TUsageError> parseScanArguments(std::span<const std::string_view> arguments) {
    TScanOptions options;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // The size test makes "" and "-" file names and also guards argument[0]. Files may stand
        // between options: "a.png --json b.png" gives two files and sets json.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.files.emplace_back(argument); // "-" alone is a file name too
            continue;
        }
        // Only the first "--" is dropped; a second one is caught by the optionsEnded test above
        // and becomes a file name.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }

        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Only long options are split, and at the first '=': "--charset=a=b" gives the value
        // "a=b". "-h=1" stays whole and ends up as an unknown option.
        if (const size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        // The value of an option that takes one: after '=' or the next argument.
        auto takeValue = [&]() -> std::optional<std::string_view> {
            // An inline value counts even when empty, so "--charset=" yields an empty text rather
            // than taking the next argument.
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < arguments.size()) {
                // Advances the index of the outer loop, so the value isn't read again as an option
                // or a file. It is taken whatever it looks like: "--charset --json" sets the
                // charset to "--json".
                return arguments[++i];
            }
            return std::nullopt;
        };
        auto flag = [&](bool& target) -> std::optional<TUsageError> {
            // A flag is switched on by its presence alone, so "--json=1" or "--json=false" is an
            // error rather than a silently ignored value.
            if (inlineValue) {
                return TUsageError{"option " + std::string(name) + " takes no value"};
            }
            target = true;
            return std::nullopt;
        };

        // Set only by the flag branches and tested once after the chain; the branches that take a
        // value return their errors directly.
        std::optional<TUsageError> error;
        if (name == "-h" || name == "--help") {
            error = flag(options.help);
        } else if (name == "--version") {
            error = flag(options.version);
        } else if (name == "--try-harder") {
            error = flag(options.tryHarder);
        } else if (name == "--pure") {
            error = flag(options.pure);
        } else if (name == "--invert") {
            error = flag(options.invert);
        } else if (name == "--code39-check") {
            error = flag(options.code39Check);
        } else if (name == "--code39-extended") {
            error = flag(options.code39Extended);
        } else if (name == "--gs1") {
            error = flag(options.gs1);
        } else if (name == "--json") {
            error = flag(options.json);
        } else if (name == "--first-pass-only") {
            error = flag(options.firstPassOnly);
        } else if (name == "--all") {
            error = flag(options.all);
        } else if (name == "--attempts" || name == "--debug-image") {
            const auto value = takeValue();
            if (!value || value->empty()) {
                return TUsageError{"option " + std::string(name) + " needs a value"};
            }
            // Handled before the list is split, so a comma in the output path stays part of the
            // path.
            if (name == "--debug-image") {
                options.debugImage = std::string(*value);
                continue;
            }
            // A repeated --attempts replaces the earlier list instead of adding to it.
            options.attempts.clear();
            size_t position = 0;
            while (position <= value->size()) {
                const size_t comma = std::min(value->find(',', position), value->size());
                const std::string_view attempt = value->substr(position, comma - position);
                const auto known = fallbackAttempts();
                // Names are checked while parsing, so a misspelt attempt ends the run with a usage
                // error before an image is opened.
                if (std::none_of(known.begin(), known.end(),
                                 [&](const TScanAttempt& entry) { return entry.name == attempt; })) {
                    return TUsageError{"unknown attempt '" + std::string(attempt) + "' in --attempts"};
                }
                options.attempts.emplace_back(attempt);
                position = comma + 1;
            }
        } else if (name == "--formats" || name == "--charset" || name == "--jobs" || name == "--repeat" ||
                   name == "--max-pixels") {
            const auto value = takeValue();
            if (!value) {
                return TUsageError{"option " + std::string(name) + " needs a value"};
            }
            if (name == "--formats") {
                auto formats = parseFormats(*value);
                if (auto* formatError = std::get_if<TUsageError>(&formats)) {
                    return *formatError;
                }
                options.formats = std::move(std::get<std::vector<TBarcodeFormat>>(formats));
            } else if (name == "--charset") {
                if (value->empty()) {
                    return TUsageError{"option --charset needs a character set name"};
                }
                options.charset = std::string(*value);
            } else {
                // All three numeric options are parsed as 64-bit, then those stored in 32 bits get
                // the tighter limit. 2147483648 is accepted for --max-pixels but refused for
                // --jobs and --repeat, which keeps the later cast from changing the value.
                const auto number = parsePositive<int64_t>(*value);
                const bool fits = number && (name == "--max-pixels" || *number <= INT32_MAX);
                if (!fits) {
                    return TUsageError{"option " + std::string(name) +
                                       " needs a whole number of at least 1, not '" + std::string(*value) +
                                       "'"};
                }
                if (name == "--max-pixels") {
                    options.maxPixels = *number;
                } else {
                    (name == "--jobs" ? options.jobs : options.repeat) = static_cast<int32_t>(*number);
                }
            }
        } else {
            // Quotes the whole argument, including any "=value", as the user typed it.
            return TUsageError{"unknown option " + std::string(argument)};
        }
        if (error) {
            return *error;
        }
    }
    // --help and --version are answered without an image, so they lift this requirement.
    if (!options.help && !options.version && options.files.empty()) {
        return TUsageError{"no image given"};
    }
    // main's debug branch relies on this when it takes the first file.
    if (options.debugImage && options.files.size() != 1) {
        return TUsageError{"option --debug-image takes exactly one image"};
    }
    return options;
}

// Only what was asked for enters the table: a flag left false adds no key, and empty formats add
// no POSSIBLE_FORMATS. Settings such as jobs, repeat and maxPixels are not passed on as hints.
TDecodeHints hintsFor(const TScanOptions& options) {
    TDecodeHints hints;
    if (!options.formats.empty()) {
        hints.put(TDecodeHintType::POSSIBLE_FORMATS, options.formats);
    }
    // Hints that are simply on or off go in by key alone; another one needs just a row here.
    const std::pair<bool, TDecodeHintType> flags[] = {
        {options.tryHarder, TDecodeHintType::TRY_HARDER},
        {options.pure, TDecodeHintType::PURE_BARCODE},
        {options.invert, TDecodeHintType::ENABLE_INVERSION},
        {options.code39Check, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT},
        {options.code39Extended, TDecodeHintType::USE_CODE_39_EXTENDED_MODE},
        {options.gs1, TDecodeHintType::ASSUME_GS1},
    };
    for (const auto& [set, key] : flags) {
        if (set) {
            hints.put(key);
        }
    }
    if (options.charset) {
        hints.put(TDecodeHintType::CHARACTER_SET, *options.charset);
    }
    return hints;
}

} // namespace pavonis::scan
