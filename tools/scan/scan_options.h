// Command-line options of pavonis-scan and their parsing.
//
//   auto parsed = parseScanArguments({"--json", "--formats", "QR_CODE", "a.png"});
//   if (auto* error = std::get_if<TUsageError>(&parsed)) ...   // exit status 2
//
// Options take their value as the next argument or after '=' (--jobs=4).
// "--" ends the options; everything after it is a file. Format names are those
// of TBarcodeFormat (CODE_39, QR_CODE, ...), comma-separated.
#pragma once

#include "engine/common/barcode_format.h"
#include "engine/common/decode_hints.h"
#include "tools/scan/image_loader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pavonis::scan {

struct TScanOptions {
    // Requested formats; empty: the application's set.
    std::vector<TBarcodeFormat> formats;
    bool tryHarder = false;
    bool pure = false;
    bool invert = false;
    std::optional<std::string> charset;
    bool code39Check = false;
    bool code39Extended = false;
    bool gs1 = false;
    bool json = false;
    // Every symbol of each image, not only the first found.
    bool all = false;
    // Worker threads; 0: one per core.
    int32_t jobs = 0;
    // Scans per image; the fastest is reported.
    int32_t repeat = 1;
    // Images with more pixels are refused before decoding.
    int64_t maxPixels = DEFAULT_MAX_PIXELS;
    // Only the first pass, without the fallback cascade.
    bool firstPassOnly = false;
    // Cascade attempts to run (names, in cascade order); empty: all.
    std::vector<std::string> attempts;
    // Where to write the debug image of the (single) image scanned.
    std::optional<std::string> debugImage;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

struct TUsageError {
    std::string message;
};

std::variant<TScanOptions, TUsageError> parseScanArguments(std::span<const std::string_view> arguments);

// The hint table the options ask for (POSSIBLE_FORMATS included when formats
// were given).
TDecodeHints hintsFor(const TScanOptions& options);

// The --help text.
std::string_view usageText();

// The --version line: "pavonis-scan VERSION" and a line break.
std::string versionText();

} // namespace pavonis::scan
