// TReadResult, the metadata dictionary, TDecoderResult, TByteSegments and the
// hint table.
#include "engine/common/byte_segments.h"
#include "engine/common/decode_hints.h"
#include "engine/common/decoder_result.h"
#include "engine/common/read_result.h"
#include "engine/common/result_metadata.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace pavonis {
namespace {

// Exercises the result types that carry decoded data: which inputs their constructors refuse, how
// metadata comes into being and is replaced, and what survives once a source object is gone.
// Decoder output enters a TReadResult through putDecoderMetadata and is read back by key from its
// dictionary, which stays null until something is stored. Typed lookups give null when the stored
// kind differs, so tests check presence before relying on a value. The helpers below turn a thrown
// std::invalid_argument into comparable text and build points from bare x values.
template <class Call>
std::string argumentErrorOf(Call&& call) {
    try {
        call();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    // Differs from the messages the tests expect, so a constructor that fails to throw shows up as
    // a text mismatch.
    return "(no error)";
}

TResultPoints pointsAt(std::initializer_list<float> xs) {
    TResultPoints points;
    for (const float x : xs) {
        // With y fixed at 0, x alone identifies a point, which lets a test compare order through a
        // list of floats.
        points.push_back(TResultPoint(x, 0.0f));
    }
    return points;
}

int32_t integerAt(const TReadResult& result, TResultMetadataType key) {
    // The dictionary and the key must already exist, because neither dereference is checked;
    // std::get throws if the entry holds another kind.
    return std::get<int32_t>(*result.ResultMetaData()->get(key));
}

TEST(ReadResult, NeedsTextOrBytes) {
    EXPECT_EQ(argumentErrorOf([] { TReadResult(u"", {}, {}, TBarcodeFormat::QR_CODE); }),
              "Text and bytes are null.");
    const TReadResult bytesOnly(u"", std::vector<uint8_t>(12, 0), {}, TBarcodeFormat::QR_CODE);
    // Without text the string form falls back to the byte count, so 12 zero bytes give "[12
    // bytes]". The next case has both text and bytes, and there the text wins.
    EXPECT_EQ(bytesOnly.ToString(), u"[12 bytes]");
    const TReadResult text(u"hello", {1, 2}, {}, TBarcodeFormat::CODE_128);
    EXPECT_EQ(text.ToString(), u"hello");
    EXPECT_EQ(text.BarcodeFormat(), TBarcodeFormat::CODE_128);
    EXPECT_EQ(text.ResultMetaData(), nullptr);
}

TEST(ReadResult, MetadataIsCreatedOnFirstPutAndReplacedPerKey) {
    TReadResult result(u"x", {}, {}, TBarcodeFormat::CODE_39);
    result.putMetadata(TResultMetadataType::ORIENTATION, 90);
    // The second put on the same key overwrites 90 with 270, so the count stays 1.
    result.putMetadata(TResultMetadataType::ORIENTATION, 270);
    EXPECT_EQ(result.ResultMetaData()->Count(), 1);
    EXPECT_EQ(integerAt(result, TResultMetadataType::ORIENTATION), 270);

    // putAllMetaData adds and replaces, and leaves its argument as it was.
    TResultMetaData more;
    more.put(TResultMetadataType::ORIENTATION, 0);
    more.put(TResultMetadataType::POSSIBLE_COUNTRY, u"JP");
    // ORIENTATION goes from 270 to 0 and POSSIBLE_COUNTRY is new, which takes the count from 1 to
    // 2.
    result.putAllMetaData(&more);
    EXPECT_EQ(result.ResultMetaData()->Count(), 2);
    EXPECT_EQ(integerAt(result, TResultMetadataType::ORIENTATION), 0);
    EXPECT_EQ(*result.ResultMetaData()->getIf<std::u16string>(TResultMetadataType::POSSIBLE_COUNTRY), u"JP");
    // Asking for another kind than the one stored gives nothing.
    EXPECT_EQ(result.ResultMetaData()->getIf<int32_t>(TResultMetadataType::POSSIBLE_COUNTRY), nullptr);
    EXPECT_EQ(more.Count(), 2);

    TReadResult empty(u"y", {}, {}, TBarcodeFormat::CODE_39);
    // A null argument is accepted and creates no dictionary, unlike the empty one passed below.
    empty.putAllMetaData(nullptr);
    EXPECT_EQ(empty.ResultMetaData(), nullptr);
    const TResultMetaData none;
    empty.putAllMetaData(&none); // an empty dictionary still creates the result's own
    ASSERT_NE(empty.ResultMetaData(), nullptr);
    EXPECT_EQ(empty.ResultMetaData()->Count(), 0);
}

TEST(ReadResult, AddResultPoints) {
    struct TCase {
        TResultPoints existing;
        TResultPoints added;
        std::vector<float> expected;
    };
    const TCase cases[] = {
        {pointsAt({1, 2}), pointsAt({3, 4}), {1, 2, 3, 4}},
        {{}, pointsAt({5}), {5}},
        {pointsAt({1}), {}, {1}},
    };
    for (const auto& testCase : cases) {
        TReadResult result(u"x", {}, testCase.existing, TBarcodeFormat::EAN_13);
        // Added points go after the existing ones with both orders kept: {1, 2} and {3, 4} give
        // {1, 2, 3, 4}. Either side may be empty.
        result.addResultPoints(testCase.added);
        std::vector<float> xs;
        for (const auto& point : result.resultPoints()) {
            xs.push_back(point.x());
        }
        EXPECT_EQ(xs, testCase.expected);
    }
}

TEST(DecoderResult, NeedsBytesOrTextAndKnowsStructuredAppend) {
    // The level "L" does not count as content; bytes or text must be present.
    EXPECT_EQ(argumentErrorOf([] { TDecoderResult({}, u"", {}, u"L"); }),
              "Text or rawbytes cannot be nil or empty");
    const TDecoderResult plain({1}, u"", {}, u"M");
    EXPECT_EQ(plain.StructuredAppendSequenceNumber, -1);
    EXPECT_EQ(plain.StructuredAppendParity, -1);
    EXPECT_EQ(plain.Erasures, 0);
    EXPECT_FALSE(plain.Mirrored);

    struct TCase {
        int32_t sequence;
        int32_t parity;
        bool structuredAppend;
    };
    // Both numbers must be non-negative: 0 is a valid sequence or parity, while -1 in either one
    // turns structured append off, as {0, -1} and {0, 0} show.
    for (const auto& [sequence, parity, expected] :
         {TCase{-1, -1, false}, TCase{0, -1, false}, TCase{-1, 0, false}, TCase{0, 0, true},
          TCase{3, 200, true}}) {
        const TDecoderResult result({}, u"t", {}, u"", sequence, parity);
        EXPECT_EQ(result.StructuredAppend(), expected) << sequence << "," << parity;
    }
}

TEST(ByteSegments, OutliveTheDecoderResultThroughMetadata) {
    TReadResult result(u"AB", {0x41}, {}, TBarcodeFormat::QR_CODE);
    {
        // The segments and the decoder result die with this scope, so the later reads prove that
        // the metadata keeps the data alive by itself.
        TByteSegments segments;
        segments.push_back({0x41, 0x42});
        segments.push_back({0xFF});
        const TDecoderResult decoded({0x41}, u"AB", segments, u"H");
        result.putDecoderMetadata(decoded);
    }
    const auto* kept = result.ResultMetaData()->getIf<TByteSegments>(TResultMetadataType::BYTE_SEGMENTS);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ((*kept)[1], std::vector<uint8_t>{0xFF});
    EXPECT_EQ(*result.ResultMetaData()->getIf<std::u16string>(TResultMetadataType::ERROR_CORRECTION_LEVEL),
              u"H");

    // A copy is its own value: cutting it leaves the result's list as it was.
    TByteSegments copy = *kept;
    // The list grows to three entries and is then cut to the first, so both growing and shrinking
    // the copy are checked against the original.
    copy.push_back({1});
    copy.resize(1);
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0], (std::vector<uint8_t>{0x41, 0x42}));
    copy.clear();
    EXPECT_EQ(copy.size(), 0u);
    EXPECT_EQ(kept->size(), 2u);

    // No segments: no BYTE_SEGMENTS entry.
    TReadResult plain(u"x", {}, {}, TBarcodeFormat::QR_CODE);
    // The empty error correction level adds no entry either, otherwise the dictionary would exist.
    plain.putDecoderMetadata(TDecoderResult({}, u"x", {}, u""));
    EXPECT_EQ(plain.ResultMetaData(), nullptr);
}

TEST(DecodeHints, KeepsOneValueOfItsKindPerKey) {
    TDecodeHints hints;
    EXPECT_TRUE(hints.Empty());
    hints.put(TDecodeHintType::TRY_HARDER);
    hints.put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{TBarcodeFormat::QR_CODE});
    hints.put(TDecodeHintType::CHARACTER_SET, std::string("Shift_JIS"));
    EXPECT_TRUE(hints.contains(TDecodeHintType::TRY_HARDER));
    EXPECT_FALSE(hints.contains(TDecodeHintType::PURE_BARCODE));
    EXPECT_EQ(*hints.getIf<std::string>(TDecodeHintType::CHARACTER_SET), "Shift_JIS");
    // Asking for another kind than the one stored gives nothing.
    EXPECT_EQ(hints.getIf<std::string>(TDecodeHintType::POSSIBLE_FORMATS), nullptr);
    hints.put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{TBarcodeFormat::EAN_8});
    EXPECT_EQ(*hints.getIf<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS),
              TBarcodeFormatList{TBarcodeFormat::EAN_8});
    hints.remove(TDecodeHintType::TRY_HARDER);
    EXPECT_FALSE(hints.contains(TDecodeHintType::TRY_HARDER));
    // The static form takes a pointer and treats null as having no hints.
    EXPECT_FALSE(TDecodeHints::contains(nullptr, TDecodeHintType::TRY_HARDER));

    // The callback is handed out only when assigned.
    EXPECT_EQ(TDecodeHints::resultPointCallback(&hints), nullptr);
    // An entry whose wrapped callback is null still counts as no callback; the key being present
    // is not enough.
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              std::make_shared<TResultPointEventObject>(nullptr));
    EXPECT_EQ(TDecodeHints::resultPointCallback(&hints), nullptr);
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              std::make_shared<TResultPointEventObject>([](const TResultPoint&) {}));
    EXPECT_NE(TDecodeHints::resultPointCallback(&hints), nullptr);
}

TEST(BarcodeFormat, NamesRoundTrip) {
    for (const TBarcodeFormat format : allBarcodeFormats()) {
        EXPECT_EQ(barcodeFormatFromName(barcodeFormatName(format)), format);
    }
    // The loop covers only the formats that are listed, so the fixed size catches one dropped from
    // the list.
    EXPECT_EQ(allBarcodeFormats().size(), 12u);
    EXPECT_EQ(barcodeFormatName(TBarcodeFormat::UPC_E), "UPC_E");
    EXPECT_EQ(static_cast<int32_t>(TBarcodeFormat::UPC_EAN_EXTENSION), 0x10000);
    // Name lookup is case-sensitive, and an unknown name gives nullopt rather than an exception.
    EXPECT_EQ(barcodeFormatFromName("qr_code"), std::nullopt);
}

} // namespace
} // namespace pavonis
