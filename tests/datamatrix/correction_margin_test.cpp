// The correction count the decoder reports, and the margin the fallback
// attempts ask of it: a 10 x 10 symbol (5 error-correction codewords, two
// correctable) with modules flipped.
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/datamatrix/data_matrix_reader.h"
#include "engine/datamatrix/decoder.h"
#include "zint_symbol_fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace pavonis::datamatrix {
namespace {

using testing::drawSymbol;
using testing::encodeDataMatrix;
using testing::toBitMatrix;

// Draws the module grid as a grey picture and sends it through binarizer and reader without hints,
// so a damaged grid is judged by the whole reading path and not by the decoder alone.
std::unique_ptr<TReadResult> readWith(TDataMatrixReader& reader, const TBitMatrix& grid) {
    const TBitMatrix image = drawSymbol(
        [&] {
            // TModuleGrid is indexed row first, while getBit takes x first.
            testing::TModuleGrid rows(static_cast<size_t>(grid.Height()), std::vector<bool>(static_cast<size_t>(grid.Width())));
            for (int32_t y = 0; y < grid.Height(); ++y) {
                for (int32_t x = 0; x < grid.Width(); ++x) {
                    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = grid.getBit(x, y);
                }
            }
            return rows;
        }(),
        6, 4);
    TBitmap frame(image.Width(), image.Height());
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t grey = image.getBit(x, y) ? 20 : 235;
            frame.ScanLine(y)[3 * x] = frame.ScanLine(y)[3 * x + 1] = frame.ScanLine(y)[3 * x + 2] = grey;
        }
    }
    // Each stage is handed a raw pointer to the one before, so source and binarizer must stay in
    // scope until decode returns.
    const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
    THybridBinarizer binarizer(source.get());
    TBinaryBitmap bitmap(&binarizer);
    return reader.decode(bitmap, nullptr);
}

// Damages one symbol step by step, with 0, 1 and then 2 codewords to correct out of a capacity of
// 2, and finally compares a plain and a strict reader on the same damage.
TEST(CorrectionMargin, DecoderCountsCorrectedCodewordsAgainstItsCapacity) {
    const TBitMatrix clean = toBitMatrix(encodeDataMatrix("123456", 1));
    const TDataMatrixDecoder decoder;
    const auto untouched = decoder.decode(clean);
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(untouched->ErrorsCorrected, 0);
    EXPECT_EQ(untouched->ErrorCapacity, 2);
    EXPECT_TRUE(untouched->withinCorrectionMargin());

    // One flipped data module spoils exactly one codeword.
    TBitMatrix one = clean;
    // Lies inside the symbol's border; rows and columns 0 and 9 hold the finder and timing
    // patterns, which carry no codeword bits.
    one.flip(3, 3);
    const auto corrected = decoder.decode(one);
    ASSERT_NE(corrected, nullptr);
    EXPECT_EQ(corrected->Text, u"123456");
    EXPECT_EQ(corrected->ErrorsCorrected, 1);
    EXPECT_TRUE(corrected->withinCorrectionMargin());

    // A second flipped module in another codeword uses the whole capacity.
    std::optional<TBitMatrix> two;
    // Tries the inner 8 x 8 modules until the decoder itself reports two corrections, so the test
    // needs no knowledge of how codewords are placed. Flipping (3, 3) again only restores the
    // clean symbol, and another module of the same codeword still counts as one; both are passed
    // over.
    for (int32_t y = 1; y < 9 && !two; ++y) {
        for (int32_t x = 1; x < 9 && !two; ++x) {
            TBitMatrix candidate = one;
            candidate.flip(x, y);
            const auto result = decoder.decode(candidate);
            if (result && result->ErrorsCorrected == 2) {
                EXPECT_EQ(result->Text, u"123456");
                EXPECT_FALSE(result->withinCorrectionMargin());
                two = candidate;
            }
        }
    }
    // Stops the test here if the search found nothing, because `two` is dereferenced below.
    ASSERT_TRUE(two.has_value());

    // The reader of the first pass takes it; the one of the fallback attempts does not.
    TDataMatrixReader plain;
    TDataMatrixReader strict(true);
    const auto accepted = readWith(plain, *two);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->text(), u"123456");
    EXPECT_EQ(readWith(strict, *two), nullptr);
    // The strict reader still takes one correction, which shows that the rejection above comes
    // from the margin and not from the drawing or the detection.
    EXPECT_NE(readWith(strict, one), nullptr);
}

// Expects 4 x corrected <= 3 x capacity, with equality allowed: 3 of 4 gives 12 <= 12 and passes,
// 7 of 10 gives 28 <= 30 and passes, 8 of 10 gives 32 > 30 and fails. With a capacity of 2 only
// one correction fits, and 0 of 0 must count as within.
TEST(CorrectionMargin, ThreeQuartersOfTheCapacity) {
    struct TCase {
        int32_t corrected;
        int32_t capacity;
        bool within;
    };
    for (const TCase& c : {TCase{0, 0, true}, TCase{1, 2, true}, TCase{2, 2, false}, TCase{3, 4, true},
                           TCase{4, 4, false}, TCase{7, 10, true}, TCase{8, 10, false}}) {
        TDecoderResult result({1}, u"x", {}, u"");
        result.ErrorsCorrected = c.corrected;
        result.ErrorCapacity = c.capacity;
        EXPECT_EQ(result.withinCorrectionMargin(), c.within) << c.corrected << " of " << c.capacity;
    }
}

} // namespace
} // namespace pavonis::datamatrix
