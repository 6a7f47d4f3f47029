// ECI character-set table and the encoding guess for byte segments.
#include "engine/common/text_conversion.h"
#include "engine/qrcode/character_set_eci.h"
#include "engine/qrcode/string_utils.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pavonis {
namespace {

// Checks the path from an ECI value or raw bytes to the name of a character set, and from that
// name to text. The first tests look values up in the table, then feed the names found to the text
// conversion, so a name that the conversion does not know shows up here. The last two tests check
// the guess made from the bytes alone and the hint that overrides it. The tests share no state and
// can run in any order.
TEST(CharacterSetECI, TableLookup) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "CP437"},
        {1, "ISO-8859-1"},
        {2, "CP437"},
        {3, "ISO-8859-1"},
        {4, "ISO-8859-2"},
        {11, "ISO-8859-9"},
        {13, "ISO-8859-11"},
        {15, "ISO-8859-13"},
        {17, "ISO-8859-15"},
        {20, "SJIS"},
        {21, "WINDOWS-1250"},
        {24, "WINDOWS-1256"},
        {25, "UTF-16BE"},
        {26, "UTF-8"},
        {27, "US-ASCII"},
        {170, "US-ASCII"},
        {28, "BIG5"},
        {29, "GB18030"},
        {30, "EUC-KR"},
        // Latin-6, Latin-8 and Latin-10 convert with their own parts of ISO 8859.
        {12, "ISO-8859-10"},
        {16, "ISO-8859-14"},
        {18, "ISO-8859-16"},
    };
    for (const auto& [value, name] : cases) {
        const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByValue(value);
        ASSERT_NE(eci, nullptr) << value;
        // Several values share a name (0 and 2, 1 and 3, 27 and 170), so an entry must still
        // report the very value it was looked up by.
        EXPECT_EQ(eci->value(), value);
        EXPECT_EQ(eci->encodingName(), name) << value;
    }
    // Gaps inside the table, a negative value and values beyond it all have to give a null
    // pointer, which callers test for.
    for (int32_t missing : {-1, 14, 19, 31, 169, 899, 900, 811799}) {
        EXPECT_EQ(TCharacterSetECI::getCharacterSetECIByValue(missing), nullptr) << missing;
    }
}

// Every name of the table is one the text conversion accepts.
TEST(CharacterSetECI, EveryNameConverts) {
    const std::vector<uint8_t> ascii = {'A', 'b', '1'};
    // Walks the whole range instead of a list, so entries that TableLookup does not spell out are
    // converted too.
    for (int32_t value = 0; value < 900; ++value) {
        const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByValue(value);
        if (eci == nullptr) {
            continue;
        }
        for (const std::string& name : eci->encodingNames()) {
            // UTF-16BE takes two bytes per character, hence the zero high bytes; in the other sets
            // these three ASCII characters are single bytes with their usual codes, so one
            // expected text serves for all names.
            const std::vector<uint8_t> input = name == "UTF-16BE" || name == "UNICODEBIG"
                                                   ? std::vector<uint8_t>{0, 'A', 0, 'b', 0, '1'}
                                                   : ascii;
            const auto text = convertToText(input, name);
            ASSERT_TRUE(text.has_value()) << name;
            EXPECT_EQ(*text, u"Ab1") << name;
        }
    }
}

// The three mended rows give the letters their character sets define.
TEST(CharacterSetECI, LatinSixEightAndTenConvertAsTheirOwnSets) {
    const struct {
        int32_t eci;
        uint8_t byte;
        char16_t expected;
    } cases[] = {
        {12, 0xA1, u'\u0104'}, // Latin-6: A with ogonek
        {12, 0xBD, u'\u2015'}, // Latin-6: horizontal bar (ISO-8859-4 has a different letter here)
        {16, 0xA1, u'\u1E02'}, // Latin-8: B with dot above (ISO-8859-1 gives an inverted "!")
        {16, 0xF0, u'\u0175'}, // Latin-8: w with circumflex
        {18, 0xA5, u'\u201E'}, // Latin-10: double low quotation mark
        {18, 0xAA, u'\u0218'}, // Latin-10: S with comma below (ISO-8859-3 has S with cedilla)
    };
    for (const auto& c : cases) {
        const auto text =
            convertToText({c.byte}, TCharacterSetECI::getCharacterSetECIByValue(c.eci)->encodingName());
        ASSERT_TRUE(text.has_value()) << c.eci;
        // Comparing with a string of exactly one character also rules out extra output. The cast
        // prints the byte as a number, 161 for 0xA1, instead of a raw character.
        EXPECT_EQ(*text, std::u16string(1, c.expected)) << c.eci << " " << int(c.byte);
    }
}

// Neighbouring rows pin the limits of the guess. One 0xA7 among 10 bytes gives SJIS, but the same
// byte among 11 gives ISO-8859-1. The complete pair 0xC3 0xA9 is UTF-8, while 0xC3 at the end of
// the input is not.
TEST(StringUtils, GuessEncodingTable) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"plain ASCII", {'H', 'E', 'L', 'L', 'O'}, "ISO-8859-1"},
        {"e acute in UTF-8", {0xC3, 0xA9}, "UTF-8"},
        {"unfinished UTF-8 sequence", {0x41, 0xC3}, "ISO-8859-1"},
        {"UTF-8 three-byte character", {0xE3, 0x81, 0x82}, "UTF-8"},
        {"UTF-8 four-byte character", {0xF0, 0x9F, 0x98, 0x80}, "UTF-8"},
        {"byte order mark then ASCII", {0xEF, 0xBB, 0xBF, 'a', 'b'}, "UTF-8"},
        {"three Shift_JIS characters", {0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4}, "SJIS"},
        {"three half-width katakana", {0xB1, 0xB2, 0xB3}, "SJIS"},
        {"exactly two half-width katakana",
         {'a', 0xB1, 0xC1, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'},
         "SJIS"},
        {"rare Latin-1 symbols at a tenth of the bytes",
         {0xA7, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'},
         "SJIS"},
        {"rare Latin-1 symbols below a tenth",
         {0xA7, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'},
         "ISO-8859-1"},
        {"e acute in Latin-1", {0xE9}, "ISO-8859-1"},
        {"Latin-1 word", {'c', 'a', 'f', 0xE9, ' ', 'n', 'a', 0xEF, 'v', 'e'}, "ISO-8859-1"},
        {"lone 0x80 rules out all three", {0x80}, "ISO-8859-1"},
        {"C1 control, invalid Shift_JIS trail", {0x85, 0x20}, "ISO-8859-1"},
        {"unfinished Shift_JIS pair after C1 byte", {0x81, 0x40, 0x95}, "ISO-8859-1"},
        {"valid only as Shift_JIS", {0x93, 0xFA, 'a', 'b'}, "SJIS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TStringUtils::guessEncoding(c.bytes, ""), c.expected) << c.what;
    }
}

TEST(StringUtils, CharacterSetHintWins) {
    // These two bytes are guessed as UTF-8 in the table above, so this answer can only come from
    // the hint.
    EXPECT_EQ(TStringUtils::guessEncoding({0xC3, 0xA9}, "ISO-8859-5"), "ISO-8859-5");
}

} // namespace
} // namespace pavonis
