// Bit-stream decoding: every segment mode, ECI, FNC1, structured append,
// line breaks and malformed streams, from bit streams written field by field.
#include "engine/qrcode/decoded_bit_stream_parser.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace pavonis::qrcode {
namespace {

// Writes bit fields most significant bit first and pads the last byte with 0.
class TBitWriter {
public:
    // Walks from bit bits - 1 down to bit 0, so put(5, 4) appends 0, 1, 0, 1. Bits of value above
    // the field width are dropped without notice, and bits must not exceed 32, the width of value.
    // Returning the writer lets a whole stream be written as one chain.
    TBitWriter& put(uint32_t value, int32_t bits) {
        for (int32_t b = bits - 1; b >= 0; --b) {
            FBits.push_back(((value >> b) & 1) != 0);
        }
        return *this;
    }
    // Goes through put, so the data need not start on a byte boundary: after a 4-bit mode and an
    // 8-bit count the first data byte begins at bit 12.
    TBitWriter& bytes(const std::vector<uint8_t>& data) {
        for (uint8_t byte : data) {
            put(byte, 8);
        }
        return *this;
    }
    // Rounds the length up to whole bytes: 18 bits give (18 + 7) / 8 = 3 bytes with 6 zero bits at
    // the end. The decoder sees these zeros as part of the stream, so a row without a written
    // terminator may still end in four or more zero bits, which read as one. The writer is left
    // unchanged and can be finished again.
    std::vector<uint8_t> finish() const {
        std::vector<uint8_t> out((FBits.size() + 7) / 8, 0);
        for (size_t i = 0; i < FBits.size(); ++i) {
            if (FBits[i]) {
                // Bit 10 lands in byte 10 / 8 = 1 under the mask 0x80 >> 2 = 0x20, which keeps the
                // first bit written as the highest bit of its byte.
                out[i / 8] = static_cast<uint8_t>(out[i / 8] | (0x80 >> (i % 8)));
            }
        }
        return out;
    }

private:
    // One entry per bit in stream order; it is packed into bytes only in finish, so fields of any
    // width can follow each other.
    std::vector<bool> FBits;
};

// The 4-bit mode indicators that open a segment, always written with put(mode, 4). The unsigned
// base type matches the value parameter of put.
enum : uint32_t {
    NUMERIC = 1,
    ALNUM = 2,
    STRUCTURED = 3,
    BYTE = 4,
    FNC1_FIRST = 5,
    ECI = 7,
    KANJI = 8,
    HANZI = 13
};

// Runs the decoder on the finished bytes at level M. The version matters because it sets the width
// of the character count fields, so a stream has to be written for the version passed here. A
// malformed stream comes back as a null pointer.
std::unique_ptr<TDecoderResult> decodeStream(const TBitWriter& writer, int32_t versionNumber = 1,
                                             const TDecodeHints* hints = nullptr) {
    return TDecodedBitStreamParser::decode(writer.finish(), TVersion::getVersionForNumber(versionNumber),
                                           &TErrorCorrectionLevel::M(), hints);
}

// Turns a failed decode into a visible marker, so a comparison fails with a readable message
// instead of dereferencing a null pointer, and a failure stays distinct from an empty text.
std::u16string textOf(const TBitWriter& writer, int32_t versionNumber = 1) {
    const auto result = decodeStream(writer, versionNumber);
    return result ? result->Text : u"<none>";
}

// Decodes each row at version 1, where counts take 10 bits for numeric, 9 for alphanumeric and 8
// for byte and Kanji segments. A row that ends without a terminator relies on the decoder stopping
// cleanly at the end of the data.
TEST(DecodedBitStreamParser, SegmentModes) {
    // Digits go in threes into 10 bits, with a remaining pair in 7 bits and a single digit in 4.
    // The group 12 must come out as "012", or the leading zero would be lost. Alphanumeric pairs
    // hold first * 45 + second in 11 bits: 10 * 45 + 12 = 462 is "AC", and 41 * 45 + 4 = 1849 is
    // "-4". A last single character takes 6 bits.
    const struct {
        const char* what;
        TBitWriter stream;
        std::u16string expected;
    } cases[] = {
        {"numeric groups 012 345 and the pair 67",
         TBitWriter().put(NUMERIC, 4).put(8, 10).put(12, 10).put(345, 10).put(67, 7).put(0, 4), u"01234567"},
        {"numeric single last digit", TBitWriter().put(NUMERIC, 4).put(4, 10).put(999, 10).put(7, 4),
         u"9997"},
        {"alphanumeric pairs and a single",
         TBitWriter().put(ALNUM, 4).put(5, 9).put(10 * 45 + 12, 11).put(41 * 45 + 4, 11).put(2, 6), u"AC-42"},
        {"alphanumeric symbols", TBitWriter().put(ALNUM, 4).put(2, 9).put(36 * 45 + 44, 11), u" :"},
        {"byte, plain ASCII", TBitWriter().put(BYTE, 4).put(2, 8).bytes({'h', 'i'}), u"hi"},
        {"byte, Latin-1 guessed", TBitWriter().put(BYTE, 4).put(4, 8).bytes({'c', 'a', 'f', 0xE9}),
         u"caf\u00E9"},
        {"byte, UTF-8 guessed", TBitWriter().put(BYTE, 4).put(2, 8).bytes({0xC5, 0xB1}), u"\u0171"},
        {"byte, Shift_JIS guessed",
         TBitWriter().put(BYTE, 4).put(6, 8).bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA}),
         u"\u65E5\u672C\u8A9E"},
        {"Kanji value 0 is Shift_JIS 81 40", TBitWriter().put(KANJI, 4).put(1, 8).put(0, 13), u"\u3000"},
        // 0x93FA - 0x8140 = 0x12BA -> 0x12 * 192 + 0xBA; 0xE040 - 0xC140 = 0x1F00 -> 0x1F * 192.
        {"Kanji in both ranges",
         TBitWriter().put(KANJI, 4).put(2, 8).put(0x12 * 192 + 0xBA, 13).put(0x1F * 192, 13),
         u"\u65E5\u6F3E"},
        {"Hanzi value 0 is GB2312 A1 A1", TBitWriter().put(HANZI, 4).put(1, 4).put(1, 8).put(0, 13),
         u"\u3000"},
        // 0xD6D0 - 0xA6A1 = 0x302F -> 0x30 * 96 + 0x2F.
        {"Hanzi in the upper range", TBitWriter().put(HANZI, 4).put(1, 4).put(1, 8).put(0x30 * 96 + 0x2F, 13),
         u"\u4E2D"},
        {"Hanzi of another subset reads nothing",
         TBitWriter().put(HANZI, 4).put(2, 4).put(0, 8).put(NUMERIC, 4).put(1, 10).put(5, 4), u"5"},
        {"mixed segments",
         TBitWriter()
             .put(ALNUM, 4)
             .put(2, 9)
             .put(10 * 45 + 11, 11)
             .put(NUMERIC, 4)
             .put(3, 10)
             .put(123, 10)
             .put(BYTE, 4)
             .put(1, 8)
             .bytes({'z'}),
         u"AB123z"},
        {"no terminator, fewer than 4 bits left", TBitWriter().put(NUMERIC, 4).put(1, 10).put(7, 4).put(0, 2),
         u"7"},
        {"line breaks become CR",
         TBitWriter().put(BYTE, 4).put(7, 8).bytes({'a', '\r', '\n', 'b', '\n', 'c', '\r'}), u"a\rb\rc\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(c.stream), c.expected) << c.what;
    }
}

TEST(DecodedBitStreamParser, CharacterCountWidthFollowsTheVersion) {
    // Byte mode counts are 8 bits up to version 9 and 16 bits from version 10.
    EXPECT_EQ(textOf(TBitWriter().put(BYTE, 4).put(1, 8).bytes({'x'}), 9), u"x");
    // Read with the 8-bit width, this count would be 0, because its upper byte is zero, and the
    // character would be lost.
    EXPECT_EQ(textOf(TBitWriter().put(BYTE, 4).put(1, 16).bytes({'x'}), 10), u"x");
    // From version 27 a numeric count has 14 bits; reading only 12 of them would also give 0.
    EXPECT_EQ(textOf(TBitWriter().put(NUMERIC, 4).put(1, 14).put(3, 4), 27), u"3");
    // Version 26 is the last one with a 10-bit Kanji count. Reading 12 bits here would take in two
    // data bits and give a count of 4 instead of 1.
    EXPECT_EQ(textOf(TBitWriter().put(KANJI, 4).put(1, 10).put(0, 13), 26), u"\u3000");
}

// After FNC1 a doubled percent sign stands for one literal percent, and a single one becomes the
// group separator 0x1D. The doubled sign is split over two 11-bit pairs here, so the replacement
// has to look at the text of the segment and not at one pair at a time.
TEST(DecodedBitStreamParser, Fnc1TurnsPercentIntoGroupSeparator) {
    // "A%%B%C": pairs (A,%) (%,B) (%,C).
    const TBitWriter stream = TBitWriter()
                                  .put(FNC1_FIRST, 4)
                                  .put(ALNUM, 4)
                                  .put(6, 9)
                                  .put(10 * 45 + 38, 11)
                                  .put(38 * 45 + 11, 11)
                                  .put(38 * 45 + 12, 11);
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the \x escape.
    EXPECT_EQ(textOf(stream), u"A%B\x1D"
                              u"C");
    // Without FNC1 the percent signs stay.
    const TBitWriter plain = TBitWriter()
                                 .put(ALNUM, 4)
                                 .put(6, 9)
                                 .put(10 * 45 + 38, 11)
                                 .put(38 * 45 + 11, 11)
                                 .put(38 * 45 + 12, 11);
    EXPECT_EQ(textOf(plain), u"A%%B%C");
    // FNC1 in second position (indicator 9 and an application indicator in
    // practice) has the same effect; only segments after it are rewritten.
    const TBitWriter later =
        TBitWriter().put(ALNUM, 4).put(1, 9).put(38, 6).put(9, 4).put(ALNUM, 4).put(1, 9).put(38, 6);
    // The first percent was decoded before the indicator and stays as it is; the second comes
    // after it and is replaced.
    EXPECT_EQ(textOf(later), u"%\x1D");
}

// The leading bits of the designator give its length. A first byte below 0x80 is the value itself,
// 0x80 followed by 26 is the two-byte form of 26, and 0xC0 followed by 16 bits holding 4 is the
// three-byte form of 4, which selects ISO-8859-2.
TEST(DecodedBitStreamParser, EciSelectsTheCharacterSet) {
    const struct {
        const char* what;
        TBitWriter stream;
        std::u16string expected;
    } cases[] = {
        {"ECI 26 UTF-8", TBitWriter().put(ECI, 4).put(26, 8).put(BYTE, 4).put(2, 8).bytes({0xC3, 0xA9}),
         u"\u00E9"},
        {"ECI 7 Cyrillic", TBitWriter().put(ECI, 4).put(7, 8).put(BYTE, 4).put(1, 8).bytes({0xD0}),
         u"\u0430"},
        {"ECI 20 Shift_JIS for a single byte",
         TBitWriter().put(ECI, 4).put(20, 8).put(BYTE, 4).put(1, 8).bytes({0xB1}), u"\uFF71"},
        {"two-byte designator",
         TBitWriter().put(ECI, 4).put(0x80, 8).put(26, 8).put(BYTE, 4).put(2, 8).bytes({0xC3, 0xA9}),
         u"\u00E9"},
        {"three-byte designator",
         TBitWriter().put(ECI, 4).put(0xC0, 8).put(4, 16).put(BYTE, 4).put(1, 8).bytes({0xA1}), u"\u0104"},
        {"ECI 12 is Latin-6", TBitWriter().put(ECI, 4).put(12, 8).put(BYTE, 4).put(1, 8).bytes({0xBD}),
         u"\u2015"},
        {"ECI 16 is Latin-8", TBitWriter().put(ECI, 4).put(16, 8).put(BYTE, 4).put(1, 8).bytes({0xA1}),
         u"\u1E02"},
        {"ECI 18 is Latin-10", TBitWriter().put(ECI, 4).put(18, 8).put(BYTE, 4).put(1, 8).bytes({0xAA}),
         u"\u0218"},
        {"ECI stays in effect for later byte segments",
         TBitWriter().put(ECI, 4).put(26, 8).put(BYTE, 4).put(1, 8).bytes({'a'}).put(BYTE, 4).put(2, 8).bytes(
             {0xC3, 0xA9}),
         u"a\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(c.stream), c.expected) << c.what;
    }
}

TEST(DecodedBitStreamParser, CharacterSetHintReplacesTheGuess) {
    TDecodeHints hints;
    hints.put(TDecodeHintType::CHARACTER_SET, std::string("ISO-8859-5"));
    // The stream holds no ECI segment, so the Cyrillic letter can only come from the hint passed
    // to the decoder.
    const auto result = decodeStream(TBitWriter().put(BYTE, 4).put(1, 8).bytes({0xD0}), 1, &hints);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, u"\u0430");
}

TEST(DecodedBitStreamParser, ByteSegmentsLevelAndRawBytes) {
    // The count of 6 is in bytes, not characters: three for the byte order mark, one for c and two
    // for the accented e.
    const TBitWriter stream = TBitWriter()
                                  .put(BYTE, 4)
                                  .put(6, 8)
                                  .bytes({0xEF, 0xBB, 0xBF, 'c', 0xC3, 0xA9})
                                  .put(NUMERIC, 4)
                                  .put(1, 10)
                                  .put(1, 4)
                                  .put(BYTE, 4)
                                  .put(1, 8)
                                  .bytes({'z'});
    const std::vector<uint8_t> raw = stream.finish();
    const auto result = TDecodedBitStreamParser::decode(raw, TVersion::getVersionForNumber(2),
                                                        &TErrorCorrectionLevel::H(), nullptr);
    ASSERT_NE(result, nullptr);
    // The byte order mark marks the first segment as UTF-8.
    ASSERT_GE(result->Text.size(), 4u);
    // Only the last four characters are compared, which leaves open whether the byte order mark
    // appears in the text as a character of its own.
    EXPECT_EQ(result->Text.substr(result->Text.size() - 4), u"c\u00E91z");
    ASSERT_NE(result->ByteSegments, nullptr);
    ASSERT_EQ(result->ByteSegments->Count(), 2);
    // Segments keep the bytes as they stood in the stream, byte order mark included, and in stream
    // order. The numeric segment between them adds no entry, hence the count of 2.
    EXPECT_EQ(result->ByteSegments->Segment(0), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'c', 0xC3, 0xA9}));
    EXPECT_EQ(result->ByteSegments->Segment(1), (std::vector<uint8_t>{'z'}));
    EXPECT_EQ(result->ECLevel, u"H");
    EXPECT_EQ(result->RawBytes, raw);

    // No byte segment: no list at all; no level given: empty level.
    const auto numeric =
        TDecodedBitStreamParser::decode(TBitWriter().put(NUMERIC, 4).put(1, 10).put(1, 4).finish(),
                                        TVersion::getVersionForNumber(1), nullptr, nullptr);
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(numeric->ByteSegments, nullptr);
    EXPECT_EQ(numeric->ECLevel, u"");
}

// The header is two 8-bit fields, sequence and parity, ahead of the ordinary segments. The
// sequence byte is returned whole, 0x21, without being split into its two 4-bit halves.
TEST(DecodedBitStreamParser, StructuredAppendHeader) {
    const auto result = decodeStream(
        TBitWriter().put(STRUCTURED, 4).put(0x21, 8).put(0x5A, 8).put(NUMERIC, 4).put(1, 10).put(4, 4));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, u"4");
    EXPECT_EQ(result->StructuredAppendSequenceNumber, 0x21);
    EXPECT_EQ(result->StructuredAppendParity, 0x5A);
    EXPECT_TRUE(result->StructuredAppend());

    const auto plain = decodeStream(TBitWriter().put(NUMERIC, 4).put(1, 10).put(4, 4));
    ASSERT_NE(plain, nullptr);
    // Absence is marked by -1 because 0 is a value that a real header can carry in either field.
    EXPECT_EQ(plain->StructuredAppendSequenceNumber, -1);
    EXPECT_EQ(plain->StructuredAppendParity, -1);
    EXPECT_FALSE(plain->StructuredAppend());
}

// Malformed streams fail with nullptr and never throw.
TEST(DecodedBitStreamParser, MalformedStreamsFail) {
    const struct {
        const char* what;
        TBitWriter stream;
    } cases[] = {
        {"mode indicator 6", TBitWriter().put(6, 4).put(0, 12)},
        {"mode indicator 15", TBitWriter().put(15, 4).put(0, 12)},
        {"alphanumeric pair value 45 * 45", TBitWriter().put(ALNUM, 4).put(2, 9).put(45 * 45, 11)},
        {"alphanumeric pair with second value 45 or more",
         TBitWriter().put(ALNUM, 4).put(2, 9).put(44 * 45 + 44 + 1, 11)},
        {"alphanumeric single value 45", TBitWriter().put(ALNUM, 4).put(1, 9).put(45, 6)},
        {"alphanumeric single value 63", TBitWriter().put(ALNUM, 4).put(1, 9).put(63, 6)},
        {"numeric group 1000 or more", TBitWriter().put(NUMERIC, 4).put(3, 10).put(1000, 10)},
        {"numeric pair 100 or more", TBitWriter().put(NUMERIC, 4).put(2, 10).put(100, 7)},
        {"numeric digit 10 or more", TBitWriter().put(NUMERIC, 4).put(1, 10).put(10, 4)},
        {"numeric count past the end", TBitWriter().put(NUMERIC, 4).put(9, 10).put(123, 10)},
        {"byte count past the end", TBitWriter().put(BYTE, 4).put(5, 8).bytes({'a', 'b'})},
        {"Kanji count past the end", TBitWriter().put(KANJI, 4).put(3, 8).put(0, 13)},
        {"count field cut off", TBitWriter().put(BYTE, 4).put(0, 4)},
        {"ECI without a character set (14)",
         TBitWriter().put(ECI, 4).put(14, 8).put(BYTE, 4).put(1, 8).bytes({'a'})},
        {"ECI with four-byte prefix", TBitWriter().put(ECI, 4).put(0xE0, 8).put(0, 24)},
        {"ECI value cut off", TBitWriter().put(ECI, 4).put(0x80, 8)},
        {"ECI designator cut off", TBitWriter().put(ECI, 4).put(0, 4)},
        {"Hanzi count cut off", TBitWriter().put(HANZI, 4).put(1, 4)},
        {"structured append cut short", TBitWriter().put(STRUCTURED, 4).put(1, 8).put(0, 4)},
        {"bytes invalid in the ECI character set",
         TBitWriter().put(ECI, 4).put(26, 8).put(BYTE, 4).put(2, 8).bytes({0xC3, 0x41})},
        {"Kanji value outside Shift_JIS", TBitWriter().put(KANJI, 4).put(1, 8).put(0x1FFF, 13)},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TDecoderResult> result;
        // Both checks are needed. If decoding threw, result would keep its initial null pointer
        // and the next line would pass on its own.
        EXPECT_NO_THROW(result = decodeStream(c.stream)) << c.what;
        EXPECT_EQ(result, nullptr) << c.what;
    } // No codewords at all.
    std::unique_ptr<TDecoderResult> empty;
    EXPECT_NO_THROW(
        empty = TDecodedBitStreamParser::decode({}, TVersion::getVersionForNumber(1), nullptr, nullptr));
    EXPECT_EQ(empty, nullptr);
}

} // namespace
} // namespace pavonis::qrcode

namespace pavonis::qrcode {
namespace {

// Whatever the corrected codewords hold, decoding returns a result or nullptr
// and never throws: arbitrary streams exercise every mode and failure path.
TEST(DecodedBitStreamParser, ArbitraryCodewordsNeverThrow) {
    // A fixed seed gives the same streams in each run, so a failing round can be repeated.
    uint32_t state = 12345;
    // The unsigned arithmetic wraps modulo 2^32 by definition. The byte is taken from bits 16 to
    // 23 because the lowest bits of such a generator repeat after very short periods.
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    };
    int32_t decoded = 0;
    for (int32_t round = 0; round < 3000; ++round) {
        // Lengths run from 1 to 40 bytes. The version below uses the same remainder, so each
        // length always meets the same version: 7 bytes go with version 7, in 75 of the 3000
        // rounds.
        std::vector<uint8_t> bytes(static_cast<size_t>(1 + round % 40));
        for (uint8_t& b : bytes) {
            b = next();
        }
        const TVersion& version = TVersion::getVersionForNumber(1 + round % 40);
        std::unique_ptr<TDecoderResult> result;
        // Stops at the first exception and prints the round, which is enough to rebuild its length
        // and version.
        ASSERT_NO_THROW(result = TDecodedBitStreamParser::decode(bytes, version, nullptr, nullptr)) << round;
        decoded += result != nullptr ? 1 : 0;
    }
    // Some streams are valid (for instance those starting with a terminator).
    EXPECT_GT(decoded, 0);
}

} // namespace
} // namespace pavonis::qrcode
