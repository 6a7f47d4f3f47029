// Text conversion by character-set name.
#include "engine/common/text_conversion.h"

#include <gtest/gtest.h>

namespace pavonis {
namespace {

TEST(TextConversion, ConvertsEachFamilyOfCharacterSets) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::u16string expected;
    } cases[] = {
        {"ISO-8859-1", {'c', 'a', 'f', 0xE9}, u"caf\u00E9"},
        {"ISO8859_1", {0xE9}, u"\u00E9"},
        {"UTF-8", {0xE6, 0x97, 0xA5, 0xC3, 0xA9}, u"\u65E5\u00E9"},
        {"UTF-8", {0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"}, // surrogate pair
        {"SJIS", {0x93, 0xFA, 0x96, 0x7B}, u"\u65E5\u672C"},
        {"SJIS", {0x81, 0x40}, u"\u3000"},
        {"SJIS", {'C', ':', 0x5C, 'a', 0x7E}, u"C:\\a~"}, // ASCII stays ASCII
        {"Shift_JIS", {0xB1}, u"\uFF71"},
        {"GB2312", {0xA1, 0xA1, 0xD6, 0xD0}, u"\u3000\u4E2D"},
        {"UTF-16BE", {0x00, 'A', 0x30, 0x42}, u"A\u3042"},
        {"CP437", {0x82}, u"\u00E9"},
        {"EUC_KR", {0xB0, 0xA1}, u"\uAC00"},
        {"UTF-8", {}, u""},
        // Sets Windows has no code page for, decoded from the built-in tables.
        {"ISO-8859-10", {0xA1, 0xBD, 0xFF}, u"\u0104\u2015\u0138"},
        {"ISO8859_14", {0xA1, 0xD0, 0xFE}, u"\u1E02\u0174\u0177"},
        {"ISO-8859-16", {0xA4, 0xAA, 0xDE}, u"\u20AC\u0218\u021A"},
        // Bytes where the Windows code pages read other characters.
        {"ISO-8859-7", {0xA1, 0xA4}, u"\u2018\u20AC"},
        {"ISO-8859-8", {0xAF, 0xFD}, u"\u00AF\u200E"},
        {"ISO-8859-11", {0xA1, 0x80}, u"\u0E01\u0080"},
        {"WINDOWS-1252", {0x80, 0x9F}, u"\u20AC\u0178"},
        {"CP1251", {0x88}, u"\u20AC"},
        {"US-ASCII", {'A', 0x7F}, u"A\x7F"},
        {"UTF-16BE", {0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, u"\uFEFF\U0001F600"},
        {"EUC_KR", {0x85, 0xB0, 0xA1}, u"\u0085\uAC00"}, // C1 controls pass through
        {"EUC-KR", {0x81, 0x41}, u"\u0081A"},             // not an extended Hangul pair
        {"BIG5", {0xA4, 0x40, 'a'}, u"\u4E00a"},
        {"GB2312", {0xA1, 0xA4, 0xA1, 0xAA}, u"\u30FB\u2015"},
        {"GB18030", {0x81, 0x40, 0xD6, 0xD0}, u"\u4E02\u4E2D"},
    };
    for (const auto& c : cases) {
        const auto text = convertToText(c.bytes, c.name);
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.expected) << c.name;
    }
}

TEST(TextConversion, RejectsUnknownNamesAndInvalidBytes) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"NO-SUCH-CHARSET", {'a'}}, {"", {'a'}},
        {"UTF-8", {0xC3}},                                    // cut off
        {"UTF-8", {0xFF, 'a'}},                               // never valid
        {"SJIS", {0x82}},                                     // lead byte without trail
        {"US-ASCII", {0xE9}},       {"GB2312", {0xA1, 0x20}}, // invalid trail
        {"WINDOWS-1252", {0x81}},                             // not defined in the set
        {"CP1250", {0x98}},         {"ISO-8859-7", {0xAE}},
        {"UTF-16BE", {0x00}},                                 // odd byte count
        {"UTF-16BE", {0xDC, 0x00, 0x00, 'A'}},                // low surrogate alone
        {"UTF-16BE", {0xD8, 0x00, 0x00, 'A'}},                // high surrogate without its pair
        {"UTF-16BE", {0x00, 'A', 0xD8, 0x00}},                // high surrogate at the end
        {"SJIS", {0x80}},           {"SJIS", {0xA0}},         // no character
        {"GB2312", {0x81, 0x40}},                             // a GBK pair outside GB2312
        {"BIG5", {0x81, 0x40}},                               // user-defined row
        {"EUC-KR", {0xC9, 0xA1}},                             // user-defined row
        {"GB18030", {0x80}},        {"GB18030", {0x81, 0x30}}, // lone 0x80; cut-off four-byte form
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(convertToText(c.bytes, c.name).has_value()) << c.name;
    }
}

} // namespace
} // namespace pavonis
