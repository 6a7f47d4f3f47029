// Reads the test corpus manifest (manifest.jsonl): one JSON object per line,
// of which the top-level scalar fields are kept: strings decoded (file,
// format, text, category, ...), numbers as written (width, height, level).
// Shared by the corpus test and the corpus benchmark.
//
//   for (const auto& entry : pavonis::corpus::readManifest(dir + "/manifest.jsonl"))
//       if (entry.field("format") == "CODE_39") ...
//
// Header only, so that the benchmark can use it without the test tree.
#pragma once

#include "engine/common/utf8.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis::corpus {

struct TManifestEntry {
    std::map<std::string, std::string, std::less<>> strings; // UTF-8; numbers as written
    std::string field(std::string_view key) const {
        const auto found = strings.find(key);
        return found != strings.end() ? found->second : std::string();
    }
};

namespace detail {

// A small JSON reader for one line: strings are decoded, every other value
// is skipped. Returns nothing on malformed input.
class TLineParser {
public:
    explicit TLineParser(std::string_view text) : FText(text) {}

    std::optional<TManifestEntry> object() {
        TManifestEntry entry;
        if (!consume('{')) {
            return std::nullopt;
        }
        if (consume('}')) {
            return entry;
        }
        do {
            auto key = string();
            if (!key || !consume(':')) {
                return std::nullopt;
            }
            skipSpace();
            if (peek() == '"') {
                auto value = string();
                if (!value) {
                    return std::nullopt;
                }
                entry.strings[*key] = std::move(*value);
            } else {
                const size_t start = FPosition;
                if (!skipValue()) {
                    return std::nullopt;
                }
                const char first = FText[start];
                if (first != '[' && first != '{') {
                    std::string_view raw = FText.substr(start, FPosition - start);
                    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) {
                        raw.remove_suffix(1);
                    }
                    entry.strings[*key] = std::string(raw);
                }
            }
        } while (consume(','));
        if (!consume('}')) {
            return std::nullopt;
        }
        return entry;
    }

private:
    char peek() const { return FPosition < FText.size() ? FText[FPosition] : '\0'; }
    void skipSpace() {
        while (FPosition < FText.size() && (FText[FPosition] == ' ' || FText[FPosition] == '\t' ||
                                            FText[FPosition] == '\r' || FText[FPosition] == '\n')) {
            ++FPosition;
        }
    }
    bool consume(char c) {
        skipSpace();
        if (peek() != c) {
            return false;
        }
        ++FPosition;
        return true;
    }
    std::optional<uint32_t> hex4() {
        if (FPosition + 4 > FText.size()) {
            return std::nullopt;
        }
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = FText[FPosition++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        return value;
    }
    std::optional<std::string> string() {
        if (!consume('"')) {
            return std::nullopt;
        }
        std::string out;
        while (FPosition < FText.size()) {
            const char c = FText[FPosition++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out.push_back(c); // UTF-8 bytes pass through
                continue;
            }
            if (FPosition >= FText.size()) {
                return std::nullopt;
            }
            const char escape = FText[FPosition++];
            switch (escape) {
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'u': {
                auto unit = hex4();
                if (!unit) {
                    return std::nullopt;
                }
                char32_t codePoint = *unit;
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF && FText.substr(FPosition, 2) == "\\u") {
                    FPosition += 2;
                    const auto low = hex4();
                    if (!low) {
                        return std::nullopt;
                    }
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
                }
                appendUtf8(out, codePoint);
                break;
            }
            default: // '"', '\\', '/'
                out.push_back(escape);
            }
        }
        return std::nullopt;
    }
    // Skips a number, literal, array or object (strings inside included).
    bool skipValue() {
        int32_t depth = 0;
        while (FPosition < FText.size()) {
            const char c = peek();
            if (c == '"') {
                if (!string()) {
                    return false;
                }
                continue;
            }
            if (depth == 0 && (c == ',' || c == '}')) {
                return true;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                --depth;
            }
            ++FPosition;
        }
        return false;
    }

    std::string_view FText;
    size_t FPosition = 0;
};

} // namespace detail

// Every entry of the manifest at `path`; empty when the file is missing.
// Malformed lines are skipped.
inline std::vector<TManifestEntry> readManifest(const std::string& path) {
    std::vector<TManifestEntry> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (auto entry = detail::TLineParser(line).object()) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

} // namespace pavonis::corpus
