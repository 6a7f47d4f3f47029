// Plain and JSON-lines output of pavonis-scan.
#include "tools/scan/scan_output.h"

#include "engine/common/barcode_format.h"
#include "engine/common/result_metadata.h"

#include <charconv>
#include <cstdio>

namespace pavonis::scan {

namespace {

// Shortest text that reads back as the same float.
std::string number(float value) {
    char buffer[32];
    // to_chars ignores the locale, so the decimal separator is a point, as JSON requires. It
    // writes no terminating zero, hence the string is built from the end pointer.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("null");
}

std::string milliseconds(double ms) {
    char buffer[32];
    // Rounds to three decimals: 1.23456 becomes "1.235".
    const int length = std::snprintf(buffer, sizeof buffer, "%.3f", ms);
    return std::string(buffer, static_cast<size_t>(length));
}

std::string hex(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        // The high four bits come first, so 0x1F becomes "1f" and a byte below 0x10 keeps its
        // leading zero.
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

// One metadata value as JSON: integers as numbers, texts as strings, byte
// segments as an array of hexadecimal strings.
std::string metadataValue(const TResultMetadataValue& value) {
    if (const auto* integer = std::get_if<int32_t>(&value)) {
        return std::to_string(*integer);
    }
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        return jsonString(toUtf8(*text));
    }
    std::string out = "[";
    bool first = true;
    // Reached when the value is neither a number nor a text; std::get throws if it isn't
    // TByteSegments, so a new alternative needs its own branch above. Segments {0x41} and {0x42,
    // 0x43} give ["41", "4243"], and no segments give [].
    for (const std::vector<uint8_t>& segment : std::get<TByteSegments>(value)) {
        out += (first ? "" : ", ") + jsonString(hex(segment));
        first = false;
    }
    return out + "]";
}

} // namespace

// Works byte by byte. The bytes of a multi-byte UTF-8 character are all 0x80 or higher, so they
// match no case and are copied unchanged.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out.push_back(c);
            }
        }
    }
    return out + "\"";
}

namespace {

// "FORMAT: text" of one symbol.
std::string plainSymbol(const TReadResult& result) {
    // The text isn't escaped, so a line break inside a symbol also breaks the plain line; the JSON
    // form escapes it.
    return std::string(barcodeFormatName(result.BarcodeFormat())) + ": " + toUtf8(result.text());
}

// The members that describe one symbol: "format": ..., "text": ..., "points": [...], "metadata": {...}.
std::string jsonSymbol(const TReadResult& result) {
    // Leaves out the enclosing braces so that jsonLine can either merge the members into the
    // file's own object or wrap them as an element of "results".
    std::string out = "\"format\": " + jsonString(barcodeFormatName(result.BarcodeFormat()));
    out += ", \"text\": " + jsonString(toUtf8(result.text()));
    out += ", \"points\": [";
    bool first = true;
    for (const TResultPoint& point : result.resultPoints()) {
        // Points (1.5, 2) and (3, 4) give [[1.5, 2], [3, 4]]; the outer brackets come from the
        // lines around the loop.
        out += (first ? "[" : ", [") + number(point.x()) + ", " + number(point.y()) + "]";
        first = false;
    }
    out += "], \"metadata\": {";
    // A result without metadata still gets an empty "metadata" object, so the key is present for
    // each symbol.
    if (const TResultMetaData* metadata = result.ResultMetaData()) {
        bool firstEntry = true;
        metadata->forEach([&](TResultMetadataType key, const TResultMetadataValue& value) {
            out += (firstEntry ? "" : ", ") + jsonString(resultMetadataTypeName(key)) + ": " +
                   metadataValue(value);
            firstEntry = false;
        });
    }
    return out + "}";
}

} // namespace

std::string plainLine(const TFileOutcome& outcome) {
    // Tested before the result, because a failed file has no result either and would otherwise
    // read as "no result".
    if (outcome.error) {
        return outcome.file + ": error: " + *outcome.error;
    }
    if (!outcome.result) {
        return outcome.file + ": no result";
    }
    std::string out = outcome.file + ": " + plainSymbol(*outcome.result);
    // The file name is repeated for each symbol, so every symbol starts its own line in the same
    // form.
    for (const auto& other : outcome.otherResults) {
        out += "\n" + outcome.file + ": " + plainSymbol(*other);
    }
    return out;
}

std::string jsonLine(const TFileOutcome& outcome) {
    std::string out = "{\"file\": " + jsonString(outcome.file);
    // Comes before the --all branch, so a failed file has neither "results" nor "ms" in either
    // mode.
    if (outcome.error) {
        return out + ", \"found\": false, \"error\": " + jsonString(*outcome.error) + "}";
    }
    if (outcome.all) {
        out += outcome.result ? ", \"found\": true, \"results\": [" : ", \"found\": false, \"results\": [";
        if (outcome.result) {
            out += '{';
            out += jsonSymbol(*outcome.result);
            out += '}';
        }
        // Each further symbol brings its own leading comma, so otherResults must be empty when
        // result is null, or the array would start with a comma.
        for (const auto& other : outcome.otherResults) {
            out += ", {";
            out += jsonSymbol(*other);
            out += '}';
        }
        return out + "], \"ms\": " + milliseconds(outcome.ms) + "}";
    }
    if (!outcome.result) {
        return out + ", \"found\": false, \"ms\": " + milliseconds(outcome.ms) + "}";
    }
    out += ", \"found\": true, " + jsonSymbol(*outcome.result);
    // An empty name means the first pass read the symbol, and the key is then left out.
    if (!outcome.attempt.empty()) {
        out += ", \"attempt\": " + jsonString(outcome.attempt);
    }
    return out + ", \"ms\": " + milliseconds(outcome.ms) + "}";
}

} // namespace pavonis::scan
