// Bytes in a named character set to UTF-16 text on Windows, through code
// pages and MultiByteToWideChar. (The single-byte sets never get here: they
// are built in, see character_set_tables.h.)
//
// - UTF-8: code page 65001, invalid sequences rejected.
// - UTF-16BE: swapped here (code page 1201 is not open to MultiByteToWideChar);
//   an unpaired surrogate or an odd byte count is invalid, a byte-order mark
//   stays in the text as U+FEFF.
// - Shift_JIS (932), Big5 (950), GB2312 (936), EUC-KR (949): the Windows code
//   pages read supersets of these sets (GBK, the extended Hangul of 949, the
//   user-defined rows of Big5), so the bytes are first split into characters
//   by the set's own form; a byte sequence outside that form is invalid, as
//   it is for iconv. Each character is then converted on its own.
// - GB18030: code page 54936, or 936 (its two-byte part) where 54936 is missing.
#include "engine/common/text_conversion_platform.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string_view>

namespace pavonis::detail {

namespace {

struct TByteRange {
    uint8_t first;
    uint8_t last;
    bool contains(uint8_t byte) const { return byte >= first && byte <= last; }
};

bool inRanges(std::span<const TByteRange> ranges, uint8_t byte) {
    for (const TByteRange& range : ranges) {
        if (range.contains(byte)) {
            return true;
        }
    }
    return false;
}

// A double-byte set's form: bytes that stand for the code point of the same
// value, other bytes that stand alone, bytes that lead a pair and bytes that
// may follow a lead byte; and the pairs where the code page's character
// differs from the set's.
struct TCellOverride {
    uint16_t cell;
    char16_t character;
};

struct TDoubleByteForm {
    std::span<const TByteRange> passThrough;
    std::span<const TByteRange> singles;
    std::span<const TByteRange> leads;
    std::span<const TByteRange> trails;
    std::span<const TCellOverride> overrides;
};

constexpr TByteRange ASCII_RANGE{0x00, 0x7F};
constexpr TByteRange ASCII_ONLY[]{ASCII_RANGE};
constexpr TByteRange NO_BYTES[]{{0x01, 0x00}};

constexpr TByteRange SJIS_SINGLES[]{{0xA1, 0xDF}}; // half-width katakana
constexpr TByteRange SJIS_LEADS[]{{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr TByteRange SJIS_TRAILS[]{{0x40, 0x7E}, {0x80, 0xFC}};

constexpr TByteRange BIG5_PASS_THROUGH[]{{0x00, 0x80}};
constexpr TByteRange BIG5_LEADS[]{{0xA1, 0xF9}}; // not the user-defined rows
constexpr TByteRange BIG5_TRAILS[]{{0x40, 0x7E}, {0xA1, 0xFE}};

constexpr TByteRange EUC_CN_LEADS[]{{0xA1, 0xF7}};
constexpr TByteRange EUC_CN_TRAILS[]{{0xA1, 0xFE}};
// Code page 936 reads these two punctuation marks as U+00B7 and U+2014.
constexpr TCellOverride EUC_CN_OVERRIDES[]{{0xA1A4, u'\u30FB'}, {0xA1AA, u'\u2015'}};

// EUC-KR passes the C1 controls through; rows 0xC9 and 0xFE are user-defined.
constexpr TByteRange EUC_KR_PASS_THROUGH[]{{0x00, 0x9F}};
constexpr TByteRange EUC_KR_LEADS[]{{0xA1, 0xC8}, {0xCA, 0xFD}};
constexpr TByteRange EUC_KR_TRAILS[]{{0xA1, 0xFE}};

constexpr TDoubleByteForm SJIS_FORM{ASCII_ONLY, SJIS_SINGLES, SJIS_LEADS, SJIS_TRAILS, {}};
constexpr TDoubleByteForm BIG5_FORM{BIG5_PASS_THROUGH, NO_BYTES, BIG5_LEADS, BIG5_TRAILS, {}};
constexpr TDoubleByteForm EUC_CN_FORM{ASCII_ONLY, NO_BYTES, EUC_CN_LEADS, EUC_CN_TRAILS, EUC_CN_OVERRIDES};
constexpr TDoubleByteForm EUC_KR_FORM{EUC_KR_PASS_THROUGH, NO_BYTES, EUC_KR_LEADS, EUC_KR_TRAILS, {}};

enum class THandling { Whole, Utf16BigEndian, ByForm };

struct TCodePageName {
    std::string_view key; // as characterSetKey gives it
    UINT codePage;
    THandling handling;
    const TDoubleByteForm* form;
};

constexpr UINT GB18030_CODE_PAGE = 54936;
constexpr UINT GBK_CODE_PAGE = 936;

// Every multi-byte name the engine uses, in its spellings, plus the common aliases.
constexpr std::array CODE_PAGES{
    TCodePageName{"UTF8", CP_UTF8, THandling::Whole, nullptr},
    TCodePageName{"UTF16BE", 1201, THandling::Utf16BigEndian, nullptr},
    TCodePageName{"UNICODEBIG", 1201, THandling::Utf16BigEndian, nullptr},
    TCodePageName{"SJIS", 932, THandling::ByForm, &SJIS_FORM},
    TCodePageName{"SHIFTJIS", 932, THandling::ByForm, &SJIS_FORM},
    TCodePageName{"MSKANJI", 932, THandling::ByForm, &SJIS_FORM},
    TCodePageName{"CP932", 932, THandling::ByForm, &SJIS_FORM},
    TCodePageName{"BIG5", 950, THandling::ByForm, &BIG5_FORM},
    TCodePageName{"GB2312", GBK_CODE_PAGE, THandling::ByForm, &EUC_CN_FORM},
    TCodePageName{"EUCCN", GBK_CODE_PAGE, THandling::ByForm, &EUC_CN_FORM},
    TCodePageName{"GBK", GBK_CODE_PAGE, THandling::Whole, nullptr},
    TCodePageName{"CP936", GBK_CODE_PAGE, THandling::Whole, nullptr},
    TCodePageName{"GB18030", GB18030_CODE_PAGE, THandling::Whole, nullptr},
    TCodePageName{"EUCKR", 949, THandling::ByForm, &EUC_KR_FORM},
};

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

std::optional<std::u16string> decodeUtf16BigEndian(const uint8_t* bytes, size_t length) {
    if (length % 2 != 0) {
        return std::nullopt;
    }
    std::u16string text;
    text.reserve(length / 2);
    for (size_t i = 0; i < length; i += 2) {
        const auto unit = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        const bool afterHigh = !text.empty() && isHighSurrogate(text.back());
        if (low != afterHigh) {
            return std::nullopt; // a low surrogate alone, or a high one not followed by a low one
        }
        text.push_back(unit);
    }
    if (!text.empty() && isHighSurrogate(text.back())) {
        return std::nullopt; // a high surrogate cut off at the end
    }
    return text;
}

// Appends the conversion of bytes[0, length) to text; false when the code page rejects them.
bool appendCodePage(UINT codePage, const uint8_t* bytes, size_t length, std::u16string& text) {
    if (length == 0) {
        return true; // MultiByteToWideChar refuses an empty input
    }
    if (length > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    const auto* input = reinterpret_cast<const char*>(bytes);
    const int inputLength = static_cast<int>(length);
    const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, input, inputLength, nullptr, 0);
    if (count <= 0) {
        return false;
    }
    const size_t start = text.size();
    text.resize(start + static_cast<size_t>(count));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, input, inputLength,
                               reinterpret_cast<wchar_t*>(text.data() + start), count) == count;
}

std::optional<std::u16string> decodeByForm(UINT codePage, const TDoubleByteForm& form, const uint8_t* bytes,
                                           size_t length) {
    std::u16string text;
    text.reserve(length);
    for (size_t i = 0; i < length;) {
        const uint8_t byte = bytes[i];
        if (inRanges(form.passThrough, byte)) {
            text.push_back(static_cast<char16_t>(byte));
            ++i;
            continue;
        }
        if (inRanges(form.singles, byte)) {
            if (!appendCodePage(codePage, bytes + i, 1, text)) {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        if (!inRanges(form.leads, byte) || i + 1 == length || !inRanges(form.trails, bytes[i + 1])) {
            return std::nullopt;
        }
        const auto cell = static_cast<uint16_t>((byte << 8) | bytes[i + 1]);
        const auto overridden = std::find_if(form.overrides.begin(), form.overrides.end(),
                                             [cell](const TCellOverride& entry) { return entry.cell == cell; });
        if (overridden != form.overrides.end()) {
            text.push_back(overridden->character);
        } else if (!appendCodePage(codePage, bytes + i, 2, text)) {
            return std::nullopt;
        }
        i += 2;
    }
    return text;
}

// GB18030's form: ASCII, two bytes (lead 0x81-0xFE, trail 0x40-0x7E or
// 0x80-0xFE) or four (0x81-0xFE, 0x30-0x39, 0x81-0xFE, 0x30-0x39). Code page
// 54936 also reads a lone 0x80 (as the euro sign).
bool isGb18030Form(const uint8_t* bytes, size_t length) {
    const auto between = [](uint8_t byte, uint8_t first, uint8_t last) { return byte >= first && byte <= last; };
    for (size_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++i;
        } else if (!between(bytes[i], 0x81, 0xFE) || i + 1 == length) {
            return false;
        } else if (between(bytes[i + 1], 0x40, 0x7E) || between(bytes[i + 1], 0x80, 0xFE)) {
            i += 2;
        } else if (between(bytes[i + 1], 0x30, 0x39) && i + 3 < length && between(bytes[i + 2], 0x81, 0xFE) &&
                   between(bytes[i + 3], 0x30, 0x39)) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::u16string> platformConvertToText(const uint8_t* bytes, size_t length,
                                                    const std::string& charsetName) {
    const std::string key = characterSetKey(charsetName);
    for (const TCodePageName& entry : CODE_PAGES) {
        if (entry.key != key) {
            continue;
        }
        std::u16string text;
        switch (entry.handling) {
        case THandling::Utf16BigEndian:
            return decodeUtf16BigEndian(bytes, length);
        case THandling::ByForm:
            return decodeByForm(entry.codePage, *entry.form, bytes, length);
        case THandling::Whole: {
            UINT codePage = entry.codePage;
            if (codePage == GB18030_CODE_PAGE) {
                if (!isGb18030Form(bytes, length)) {
                    return std::nullopt;
                }
                if (IsValidCodePage(GB18030_CODE_PAGE) == FALSE) {
                    codePage = GBK_CODE_PAGE;
                }
            }
            if (!appendCodePage(codePage, bytes, length, text)) {
                return std::nullopt;
            }
            return text;
        }
        }
    }
    return std::nullopt;
}

} // namespace pavonis::detail
