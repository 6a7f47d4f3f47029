/*
 * Checks the Data Matrix reader end to end on symbols that are drawn rather than photographed.
 * Text is encoded to a module grid, painted into a bitmap, turned into luminance, binarized and
 * decoded, and the result is compared with the input text and, where it matters, with corner
 * points, raw bytes or metadata. Most tests go through one helper that builds a new reader for
 * each frame. The last test keeps one reader across many frames and uses that helper as its
 * reference.
 */
#include "engine/common/binary_bitmap.h"
#include "engine/common/byte_segments.h"
#include "engine/common/decode_hints.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/read_result.h"
#include "engine/common/result_metadata.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/datamatrix/data_matrix_reader.h"
#include "engine/scan/scan_manager.h"
#include "support/result_line.h"
#include "zint_symbol_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pavonis::datamatrix {
namespace {

using testing::drawFrame;
using testing::encodeDataMatrix;
using testing::TModuleGrid;

// Widens each byte to the code unit of the same value. The step through uint8_t matters where char
// is signed: byte E9 would otherwise sign-extend to FFE9 instead of giving 00E9.
std::u16string latin1(const std::string& bytes) {
    std::u16string text;
    for (const char c : bytes) {
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    }
    return text;
}

// Decodes one frame with a reader that has no earlier state. The binarizer and the image hold
// plain pointers, so source, binarizer and image are locals that live until decode returns. Null
// hints leave the pure barcode path off.
std::unique_ptr<TReadResult> readFrame(const TBitmap& frame, const TDecodeHints* hints = nullptr) {
    const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
    THybridBinarizer binarizer(source.get());
    TBinaryBitmap image(&binarizer);
    TDataMatrixReader reader;
    return reader.decode(image, hints);
}

// A white frame holding only the given black pixels' bitmap.
TBitmap frameFromMatrix(const TBitMatrix& matrix) {
    // One matrix cell becomes one pixel, so the module size must already be drawn into the matrix.
    TBitmap frame(matrix.Width(), matrix.Height());
    for (int32_t y = 0; y < matrix.Height(); ++y) {
        for (int32_t x = 0; x < matrix.Width(); ++x) {
            const uint8_t grey = matrix.getBit(x, y) ? 0 : 255;
            for (int32_t c = 0; c < 3; ++c) {
                frame.ScanLine(y)[x * 3 + c] = grey;
            }
        }
    }
    return frame;
}

// One symbol to draw: data holds Latin-1 bytes, moduleSize is in pixels and angle in degrees. A
// negative sizeOption marks a frame without a symbol; only the kept-reader test uses and checks
// that.
struct TFrameCase {
    const char* name;
    std::string data;
    int32_t sizeOption;
    float moduleSize;
    float angle;
};

TEST(DataMatrixReader, ReadsSymbolsInFramesWithCornerPoints) {
    const std::vector<TFrameCase> cases{
        {"10x10 upright", "123456", 1, 6.0f, 0.0f},
        {"24x24 turned 30 degrees", "Turned thirty degrees, text mode", 8, 5.0f, 30.0f},
        {"32x32 turned 200 degrees", "C40 RUN OF CAPITALS 0123 AND DIGITS", 10, 4.0f, 200.0f},
        {"8x18 rectangle", "AB12", 25, 7.0f, 0.0f},
        {"12x26 rectangle turned 5 degrees", "Rect 12x26", 27, 6.0f, 5.0f},
        {"16x48 rectangle, two regions", "Two data regions side by side", 30, 5.0f, 0.0f},
        {"Latin-1 text", "caf\xE9 \xE0 la cr\xE8me", 0, 6.0f, 10.0f},
    };
    for (const TFrameCase& c : cases) {
        const TModuleGrid grid = encodeDataMatrix(c.data, c.sizeOption);
        const TBitmap frame = drawFrame(grid, c.moduleSize, c.angle, 400, 360);
        const std::unique_ptr<TReadResult> result = readFrame(frame);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->text(), latin1(c.data)) << c.name;
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
        EXPECT_FALSE(result->rawBytes().empty());

        // Points: top-left, bottom-left, bottom-right, top-right of the symbol,
        // each within two modules of the true corner.
        const double rows = static_cast<double>(grid.size()) * c.moduleSize;
        // The grid is indexed by row first, so its size is the height and the size of a row is the
        // width. Rectangular symbols would show a mix-up.
        const double columns = static_cast<double>(grid[0].size()) * c.moduleSize;
        const double angle = c.angle * 3.14159265358979323846 / 180.0;
        const double corners[4][2] = {{0, 0}, {0, rows}, {columns, rows}, {columns, 0}};
        ASSERT_EQ(result->resultPoints().size(), 4u) << c.name;
        for (size_t i = 0; i < 4; ++i) {
            // The expected corner is taken relative to the symbol's centre, turned, then moved to
            // (200, 180), the middle of the 400 x 360 frame. For the 8x18 symbol at 7 pixels the
            // symbol is 126 x 56, so its top-left corner gives (-63, -28) and lands at (137, 152),
            // with 14 pixels of tolerance.
            const double dx = corners[i][0] - columns / 2;
            const double dy = corners[i][1] - rows / 2;
            const double x = std::cos(angle) * dx - std::sin(angle) * dy + 200;
            const double y = std::sin(angle) * dx + std::cos(angle) * dy + 180;
            EXPECT_NEAR(result->resultPoints()[i].x(), x, 2 * c.moduleSize) << c.name << " point " << i;
            EXPECT_NEAR(result->resultPoints()[i].y(), y, 2 * c.moduleSize) << c.name << " point " << i;
        }
    }
}

TEST(DataMatrixReader, ByteSegmentsMetadataExactlyForBase256Data) {
    // Bytes above 0x7F with no text-like structure make zint use Base 256.
    const std::string binary = "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\xF0\xF1\xF2";
    // The first element spells out its pair type because the braced second one takes no part in
    // deduction and is converted to that type.
    for (const auto& [data, hasSegments] : {std::pair{binary, true}, {std::string("PLAIN 123"), false}}) {
        const std::unique_ptr<TReadResult> result =
            readFrame(drawFrame(encodeDataMatrix(data), 6, 0, 320, 240));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->text(), latin1(data));
        const TResultMetaData* metadata = result->ResultMetaData();
        // Missing metadata counts as no segments, which is a valid outcome for the plain text
        // case.
        const bool found = metadata != nullptr && metadata->contains(TResultMetadataType::BYTE_SEGMENTS);
        EXPECT_EQ(found, hasSegments) << data;
        if (found) {
            const auto* segments = metadata->getIf<TByteSegments>(TResultMetadataType::BYTE_SEGMENTS);
            ASSERT_NE(segments, nullptr);
            ASSERT_EQ(segments->size(), 1u);
            // All 15 bytes must come back in a single segment. Building the vector converts each
            // char to its unsigned value, so 0x80 compares as 128.
            EXPECT_EQ((*segments)[0], std::vector<uint8_t>(binary.begin(), binary.end()));
        }
    }
}

TEST(DataMatrixReader, PureBarcodeSamplesModuleCentres) {
    // A 10x10 symbol with 4-pixel modules and no border: only the pure path
    // can read it, the detector's rectangle runs into the image edge.
    const TModuleGrid grid = encodeDataMatrix("987", 1);
    const TBitmap frame = frameFromMatrix(testing::drawSymbol(grid, 4, 0));
    TDecodeHints hints;
    hints.put(TDecodeHintType::PURE_BARCODE);

    const std::unique_ptr<TReadResult> pure = readFrame(frame, &hints);
    ASSERT_NE(pure, nullptr);
    EXPECT_EQ(pure->text(), u"987");
    EXPECT_TRUE(pure->resultPoints().empty());
    // The same frame without the hint must fail, which proves that the read above came from the
    // pure path.
    EXPECT_EQ(readFrame(frame), nullptr);

    // With a quiet zone both paths read it alike.
    const TBitmap framed = frameFromMatrix(testing::drawSymbol(grid, 4, 3));
    const std::unique_ptr<TReadResult> detected = readFrame(framed);
    const std::unique_ptr<TReadResult> pureFramed = readFrame(framed, &hints);
    ASSERT_NE(detected, nullptr);
    ASSERT_NE(pureFramed, nullptr);
    // Only text and raw bytes are compared, since the pure path reported no points above.
    EXPECT_EQ(detected->text(), pureFramed->text());
    EXPECT_EQ(detected->rawBytes(), pureFramed->rawBytes());
}

TEST(DataMatrixReader, PureBarcodeGivesNothingWithoutASymbol) {
    TDecodeHints hints;
    hints.put(TDecodeHintType::PURE_BARCODE);
    std::vector<TBitMatrix> images(3, TBitMatrix(40, 40)); // the last stays blank
    // Columns 10 to 39 are dark, and 39 is the last column of the 40-pixel image, so the run never
    // ends in a light pixel.
    images[0].setRegion(10, 5, 30, 3);                     // first dark run reaches the right edge
    // The specks span pixels 5 to 31 both ways, 27 pixels. In modules of the first speck's 3
    // pixels that is 9 x 9, while Data Matrix sides are even.
    images[1].setRegion(5, 5, 3, 3);                       // two specks: a grid of no symbol size
    images[1].setRegion(30, 30, 2, 2);
    for (const TBitMatrix& image : images) {
        std::unique_ptr<TReadResult> result;
        // Failure has to arrive as null, not as an exception. The result is declared outside the
        // macro so that the next check can still see it.
        EXPECT_NO_THROW(result = readFrame(frameFromMatrix(image), &hints));
        EXPECT_EQ(result, nullptr);
    }
}

TEST(DataMatrixReader, ScanManagerReadsDataMatrixByDefault) {
    // The format given here is not DATA_MATRIX and no hints are passed, so the symbol must be
    // found without being asked for.
    TScanManager scanner(TBarcodeFormat::CODABAR);
    const std::unique_ptr<TReadResult> result =
        scanner.Scan(drawFrame(encodeDataMatrix("From the default reader set"), 5, 12, 640, 480));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"From the default reader set");
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
}

TEST(DataMatrixReader, AKeptReaderReadsEachFrameAsANewOne) {
    // The reader and its decoder keep their grid, placement matrices and
    // block buffers from frame to frame: a symbol, a frame without one,
    // another symbol of the same size, a larger one with several blocks, a
    // rectangle, then the first again at another scale must each read as a
    // new reader reads them.
    const std::vector<TFrameCase> cases{
        {"12x12", "KEPT", 2, 6.0f, 0.0f},
        {"nothing", "", -1, 0.0f, 0.0f},
        {"another 12x12", "MORE", 2, 5.0f, 10.0f},
        {"52x52, two blocks", std::string(120, 'x') + "0123456789", 15, 3.0f, 0.0f},
        {"12x26 rectangle", "Rect 12x26", 27, 6.0f, 5.0f},
        {"12x12 again, smaller", "KEPT", 2, 4.0f, 0.0f},
    };
    TDataMatrixReader kept;
    // The second round makes the first case follow the last one, and runs every case on buffers
    // already used by all the others.
    for (int round = 0; round < 2; ++round) {
        for (const TFrameCase& c : cases) {
            // The blank frame is built directly, so the encoder is never called with empty data.
            const TBitmap frame = c.sizeOption < 0 ? frameFromMatrix(TBitMatrix(400, 360))
                                                   : drawFrame(encodeDataMatrix(c.data, c.sizeOption),
                                                               c.moduleSize, c.angle, 400, 360);
            // Source, binarizer and image are new for each frame; only the reader carries state
            // over.
            const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
            THybridBinarizer binarizer(source.get());
            TBinaryBitmap image(&binarizer);
            const auto result = kept.decode(image, nullptr);
            if (c.sizeOption < 0) {
                EXPECT_EQ(result, nullptr) << c.name;
            } else {
                ASSERT_NE(result, nullptr) << c.name << ", round " << round;
                EXPECT_EQ(result->text(), latin1(c.data)) << c.name;
            }
            // The blank frame is compared too, so both sides may be null here.
            EXPECT_EQ(test::resultLine(result), test::resultLine(readFrame(frame)))
                << c.name << ", round " << round;
        }
    }
}

} // namespace
} // namespace pavonis::datamatrix
