/*
 * Exercises TDecodedBitStreamParser::decode on hand-written and generated codeword lists, with no
 * symbol or error correction involved. One table pairs well-formed streams with their text, and
 * another holds streams that must give a null result without an exception. Random streams then
 * check only that nothing is thrown. The last two tests look past the text at RawBytes,
 * ByteSegments and ECLevel. Base 256 data depends on its place in the stream, so the tests act as
 * the encoder through randomize255 and must pass it the right position.
 */
#include "engine/datamatrix/decoded_bit_stream_parser.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace pavonis::datamatrix {
namespace {

// The 255-state randomising an encoder applies to Base 256 codewords at their
// 1-based position in the data.
uint8_t randomize255(int32_t value, int32_t position) {
    // The offset runs from 1 to 255 and depends only on the position. Position 2 gives 298 % 255 +
    // 1 = 44, position 3 gives 447 % 255 + 1 = 193.
    const int32_t pseudoRandom = ((149 * position) % 255) + 1;
    const int32_t temp = value + pseudoRandom;
    // Wraps modulo 256, so the sum always fits a byte. Byte 65 at position 3 gives 65 + 193 = 258,
    // stored as 2.
    return static_cast<uint8_t>(temp <= 255 ? temp : temp - 256);
}

std::u16string decodeText(const std::vector<uint8_t>& codewords) {
    // A null result becomes the marker text, so a rejected stream shows up as a readable mismatch
    // instead of a null dereference.
    const std::unique_ptr<TDecoderResult> result = TDecodedBitStreamParser::decode(codewords);
    return result ? result->Text : u"<nil>";
}

struct TCase {
    const char* name;
    std::vector<uint8_t> codewords;
    std::u16string text;
};

// C40, Text and ANSI X12 pack three values into two codewords:
// v = 1600 * c1 + 40 * c2 + c3 + 1, written as v div 256, v mod 256.
TEST(DataMatrixBitStream, DecodesEveryEncodation) {
    // Plain ASCII codewords hold the character plus one and digit pairs hold 130 plus the number,
    // so 66 is A and 142 is 12. An upper shift adds 128 to the next character: 235, 66 gives 65 +
    // 128 = 0xC1. The macro codewords expand to a header at the front, and their trailer appears
    // after the data although no codeword spells it out.
    const std::vector<TCase> cases{
        // ASCII
        {"pad ends the data", {66, 67, 129, 66}, u"AB"},
        {"digit pairs", {142, 131, 229}, u"120199"},
        {"upper shift", {235, 66}, u"\u00C1"},
        {"upper shift waits over digits for a character", {235, 131, 66}, u"01\u00C1"},
        {"FNC1",
         {232, 66},
         u"\x1D"
         u"A"},
        {"structured append and reader programming ignored", {233, 234, 66}, u"A"},
        {"macro 05 with trailer",
         {236, 49, 129},
         u"[)>\x1E"
         u"05\x1D"
         u"0\x1E\x04"},
        {"macro 06 with trailer",
         {237, 50},
         u"[)>\x1E"
         u"06\x1D"
         u"1\x1E\x04"},
        {"unlatch as the last codeword", {66, 254}, u"A"},
        // C40: 1600*14 + 40*15 + 16 + 1 = 23017 = 89*256 + 233
        {"C40 triplet", {230, 89, 233}, u"ABC"},
        {"C40 then a lone ASCII codeword", {230, 89, 233, 66}, u"ABCA"},
        {"C40 unlatch", {230, 89, 233, 254, 66, 67}, u"ABCAB"},
        {"C40 shift 2 upper shift", {230, 10, 255}, u"\u00C1"},                       // 1, 30, 14
        {"C40 shift 1 control character", {230, 0, 44}, u"\x01 "},                    // 0, 1, 3
        {"C40 shift 3 under upper shift", {230, 10, 243, 8, 128}, u"\u00E1AB"},       // 1, 30, 2 | 1, 14, 15
        {"C40 shift 2 FNC1 and punctuation", {230, 10, 122, 0, 124}, u"\x1D!  "},     // 1, 27, 1 | 0, 3, 3
        {"C40 FNC1 keeps the upper shift", {230, 10, 242, 170, 244}, u"\x1D\u00C1 "}, // 1, 30, 1 | 27, 14, 3
        // Text: lower case in the basic set, upper case in shift 3
        {"Text triplet", {239, 89, 233}, u"abc"},
        {"Text shift 3", {239, 12, 172, 12, 143}, u"A `a"}, // 2, 1, 3 | 2, 0, 14
        // ANSI X12
        {"X12 triplet", {238, 89, 233}, u"ABC"},
        {"X12 separators, digits, capitals", {238, 0, 43, 27, 48}, u"\r*>09Z"}, // 0, 1, 2 | 4, 13, 39
        // EDIFACT: 6-bit values, 0-31 standing for 64-95
        {"EDIFACT with unlatch", {240, 4, 32, 223}, u"ABC"},                  // 1, 2, 3, 31
        {"EDIFACT digits and punctuation", {240, 0xC3, 0x5F, 0x74}, u"05=4"}, // 48, 53, 61, 52
        {"EDIFACT ends two codewords early", {240, 4, 32, 196, 66, 67}, u"ABCDAB"},
        // Base 256: length 1 at position 2 (r = 44), data at position 3 (r = 193)
        {"Base 256 one byte", {231, 45, 2}, u"A"},
        {"Base 256 then ASCII", {231, 45, 2, 67}, u"AB"},
        {"Base 256 length 0 takes the rest",
         {231, randomize255(0, 2), randomize255(0xE9, 3), randomize255(66, 4)},
         u"\u00E9B"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(decodeText(c.codewords), c.text) << c.name;
    }
}

TEST(DataMatrixBitStream, MalformedStreamsDecodeToNothing) {
    // Triplet cases put one value just past its set. For example 230, 250, 1 is 250 * 256 + 1 - 1
    // = 64000 = 40 * 1600, so the first value is 40 where 39 is the highest.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases{
        {"no codewords", {}},
        {"codeword 0", {0}},
        {"ECI is not supported", {241, 66}},
        {"reserved codeword", {66, 250}},
        {"codeword 255", {255}},
        {"unlatch followed by data", {66, 254, 66}},
        {"C40 value 40", {230, 250, 1}},           // 40, 0, 0
        {"C40 shift 2 value 28", {230, 10, 164}},  // 1, 28, 3
        {"Text shift 3 value 32", {239, 17, 132}}, // 2, 32, 3
        {"X12 value 40", {238, 250, 1}},
        {"Base 256 run longer than the data", {231, randomize255(5, 2), randomize255(65, 3)}},
        // A two-codeword length whose second codeword is missing.
        {"Base 256 length cut short", {231, randomize255(250, 2)}},
        {"Base 256 length cut short after ASCII", {66, 67, 231, randomize255(251, 4)}},
    };
    for (const auto& [name, codewords] : cases) {
        // Declared outside the macro so that both checks see it. It stays null if decode throws,
        // so the second check alone would not notice an exception.
        std::unique_ptr<TDecoderResult> result;
        EXPECT_NO_THROW(result = TDecodedBitStreamParser::decode(codewords)) << name;
        EXPECT_EQ(result, nullptr) << name;
    }
}

// Whatever the corrected codewords hold, decoding answers a result or nothing.
TEST(DataMatrixBitStream, ArbitraryCodewordsNeverThrow) {
    // The fixed seed repeats the same generator output on each run, which lets the round number
    // printed on failure lead back to its input.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> length(1, 40);
    // Latch codewords are drawn often so that every scheme sees random data.
    const std::vector<uint8_t> latches{230, 231, 238, 239, 240, 254};
    for (int32_t round = 0; round < 5000; ++round) {
        std::vector<uint8_t> codewords(static_cast<size_t>(length(random)));
        for (uint8_t& codeword : codewords) {
            const uint32_t draw = static_cast<uint32_t>(random());
            // The two lowest bits choose a latch for about one codeword in four, and the bits
            // above them pick which one. Otherwise bits 8 to 15 become the codeword, so that
            // choice does not skew its value.
            codeword =
                (draw & 3) == 0 ? latches[(draw >> 2) % latches.size()] : static_cast<uint8_t>(draw >> 8);
        }
        EXPECT_NO_THROW(TDecodedBitStreamParser::decode(codewords)) << round;
    }
}

TEST(DataMatrixBitStream, Base256RunsBecomeByteSegments) {
    // A 300-byte run needs the two-codeword length 250 * (250 - 249) + 50.
    std::vector<uint8_t> run(300);
    for (size_t i = 0; i < run.size(); ++i) {
        // Seven shares no factor with 256, so the first 256 bytes already take every byte value
        // once, zero and the upper half included.
        run[i] = static_cast<uint8_t>(i * 7);
    }
    // Positions count from 1 over the whole stream, not from the start of the run. The latch 231
    // sits at 2, the two length codewords at 3 and 4, and the data starts at 5.
    std::vector<uint8_t> codewords{66, 231, randomize255(250, 3), randomize255(50, 4)};
    for (size_t i = 0; i < run.size(); ++i) {
        codewords.push_back(randomize255(run[i], static_cast<int32_t>(i) + 5));
    }
    // A second run of two bytes.
    const int32_t next = static_cast<int32_t>(codewords.size()) + 1;
    // The stream has 304 codewords by now, so this latch is at 305, its length at 306 and its
    // bytes at 307 and 308. Adding codewords before it shifts all of these.
    codewords.insert(codewords.end(), {231, randomize255(2, next + 1), randomize255(0xFF, next + 2),
                                       randomize255(0x00, next + 3)});

    const std::unique_ptr<TDecoderResult> result = TDecodedBitStreamParser::decode(codewords);
    ASSERT_NE(result, nullptr);
    std::u16string expected = u"A";
    for (const uint8_t b : run) {
        expected.push_back(static_cast<char16_t>(b));
    }
    expected += u"\u00FF";
    // Pushed on its own because appending a literal stops at the first zero character, which would
    // drop this one from the expected text.
    expected.push_back(u'\0');
    EXPECT_EQ(result->Text, expected);
    EXPECT_EQ(result->RawBytes, codewords);
    ASSERT_NE(result->ByteSegments, nullptr);
    ASSERT_EQ(result->ByteSegments->Count(), 2);
    EXPECT_EQ(result->ByteSegments->Segment(0), run);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(result->ByteSegments->Segment(1), (std::vector<uint8_t>{0xFF, 0x00}));
}

TEST(DataMatrixBitStream, NoByteSegmentsWithoutBase256) {
    const std::vector<uint8_t> codewords{230, 89, 233, 254, 66, 129};
    const std::unique_ptr<TDecoderResult> result = TDecodedBitStreamParser::decode(codewords);
    ASSERT_NE(result, nullptr);
    // Without a Base 256 run the list is absent, not empty, so callers must test the pointer
    // before using it. RawBytes still keeps the latches and the closing pad.
    EXPECT_EQ(result->ByteSegments, nullptr);
    EXPECT_EQ(result->RawBytes, codewords);
    EXPECT_TRUE(result->ECLevel.empty());
}

} // namespace
} // namespace pavonis::datamatrix
