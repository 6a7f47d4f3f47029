/*
 * Encodes known text as QR modules, draws them as a bit matrix and decodes that picture, so text,
 * points and metadata can be compared with what went in. Most tests decode through one helper that
 * makes a new reader for each call; the multi-format and kept-reader tests build the same chain of
 * frame, source, binarizer and bitmap themselves. The pure-barcode hint selects the path that
 * reports no points, while null hints exercise the detector. A null result is the expected answer
 * for an image without a readable symbol, so successful reads are asserted non-null before use.
 */
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/result_metadata.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/qrcode/qr_code_reader.h"
#include "engine/scan/multi_format_reader.h"
#include "tests/support/matrix_symbol.h"
#include "tests/support/result_line.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

using test::TModuleGrid;

// Levels 1 to 4 select L, M, Q and H. Version 0 leaves the size to the encoder, so tests that
// check pixel positions pass a fixed version: 1 gives 21 modules a side, 2 gives 25.
TModuleGrid qrGrid(std::string_view text, int ecLevel = 2, int version = 0, int inputMode = UNICODE_MODE) {
    test::TSymbolOptions options;
    options.option1 = ecLevel;
    options.option2 = version;
    options.inputMode = inputMode;
    return test::encodeMatrixSymbol(BARCODE_QRCODE, text, options);
}

// Decodes a binary image the way a scan does: frame, grey source, hybrid binarizer.
std::unique_ptr<TReadResult> readImage(const TBitMatrix& image, const TDecodeHints* hints) {
    // Source and binarizer are handed on by raw pointer, so this order of declaration matters:
    // locals are destroyed in reverse, and each object outlives the one built on it.
    const TBitmap frame = test::toBitmap(image);
    const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
    THybridBinarizer binarizer(source.get());
    TBinaryBitmap bitmap(&binarizer);
    // A new reader for each call carries nothing over from earlier images, which makes this helper
    // the reference for the kept-reader test.
    TQRCodeReader reader;
    return reader.decode(bitmap, hints);
}

// One pixel of tolerance is a quarter of a module at the 4-pixel scale used by the callers.
void expectPoint(const TResultPoint& point, float x, float y, const char* what) {
    EXPECT_NEAR(point.x(), x, 1.0f) << what;
    EXPECT_NEAR(point.y(), y, 1.0f) << what;
}

TEST(QRCodeReader, PureBarcodeIsCutStraightFromTheImageWithoutPoints) {
    const TBitMatrix image = test::drawGrid(qrGrid("PURE 21x21", 2, 1), 4, 4);
    TDecodeHints hints;
    hints.put(TDecodeHintType::PURE_BARCODE);
    const auto result = readImage(image, &hints);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"PURE 21x21");
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
    EXPECT_TRUE(result->resultPoints().empty());
    EXPECT_FALSE(result->rawBytes().empty());
}

TEST(QRCodeReader, DetectorPathGivesFinderPointsBottomLeftTopLeftTopRight) {
    const TBitMatrix image = test::drawGrid(qrGrid("PURE 21x21", 2, 1), 4, 4);
    const auto result = readImage(image, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"PURE 21x21");
    // Exactly three points: version 1 has no alignment pattern that could add a fourth.
    ASSERT_EQ(result->resultPoints().size(), 3u);
    // Finder centres at modules 3.5 and 17.5, plus the 4-module quiet zone, at 4 px.
    expectPoint(result->resultPoints()[0], 30.0f, 86.0f, "bottom-left");
    // (4 + 3.5) * 4 = 30 and (4 + 17.5) * 4 = 86; y grows downwards, so the bottom-left point has
    // the large y.
    expectPoint(result->resultPoints()[1], 30.0f, 30.0f, "top-left");
    expectPoint(result->resultPoints()[2], 86.0f, 30.0f, "top-right");
}

TEST(QRCodeReader, PureBarcodeWiderThanTallIsCutAsASquareOfItsHeight) {
    const TModuleGrid grid = qrGrid("SQUARE", 2, 1);
    // The symbol covers pixels 16 to 99 both ways in a 116-pixel image. The stray pixel at (113,
    // 99) stretches the dark area to 98 by 84, so only the height still gives the true module
    // size, 84 / 21 = 4.
    TBitMatrix image = test::drawGrid(grid, 4, 4);
    // A stray dark pixel in the bottom row of the symbol's rows, right of it:
    // the dark area is now wider than tall.
    image.setBit(image.Width() - 3, 4 * 4 + 21 * 4 - 1, true);
    TDecodeHints hints;
    hints.put(TDecodeHintType::PURE_BARCODE);
    const auto result = readImage(image, &hints);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"SQUARE");

    // A blank image or a lone dark square is no pure symbol.
    EXPECT_EQ(readImage(TBitMatrix(60, 60), &hints), nullptr);
    TBitMatrix square(60, 60);
    square.setRegion(10, 10, 30, 30);
    EXPECT_EQ(readImage(square, &hints), nullptr);
}

TEST(QRCodeReader, MirroredSymbolIsReadAndItsCornerPointsSwappedBack) {
    const TModuleGrid grid = qrGrid("MIRROR IMAGE 1234", 2, 2);
    const TBitMatrix image = test::drawGrid(test::transposed(grid), 4, 4);
    const auto result = readImage(image, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"MIRROR IMAGE 1234");
    // Version 2 has an alignment pattern, so a further point may follow the three finders.
    ASSERT_GE(result->resultPoints().size(), 3u);
    // In the transposed image the symbol's own bottom-left finder (module
    // 3.5, 21.5) appears at image module (21.5, 3.5), its top-right at (3.5, 21.5).
    expectPoint(result->resultPoints()[0], (4 + 21.5f) * 4, (4 + 3.5f) * 4, "symbol's bottom-left");
    // The top-left finder lies on the axis of transposition and stays at (30, 30). The other two
    // trade places, to (102, 30) and (30, 102); without the swap back, points 0 and 2 would come
    // out exchanged.
    expectPoint(result->resultPoints()[1], (4 + 3.5f) * 4, (4 + 3.5f) * 4, "top-left");
    expectPoint(result->resultPoints()[2], (4 + 3.5f) * 4, (4 + 21.5f) * 4, "symbol's top-right");
}

// Without a type argument it returns the untyped value, enough to check that a key is absent; with
// one it returns the typed value. A result with no metadata at all counts as a missing key.
template <class T = TResultMetadataValue>
const T* metadata(const TReadResult& result, TResultMetadataType key) {
    if (result.ResultMetaData() == nullptr) {
        return nullptr;
    }
    // The branch must be chosen at compile time: the untyped pointer from get() does not convert
    // to a pointer to another T.
    if constexpr (std::is_same_v<T, TResultMetadataValue>) {
        return result.ResultMetaData()->get(key);
    } else {
        return result.ResultMetaData()->getIf<T>(key);
    }
}

TEST(QRCodeReader, ReportsLevelByteSegmentsAndStructuredAppend) {
    struct Case {
        std::string_view data;
        int ecLevel;
        int inputMode;
        const char16_t* ecText;
        std::vector<uint8_t> byteSegment; // empty: no BYTE_SEGMENTS expected
    };
    // Capitals and spaces fit alphanumeric mode, so the first two cases yield no byte segment.
    // Lower case forces byte mode, and the two UTF-8 bytes of the accented letter are expected as
    // the single Latin-1 byte 0xE9: 12 bytes in, 11 in the segment.
    const Case cases[] = {
        {"LEVEL H", 4, UNICODE_MODE, u"H", {}},
        {"LEVEL L", 1, UNICODE_MODE, u"L", {}},
        {"bytes: caf\xC3\xA9",
         3,
         UNICODE_MODE,
         u"Q",
         {'b', 'y', 't', 'e', 's', ':', ' ', 'c', 'a', 'f', 0xE9}},
    };
    for (const Case& c : cases) {
        const TBitMatrix image = test::drawGrid(qrGrid(c.data, c.ecLevel, 0, c.inputMode), 4, 4);
        const auto result = readImage(image, nullptr);
        ASSERT_NE(result, nullptr) << c.data;
        const auto* level = metadata<std::u16string>(*result, TResultMetadataType::ERROR_CORRECTION_LEVEL);
        ASSERT_NE(level, nullptr) << c.data;
        EXPECT_EQ(*level, c.ecText);
        const auto* segments = metadata<TByteSegments>(*result, TResultMetadataType::BYTE_SEGMENTS);
        if (c.byteSegment.empty()) {
            EXPECT_EQ(segments, nullptr) << c.data;
        } else {
            ASSERT_NE(segments, nullptr) << c.data;
            ASSERT_EQ(segments->size(), 1u);
            EXPECT_EQ((*segments)[0], c.byteSegment);
        }
        EXPECT_EQ(metadata(*result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE), nullptr);
        EXPECT_EQ(metadata(*result, TResultMetadataType::STRUCTURED_APPEND_PARITY), nullptr);
    }

    test::TSymbolOptions options;
    options.structuredAppendIndex = 2;
    options.structuredAppendCount = 3;
    options.structuredAppendId = "77";
    const auto grid = test::encodeMatrixSymbol(BARCODE_QRCODE, "PART TWO", options);
    const auto result = readImage(test::drawGrid(grid, 4, 4), nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"PART TWO");
    const auto* sequence = metadata<int32_t>(*result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE);
    const auto* parity = metadata<int32_t>(*result, TResultMetadataType::STRUCTURED_APPEND_PARITY);
    ASSERT_NE(sequence, nullptr);
    ASSERT_NE(parity, nullptr);
    // The high four bits hold the position from 0, the low four the symbol count less one: index 2
    // of 3 gives 16 + 2 = 18.
    EXPECT_EQ(*sequence, (1 << 4) | 2); // 0-based position 1 of 3 symbols
    EXPECT_EQ(*parity, 77);
}

TEST(QRCodeReader, ReadsThroughTheMultiFormatReader) {
    const TBitMatrix image = test::drawGrid(qrGrid("https://example.org/pavonis?q=1"), 3, 4);
    const TBitmap frame = test::toBitmap(image);
    const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
    THybridBinarizer binarizer(source.get());
    TBinaryBitmap bitmap(&binarizer);
    TMultiFormatReader reader;
    const auto result = reader.decode(bitmap);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
    EXPECT_EQ(result->text(), u"https://example.org/pavonis?q=1");
}

TEST(QRCodeReader, NothingForImagesWithoutASymbol) {
    EXPECT_EQ(readImage(TBitMatrix(80, 60), nullptr), nullptr);
    // A damaged symbol: the finders are found, but the data cannot be corrected.
    TModuleGrid grid = qrGrid("DAMAGED", 1, 1);
    // Overwrites 144 modules, 18 of the 26 codewords, where level L can correct two. Rows and
    // columns 0 to 8 stay intact, and with them the finders, timing patterns and format
    // information.
    for (int32_t y = 9; y < 21; ++y) {
        for (int32_t x = 9; x < 21; ++x) {
            grid.set(x, y, (x + y) % 3 == 0);
        }
    }
    EXPECT_EQ(readImage(test::drawGrid(grid, 4, 4), nullptr), nullptr);
}

TEST(QRCodeReader, AKeptReaderReadsEachImageAsANewOne) {
    // The reader keeps its grid and search buffers from image to image: a
    // symbol, an image without one, another symbol of the same size, a
    // larger one, a mirrored one, then the first again at another scale must
    // each read as a new reader reads them.
    struct TImageCase {
        const char* name;
        TBitMatrix image;
        const char16_t* text; // nullptr: no symbol
    };
    TBitMatrix blank(120, 100);
    const std::vector<TImageCase> cases{
        {"version 1", test::drawGrid(qrGrid("KEPT ONE", 2, 1), 4, 4), u"KEPT ONE"},
        {"nothing", blank, nullptr},
        {"another version 1", test::drawGrid(qrGrid("OTHER 1", 4, 1), 3, 4), u"OTHER 1"},
        {"version 3", test::drawGrid(qrGrid("A LARGER SYMBOL OF VERSION THREE", 2, 3), 5, 4),
         u"A LARGER SYMBOL OF VERSION THREE"},
        {"mirrored version 1", test::drawGrid(test::transposed(qrGrid("MIRROR", 2, 1)), 4, 4), u"MIRROR"},
        {"version 1 again, smaller", test::drawGrid(qrGrid("KEPT ONE", 2, 1), 3, 4), u"KEPT ONE"},
    };
    TQRCodeReader kept;
    // The second round starts with buffers already used by every case, and puts the first image
    // after the smaller one.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, image, text] : cases) {
            const TBitmap frame = test::toBitmap(image);
            // Source and binarizer are rebuilt for each image, so the reader is the only state
            // carried over.
            const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
            THybridBinarizer binarizer(source.get());
            TBinaryBitmap bitmap(&binarizer);
            const auto result = kept.decode(bitmap, nullptr);
            if (text == nullptr) {
                EXPECT_EQ(result, nullptr) << name;
            } else {
                ASSERT_NE(result, nullptr) << name << ", round " << round;
                EXPECT_EQ(result->text(), text) << name;
            }
            // Compares with a new reader's result line as well as the text; for the blank image
            // both results are null.
            EXPECT_EQ(test::resultLine(result), test::resultLine(readImage(image, nullptr)))
                << name << ", round " << round;
        }
    }
}

} // namespace
} // namespace pavonis
