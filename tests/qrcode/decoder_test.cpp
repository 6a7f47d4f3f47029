// The QR decoder on real module grids rendered by zint: every version and
// level, real segment modes, the mirrored read, structured append, corrected
// and uncorrectable damage, and grids the decoder must refuse.
#include "engine/common/result_point.h"
#include "engine/qrcode/decoder.h"
#include "engine/qrcode/version.h"
#include "tests/support/matrix_symbol.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <zint.h>

namespace pavonis {
namespace {

using test::TModuleGrid;
using test::TSymbolOptions;

// Builds the decoder's input from an encoded grid. The loop writes dark modules and nothing else,
// so it relies on a new TBitMatrix starting out light.
TBitMatrix toMatrix(const TModuleGrid& grid) {
    TBitMatrix bits(grid.width, grid.height);
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            if (grid.at(x, y)) {
                bits.setBit(x, y);
            }
        }
    }
    return bits;
}

// A level of 0 becomes -1, which leaves the error-correction level to zint, and a version of 0
// lets it pick the size. Tests that assert a dimension, a block layout or exact damage must
// therefore pin both. An eci of 0 adds no ECI segment.
TModuleGrid qr(const std::string& data, int level = 0, int version = 0, int inputMode = UNICODE_MODE,
               int eci = 0) {
    TSymbolOptions options;
    options.option1 = level == 0 ? -1 : level;
    options.option2 = version;
    options.inputMode = inputMode;
    options.eci = eci;
    return test::encodeMatrixSymbol(BARCODE_QRCODE, data, options);
}

// The matrix is built afresh for each call, so nothing the decoder does to it can reach the
// caller's grid. A null result means the decoder refused the symbol.
std::unique_ptr<TDecoderResult> decodeGrid(const TModuleGrid& grid) {
    TBitMatrix bits = toMatrix(grid);
    return TQRDecoder().decode(bits, nullptr);
}

// zint levels 1-4 are L, M, Q, H.
const char16_t* const LEVEL_NAMES[] = {u"L", u"M", u"Q", u"H"};

// Runs 160 symbols through one decoder object, so state left over from one decode would show up in
// the next.
TEST(QRDecoder, EveryVersionAtEveryLevel) {
    const TQRDecoder decoder;
    for (int version = 1; version <= 40; ++version) {
        for (int level = 1; level <= 4; ++level) {
            const TModuleGrid grid = qr("Pavonis", level, version, DATA_MODE);
            // Shows that zint kept to the requested version instead of choosing its own. Sides run
            // from 21 modules for version 1 to 177 for version 40.
            ASSERT_EQ(grid.width, 4 * version + 17);
            TBitMatrix bits = toMatrix(grid);
            const auto result = decoder.decode(bits, nullptr);
            ASSERT_NE(result, nullptr) << "version " << version << " level " << level;
            EXPECT_EQ(result->Text, u"Pavonis") << "version " << version << " level " << level;
            EXPECT_EQ(result->ECLevel, LEVEL_NAMES[level - 1]);
            EXPECT_FALSE(result->Mirrored);
            // forBits takes the two-bit level indicator stored in the format information, which is
            // not in order of strength: L is 1, M is 0, Q is 3 and H is 2. The nested conditional
            // maps zint's 1 to 4 onto those values.
            const auto& blocks = qrcode::TVersion::getVersionForNumber(version).getECBlocksForLevel(
                TErrorCorrectionLevel::forBits(level == 1   ? 1
                                               : level == 2 ? 0
                                               : level == 3 ? 3
                                                            : 2));
            // RawBytes must hold the data codewords with the error-correction ones stripped. For
            // version 1-L that is 26 - 7 = 19 bytes, padding included, however short the text is.
            EXPECT_EQ(static_cast<int32_t>(result->RawBytes.size()),
                      qrcode::TVersion::getVersionForNumber(version).TotalCodewords() -
                          blocks.TotalECCodewords());
        }
    }
}

// Each row checks one way of turning segments into text. Rows without an ECI make the decoder work
// out the character set from the bytes, while rows with one must follow the declared set. Both
// \r\n and a lone \n are expected as a single \r.
TEST(QRDecoder, RealSymbolsOfEachMode) {
    const struct {
        const char* what;
        // A hex escape swallows each hex digit that follows it, so an e or d right after one is
        // itself written as \x65 or \x64.
        std::string data;
        int inputMode;
        int eci;
        // The GS1 row expects the brackets gone and a 0x1D separator after the variable-length
        // field 10. Its literal is split in two because \x1D followed directly by 21 would be read
        // as one escape.
        std::u16string expected;
    } cases[] = {
        {"numeric", "0123456789012345", UNICODE_MODE, 0, u"0123456789012345"},
        {"alphanumeric", "HTTP://PAVONIS.EXAMPLE/A-1 $%*+", UNICODE_MODE, 0,
         u"HTTP://PAVONIS.EXAMPLE/A-1 $%*+"},
        {"mixed modes", "Order 12345678901234567890 ABCDEFGHIJ end", UNICODE_MODE, 0,
         u"Order 12345678901234567890 ABCDEFGHIJ end"},
        {"Kanji", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0", UNICODE_MODE, 0,
         u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0"},
        {"Latin-1 bytes without ECI", "caf\xC3\xA9 cr\xC3\xA8me", UNICODE_MODE, 0, u"caf\u00E9 cr\u00E8me"},
        {"UTF-8 bytes without ECI", "\xC5\x81\xC3\xB3\x64\xC5\xBA", DATA_MODE, 0, u"\u0141\u00F3d\u017A"},
        {"UTF-8 with ECI 26", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC", UNICODE_MODE, 26,
         u"Gr\u00FC\u00DFe \u20AC"},
        {"Cyrillic with ECI 7", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", UNICODE_MODE, 7,
         u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"line breaks", "line one\r\nline two\nend", UNICODE_MODE, 0, u"line one\rline two\rend"},
        {"GS1 with FNC1 in alphanumeric mode", "[10]ABC123[21]XYZ%", GS1_MODE, 0,
         u"10ABC123\x1D"
         u"21XYZ%"},
    };
    // Level and version stay automatic here, so the symbol size follows from the data.
    for (const auto& c : cases) {
        const auto result = decodeGrid(qr(c.data, 0, 0, c.inputMode, c.eci));
        ASSERT_NE(result, nullptr) << c.what;
        EXPECT_EQ(result->Text, c.expected) << c.what;
    }
}

TEST(QRDecoder, ByteSegmentsCarryTheRawBytes) {
    // DATA_MODE passes the byte 0xE9 through as it stands. On its own at the end of the text it is
    // not valid UTF-8, so the text has to come from reading it as Latin-1.
    const auto result = decodeGrid(qr("caf\xE9", 2, 1, DATA_MODE));
    ASSERT_NE(result, nullptr);
    ASSERT_FALSE(result->ByteSegments.empty());
    // This must stop the test on failure, since the next line indexes the first segment.
    ASSERT_EQ(result->ByteSegments.size(), 1u);
    EXPECT_EQ(result->ByteSegments[0], (std::vector<uint8_t>{'c', 'a', 'f', 0xE9}));
    EXPECT_EQ(result->Text, u"caf\u00E9");
}

TEST(QRDecoder, StructuredAppendFromARealSymbol) {
    // The deleter frees the symbol on each way out, including the early return of a failed ASSERT.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    symbol->structapp.index = 2;
    symbol->structapp.count = 3;
    // For QR the id is the parity byte written in decimal, so "77" must come back as the number
    // 77.
    std::strcpy(symbol->structapp.id, "77");
    const std::string data = "PART TWO";
    // Codes below ZINT_ERROR are success or warnings, and both still leave a usable symbol.
    ASSERT_LT(ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                              static_cast<int>(data.size())),
              ZINT_ERROR)
        << symbol->errtxt;
    TBitMatrix bits(symbol->width, symbol->rows);
    for (int y = 0; y < symbol->rows; ++y) {
        for (int x = 0; x < symbol->width; ++x) {
            // zint packs eight modules to a byte with the lowest bit leftmost: x = 10 is bit 2 of
            // byte 1.
            if ((symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1) {
                bits.setBit(x, y);
            }
        }
    }
    const auto result = TQRDecoder().decode(bits, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, u"PART TWO");
    // Sequence byte: position - 1 in the high nibble, count - 1 in the low one.
    EXPECT_EQ(result->StructuredAppendSequenceNumber, 0x12);
    EXPECT_EQ(result->StructuredAppendParity, 77);
    EXPECT_TRUE(result->StructuredAppend());
}

TEST(QRDecoder, MirroredSymbolDecodesOnTheSecondAttempt) {
    // Version 1 has no version information. Versions 7 and 12 do, and transposing swaps its two
    // blocks, so the second attempt has to read those mirrored as well.
    for (int version : {1, 7, 12}) {
        const TModuleGrid grid = qr("Mirror, mirror", 2, version);
        const auto result = decodeGrid(test::transposed(grid));
        ASSERT_NE(result, nullptr) << version;
        EXPECT_EQ(result->Text, u"Mirror, mirror");
        EXPECT_TRUE(result->Mirrored);
    }
}

TEST(QRDecoder, MirrorCorrectionSwapsBottomLeftAndTopRight) {
    // The correction works in place, so each check needs its own copy. The order is bottom-left,
    // top-left, top-right, alignment.
    const auto make = [] {
        return TResultPoints{TResultPoint(0, 10), TResultPoint(0, 0), TResultPoint(10, 0),
                             TResultPoint(9, 9)};
    };
    TResultPoints points = make();
    TQRCodeDecoderMetaData(true).applyMirroredCorrection(points);
    EXPECT_EQ(points[0].x(), 10.0f);
    EXPECT_EQ(points[2].y(), 10.0f);
    // The alignment point is not part of the swap and stays where it was.
    EXPECT_EQ(points[3].x(), 9.0f);

    TResultPoints unchanged = make();
    TQRCodeDecoderMetaData(false).applyMirroredCorrection(unchanged);
    EXPECT_EQ(unchanged[0].y(), 10.0f);
    // With fewer than three points there is no pair to swap, and the list must be left alone
    // rather than indexed past its end.
    TResultPoints two = {TResultPoint(1, 2), TResultPoint(3, 4)};
    TQRCodeDecoderMetaData(true).applyMirroredCorrection(two);
    EXPECT_EQ(two[0].x(), 1.0f);
}

// Flips every data module in the bottom-right rows x columns corner, where
// the first codewords lie; function patterns stay intact.
void damageCorner(TBitMatrix& bits, int32_t columns, int32_t rows) {
    const int32_t d = bits.Height();
    // The side gives the version, (25 - 17) / 4 = 2, and the result is dereferenced unchecked, so
    // the matrix must be square and of a valid QR size. Set bits in the mask mark function
    // modules.
    const TBitMatrix function =
        qrcode::TVersion::getProvisionalVersionForDimension(d)->buildFunctionPattern();
    for (int32_t y = d - rows; y < d; ++y) {
        for (int32_t x = d - columns; x < d; ++x) {
            // Flipping guarantees that each touched module is wrong, whatever its value. A 12 x 16
            // corner of version 2 covers 192 modules, less the 25 of the alignment pattern, which
            // leaves 167 flipped.
            if (!function.getBit(x, y)) {
                bits.flip(x, y);
            }
        }
    }
}

TEST(QRDecoder, CorrectsDamageWithinTheCodeAndRefusesMore) {
    // Version 2-H: one block of 16 data and 28 error-correction codewords,
    // so up to 14 wrong codewords are repaired.
    const TModuleGrid grid = qr("Repaired by RS", 4, 2, DATA_MODE);
    TBitMatrix light = toMatrix(grid);
    damageCorner(light, 4, 16); // 64 modules: 8 codewords
    const auto repaired = TQRDecoder().decode(light, nullptr);
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->Text, u"Repaired by RS");

    TBitMatrix heavy = toMatrix(grid);
    damageCorner(heavy, 12, 16); // about 20 codewords
    // Damage beyond repair is reported as null, not as wrong text or an exception.
    EXPECT_EQ(TQRDecoder().decode(heavy, nullptr), nullptr);
}

TEST(QRDecoder, FormatAndVersionInformationDamage) {
    const TModuleGrid grid = qr("Version seven", 2, 7);
    const int32_t d = grid.width;
    ASSERT_EQ(d, 45);

    // Both format copies destroyed: nothing to decode.
    TBitMatrix noFormat = toMatrix(grid);
    // Inverts the copy around the top-left finder. The two runs cross at (8, 8), which is flipped
    // twice and so keeps its value.
    for (int32_t i = 0; i < 9; ++i) {
        noFormat.flip(i, 8);
        noFormat.flip(8, i);
    }
    // The second copy is split between the right end of row 8 and the lower end of column 8. The
    // 16 modules are its 15 bits plus the fixed dark module.
    for (int32_t i = 0; i < 8; ++i) {
        noFormat.flip(d - 1 - i, 8);
        noFormat.flip(8, d - 1 - i);
    }
    EXPECT_EQ(TQRDecoder().decode(noFormat, nullptr), nullptr);

    // Version 8's information in the top-right block: the bottom-left copy
    // still says 7, which matches 45 modules.
    const auto writeVersionBlock = [d](TBitMatrix& bits, int32_t versionBits, bool topRight) {
        // Writes 18 bits, highest first, into a block of 6 x 3 modules. At 45 modules the
        // top-right block spans columns 34 to 36 and rows 0 to 5, and the bottom-left one is its
        // transpose. With topRight set, bit 17 lands on (36, 5).
        int32_t bit = 17;
        for (int32_t a = 5; a >= 0; --a) {
            for (int32_t b = d - 9; b >= d - 11; --b) {
                const bool dark = ((versionBits >> bit) & 1) != 0;
                const int32_t x = topRight ? b : a;
                const int32_t y = topRight ? a : b;
                if (bits.getBit(x, y) != dark) {
                    bits.flip(x, y);
                }
                --bit;
            }
        }
    };
    TBitMatrix oneCopy = toMatrix(grid);
    // The top six of the 18 bits are the version number: 0x085BC >> 12 is 8.
    writeVersionBlock(oneCopy, 0x085BC, true);
    const auto result = TQRDecoder().decode(oneCopy, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, u"Version seven");

    TBitMatrix bothCopies = toMatrix(grid);
    writeVersionBlock(bothCopies, 0x085BC, true);
    writeVersionBlock(bothCopies, 0x085BC, false);
    // Version 8 would need 49 modules. With neither copy matching 45, no version fits and the
    // decode must fail.
    EXPECT_EQ(TQRDecoder().decode(bothCopies, nullptr), nullptr);
}

TEST(QRDecoder, RefusesGridsOfImpossibleSizes) {
    // Valid sides are 21, 25, 29 and so on. 17 and 1 also leave remainder 1 when divided by 4 but
    // lie below version 1, and the last two pairs have valid sides but are not square.
    for (const auto& [w, h] :
         std::vector<std::pair<int32_t, int32_t>>{{20, 20}, {23, 23}, {17, 17}, {1, 1}, {25, 21}, {21, 25}}) {
        TBitMatrix bits(w, h);
        EXPECT_EQ(TQRDecoder().decode(bits, nullptr), nullptr) << w << "x" << h;
    }
    // An all-light or all-dark grid of a valid size has no format information.
    TBitMatrix dark(21);
    dark.setRegion(0, 0, 21, 21);
    EXPECT_EQ(TQRDecoder().decode(dark, nullptr), nullptr);
}

TEST(QRDecoder, BooleanGridEntry) {
    const TModuleGrid grid = qr("grid of booleans");
    std::vector<std::vector<bool>> image(static_cast<size_t>(grid.height),
                                         std::vector<bool>(static_cast<size_t>(grid.width)));
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            // This overload is indexed by row first, unlike getBit(x, y). Swapping the indices
            // would hand over a mirrored symbol.
            image[static_cast<size_t>(y)][static_cast<size_t>(x)] = grid.at(x, y);
        }
    }
    const auto result = TQRDecoder().decode(image, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, u"grid of booleans");
}

} // namespace
} // namespace pavonis
