// What pavonis-scan prints for one image: the plain line and the JSON line.
//
// Plain:  FILE: FORMAT: text            (found)
//         FILE: no result               (nothing found)
// JSON:   {"file": "...", "found": true, "format": "QR_CODE", "text": "...",
//          "points": [[x, y], ...], "metadata": {...}, "ms": 1.234}
//         {"file": "...", "found": false, "ms": 1.234}
//         {"file": "...", "found": false, "error": "..."}   (unreadable file)
// Texts are UTF-8; JSON strings escape quotes, backslashes and control
// characters. Neither line ends with a newline.
#pragma once

#include "engine/common/read_result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pavonis::scan {

// What scanning one file gave.
struct TFileOutcome {
    std::string file;
    std::unique_ptr<TReadResult> result; // nullptr: nothing found (or error)
    std::optional<std::string> error;    // set: the file could not be read
    double ms = 0.0;                     // the fastest scan call
};

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// `text` (UTF-8) as a quoted JSON string.
std::string jsonString(std::string_view text);

std::string plainLine(const TFileOutcome& outcome);
std::string jsonLine(const TFileOutcome& outcome);

} // namespace pavonis::scan
