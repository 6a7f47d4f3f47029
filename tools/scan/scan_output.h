// What pavonis-scan prints for one image: the plain line and the JSON line.
//
// Plain:  FILE: FORMAT: text            (found)
//         FILE: no result               (nothing found)
// JSON:   {"file": "...", "found": true, "format": "QR_CODE", "text": "...",
//          "points": [[x, y], ...], "metadata": {...}, "ms": 1.234}
//         (a symbol read by a fallback attempt adds "attempt": "NAME" before "ms")
//         {"file": "...", "found": false, "ms": 1.234}
//         {"file": "...", "found": false, "error": "..."}   (unreadable file)
// With --all (every symbol of the image), plain output has one line per
// symbol, and the JSON line lists them in "results" (no "attempt"):
//         {"file": "...", "found": true, "results": [{"format": "QR_CODE",
//          "text": "...", "points": [...], "metadata": {...}}, ...], "ms": 1.234}
//         {"file": "...", "found": false, "results": [], "ms": 1.234}
// Texts are UTF-8; JSON strings escape quotes, backslashes and control
// characters. Neither output ends with a newline.
#pragma once

#include "engine/common/read_result.h"
#include "engine/common/utf8.h" // toUtf8, used with jsonString

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis::scan {

// What scanning one file gave.
struct TFileOutcome {
    std::string file;
    std::unique_ptr<TReadResult> result; // nullptr: nothing found (or error)
    std::optional<std::string> error;    // set: the file could not be read
    double ms = 0.0;                     // the fastest scan call
    std::string attempt;                 // the fallback attempt that read it; empty: the first pass
    bool all = false;                    // every symbol was asked for (--all)
    // With --all: the symbols after `result`, in the order the scan listed them.
    std::vector<std::unique_ptr<TReadResult>> otherResults;
};

// `text` (UTF-8) as a quoted JSON string.
std::string jsonString(std::string_view text);

std::string plainLine(const TFileOutcome& outcome);
std::string jsonLine(const TFileOutcome& outcome);

} // namespace pavonis::scan
