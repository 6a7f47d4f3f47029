// UTF-16 <-> UTF-8 conversion: well-formed text both ways, and what becomes
// of unpaired surrogates and ill-formed bytes.
#include "engine/common/utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace pavonis {
namespace {

const std::u16string REPLACEMENT(1, u'\xFFFD');

TEST(Utf8, WellFormedTextRoundTrips) {
    struct TCase {
        std::u16string utf16;
        std::string utf8;
    };
    const TCase cases[] = {
        {u"", ""},
        {std::u16string(1, u'\0'), std::string(1, '\0')},
        {u"A1-", "A1-"},
        {u"\u007f\u0080", "\x7f\xc2\x80"},             // one/two-byte boundary
        {u"\u07ff\u0800", "\xdf\xbf\xe0\xa0\x80"},     // two/three-byte boundary
        {u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"}, // CJK
        {u"\ufffd\uffff", "\xef\xbf\xbd\xef\xbf\xbf"}, // top of the basic plane
        {u"\U00010000", "\xf0\x90\x80\x80"},           // first surrogate pair
        {u"x\U0001F600y", "x\xf0\x9f\x98\x80y"},       // pair between single units
        {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},           // last code point
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(toUtf8(testCase.utf16), testCase.utf8);
        EXPECT_EQ(fromUtf8(testCase.utf8), testCase.utf16);
    }
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string fffd = "\xef\xbf\xbd";
    struct TCase {
        std::u16string utf16;
        std::string utf8;
    };
    const TCase cases[] = {
        {std::u16string(1, u'\xD800'), fffd},                // high at the end
        {std::u16string(1, u'\xD800') + u"x", fffd + "x"},   // high before a non-surrogate
        {std::u16string(1, u'\xDC00') + u"x", fffd + "x"},   // low without a high
        {std::u16string{u'\xDC00', u'\xD800'}, fffd + fffd}, // reversed pair
        {std::u16string{u'\xD800', u'\xD800', u'\xDC00'}, fffd + "\xf0\x90\x80\x80"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(toUtf8(testCase.utf16), testCase.utf8);
    }
}

TEST(Utf8, NextCodePointReturnsUnpairedSurrogatesUnchanged) {
    const std::u16string text{u'a', u'\xD83D', u'\xDE00', u'\xDC00', u'\xD800'};
    size_t i = 0;
    EXPECT_EQ(nextCodePoint(text, i), U'a');
    EXPECT_EQ(nextCodePoint(text, i), U'\U0001F600');
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(nextCodePoint(text, i), char32_t{0xDC00});
    EXPECT_EQ(nextCodePoint(text, i), char32_t{0xD800});
    EXPECT_EQ(i, text.size());
}

TEST(Utf8, IllFormedBytesBecomeOneReplacementCharacterEach) {
    const std::u16string R = REPLACEMENT;
    struct TCase {
        std::string utf8;
        std::u16string utf16;
    };
    const TCase cases[] = {
        {"\x80", R},                         // stray continuation byte
        {"\xc3", R},                         // cut off at the end
        {"\xc3x", R + u"x"},                 // lead byte without continuation
        {"\xe6\x97", R + R},                 // three-byte sequence cut off
        {"\xc0\xaf", R + R},                 // overlong '/'
        {"\xe0\x80\xaf", R + R + R},         // overlong in three bytes
        {"\xed\xa0\x80", R + R + R},         // encoded surrogate
        {"\xf4\x90\x80\x80", R + R + R + R}, // above U+10FFFF
        {"\xff", R},                         // never a lead byte
        {"a\xfe"
         "b",
         u"a" + R + u"b"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(fromUtf8(testCase.utf8), testCase.utf16) << testCase.utf8.size() << " bytes";
    }
}

TEST(Utf8, AppendWritesOutOfRangeValuesAsReplacementCharacter) {
    std::string out;
    appendUtf8(out, 0xD800);
    appendUtf8(out, 0x110000);
    appendUtf8(out, U'\u00e9');
    EXPECT_EQ(out, "\xef\xbf\xbd\xef\xbf\xbd\xc3\xa9");
}

} // namespace
} // namespace pavonis
