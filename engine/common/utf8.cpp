// UTF-16 <-> UTF-8 conversion (see utf8.h).
#include "engine/common/utf8.h"

namespace pavonis {

namespace {

// Converts text between UTF-16 and UTF-8 without a failure result: malformed input on either side
// turns into U+FFFD. Toward UTF-8, nextCodePoint walks the units and appendUtf8 encodes each
// result; a lone surrogate passes through the first and is replaced in the second. Toward UTF-16,
// fromUtf8 decodes and validates the bytes itself.
constexpr char32_t REPLACEMENT = 0xFFFD;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Needs i < text.size() and moves i past the one or two units it reads. D83D DE00 gives 0x10000 +
// 0xF400 + 0x200 = 0x1F600.
char32_t nextCodePoint(std::u16string_view text, size_t& i) {
    const char32_t unit = text[i++];
    if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        // A pair carries the top ten and bottom ten bits of (code point - 0x10000).
        const char32_t low = text[i++];
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    const char32_t c = isSurrogate(codePoint) || codePoint > 0x10FFFF ? REPLACEMENT : codePoint;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        appendUtf8(out, nextCodePoint(text, i));
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for the whole result, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x06 ? 2
                              : (lead >> 4) == 0x0E ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // The length test keeps the loop below from reading past the end of text.
        bool wellFormed = length != 0 && i + length <= text.size();
        // The mask strips the length marker from the lead byte: 0x1F, 0x0F or 0x07 for lengths 2,
        // 3 and 4. E2 82 AC starts as 0x2 and grows to 0x82, then 0x20AC.
        char32_t codePoint = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
        for (size_t k = 1; wellFormed && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            wellFormed = isContinuation(byte);
            codePoint = (codePoint << 6) | (byte & 0x3Fu);
        }
        // The shortest form only: each length has a smallest value it may carry.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects C0 80, for instance, whose value 0 is below the 0x80 required of two bytes.
        if (!wellFormed || codePoint < smallest[length] || isSurrogate(codePoint) || codePoint > 0x10FFFF) {
            out.push_back(static_cast<char16_t>(REPLACEMENT));
            // Skips one byte only, so a valid character right after a broken lead is still read; a
            // cut-off E2 82 gives two U+FFFD.
            ++i;
            continue;
        }
        i += length;
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return out;
}

} // namespace pavonis
