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
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(convertToText(c.bytes, c.name).has_value()) << c.name;
    }
}

} // namespace
} // namespace pavonis
