// Luminance sources: frame and raw pixel conversion, rows, crop, rotation,
// inversion, the not-provided operations and the text form.
#include "engine/common/errors.h"
#include "engine/common/inverted_luminance_source.h"
#include "engine/common/rgb_luminance_source.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace pavonis {
namespace {

// A source whose pixel (x, y) is 10 * y + x: every pixel tells where it came from.
std::unique_ptr<TBaseLuminanceSource> numberedSource(int32_t width, int32_t height) {
    // The numbering is unique up to a width of 10, and the value must stay within 255 to survive
    // the cast; the tests keep to small images.
    std::vector<uint8_t> grey;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            grey.push_back(static_cast<uint8_t>(10 * y + x));
        }
    }
    return std::make_unique<TRGBLuminanceSource>(grey, width, height, TBitmapFormat::Gray8);
}

uint8_t pixelOf(TLuminanceSource& source, int32_t x, int32_t y) {
    // Matrix() is row by row without padding, so the row stride is the width.
    return source.Matrix()[static_cast<size_t>(y * source.Width() + x)];
}

// The weights 3482, 11721 and 1181 add up to 16384, which is 1 << 14, so white stays at 255. Pure
// red gives 3482 * 255 >> 14 = 54; the fraction is cut off, not rounded.
TEST(RGBLuminanceSource, FrameConversionWeights) {
    struct TCase {
        uint8_t red, green, blue, grey;
    };
    const std::vector<TCase> cases = {
        {255, 255, 255, 255},
        {0, 0, 0, 0},
        {255, 0, 0, 54},
        {0, 255, 0, 182},
        {0, 0, 255, 18},
        // (3482 * 200 + 11721 * 100 + 1181 * 50) >> 14 = 117
        {200, 100, 50, 117},
    };
    // One row with one pixel per case, so index i names both the case and the grey value.
    TBitmap frame(static_cast<int32_t>(cases.size()), 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        // A scan line holds three bytes per pixel in the order blue, green, red.
        uint8_t* pixel = frame.ScanLine(0) + 3 * i;
        pixel[0] = cases[i].blue;
        pixel[1] = cases[i].green;
        pixel[2] = cases[i].red;
    }
    auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(source->Matrix()[i], cases[i].grey) << i;
    }
}

TEST(RGBLuminanceSource, FrameConversionKeepsRowsApart) {
    // Rows of a 3-wide frame land at r * width; a mismatched requested size
    // converts only the part both cover (no write past the grey array).
    TBitmap frame(3, 2);
    // Nine bytes are three pixels: the first row is black, the second white, so a row written to
    // the wrong offset shows up.
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t i = 0; i < 9; ++i) {
            frame.ScanLine(y)[i] = y == 0 ? 0 : 255;
        }
    }
    EXPECT_EQ(TRGBLuminanceSource::CreateFromBitmap(frame, 3, 2)->Matrix(),
              (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
    // Two columns and two rows are common to the 3 x 2 frame and the 2 x 3 request. The grey array
    // still has the requested size, so its third row stays 0.
    EXPECT_EQ(TRGBLuminanceSource::CreateFromBitmap(frame, 2, 3)->Matrix(),
              (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));
    // An empty frame must give an empty source, with no scan line to read from.
    const auto empty = TRGBLuminanceSource::CreateFromBitmap(TBitmap(), 0, 0);
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_TRUE(empty->Matrix().empty());
}

TEST(RGBLuminanceSource, RawFormats) {
    struct TCase {
        TBitmapFormat format;
        std::vector<uint8_t> bytes;
        uint8_t grey;
    };
    // Pure red is 76 here but 54 through the frame conversion, so the two paths weigh colours
    // differently and their values cannot be swapped. With alpha, the colour's share and the white
    // share are each shifted down by 8 and then added: alpha 0 gives 255 * 255 >> 8 = 254, which
    // is why transparent and opaque white both end at 254 and not 255.
    const std::vector<TCase> cases = {
        {TBitmapFormat::Gray8, {77}, 77},
        {TBitmapFormat::RGB24, {255, 0, 0}, 76},
        {TBitmapFormat::RGB24, {255, 255, 255}, 255},
        {TBitmapFormat::RGB32, {0, 255, 0, 9}, 149},
        {TBitmapFormat::BGR24, {255, 0, 0}, 28}, // blue
        {TBitmapFormat::BGR32, {0, 0, 255, 0}, 76},
        {TBitmapFormat::ARGB32, {0, 0, 0, 0}, 254}, // fully transparent turns white
        {TBitmapFormat::ARGB32, {0, 255, 255, 255}, 254},
        {TBitmapFormat::ARGB32, {255, 255, 0, 0}, 75}, // opaque red: (255 * 76) >> 8
        {TBitmapFormat::BGRA32, {0, 0, 255, 255}, 75},
        {TBitmapFormat::RGBA32, {255, 0, 0, 255}, 75},
        {TBitmapFormat::RGBA32, {255, 0, 0, 0}, 254},
        {TBitmapFormat::RGBA32, {0, 0, 0, 128}, 126}, // half transparent black: 0 + (32385 >> 8)
        // RGB565, low byte first: red 11-15, green 5-10, blue 0-4.
        {TBitmapFormat::RGB565, {0xFF, 0xFF}, 255},
        {TBitmapFormat::RGB565, {0x00, 0xF8}, 76},  // red
        {TBitmapFormat::RGB565, {0xE0, 0x07}, 149}, // green
        {TBitmapFormat::RGB565, {0x1F, 0x00}, 28},  // blue
        {TBitmapFormat::RGB565, {0x00, 0x04}, 76},  // green 32 of 63 widens to 130
    };
    // Every case is a single pixel, so only the first matrix entry matters.
    for (const TCase& c : cases) {
        TRGBLuminanceSource source(c.bytes, 1, 1, c.format);
        EXPECT_EQ(source.Matrix()[0], c.grey) << static_cast<int>(c.format) << " bytes " << c.bytes.size();
    }
    // Three bytes per pixel is the default layout.
    EXPECT_EQ(TRGBLuminanceSource(std::vector<uint8_t>{255, 0, 0}, 1, 1).Matrix()[0], 76);
}

TEST(RGBLuminanceSource, RawConversionStopsWhenEitherSideRunsOut) {
    // Two pixels of bytes for a 2 x 2 source: the rest stays 0.
    EXPECT_EQ(TRGBLuminanceSource(std::vector<uint8_t>{255, 255, 255, 255, 255, 255}, 2, 2).Matrix(),
              (std::vector<uint8_t>{255, 255, 0, 0}));
    // More bytes than pixels: the extra ones are ignored.
    EXPECT_EQ(TRGBLuminanceSource(std::vector<uint8_t>{1, 2, 3, 4, 5}, 2, 1, TBitmapFormat::Gray8).Matrix(),
              (std::vector<uint8_t>{1, 2}));
}

TEST(RGBLuminanceSource, UnknownFormatByBytesPerPixel) {
    struct TCase {
        std::vector<uint8_t> bytes;
        uint8_t grey;
    };
    // The layout follows from bytes divided by pixels: one is grey, two RGB565, three RGB24, four
    // a 32-bit layout. The fourth byte is not taken as alpha: {0, 255, 0, 0} gives the plain green
    // value 149, where zero alpha would have given 254.
    for (const TCase& c :
         std::vector<TCase>{{{200}, 200}, {{0x00, 0xF8}, 76}, {{255, 0, 0}, 76}, {{0, 255, 0, 0}, 149}}) {
        EXPECT_EQ(TRGBLuminanceSource(c.bytes, 1, 1, TBitmapFormat::Unknown).Matrix()[0], c.grey)
            << c.bytes.size();
    }
    // Five bytes per pixel (5 for one pixel, 10 for two) and zero bytes per pixel match no layout.
    // The last case has no pixels at all, so there is nothing to divide by and it has to end in
    // the same error.
    for (const auto& [length, width, height] :
         std::vector<std::tuple<size_t, int32_t, int32_t>>{{5, 1, 1}, {0, 2, 2}, {10, 1, 2}, {3, 0, 0}}) {
        try {
            // The constructor itself must throw. FAIL leaves the whole test, so the first length
            // accepted by mistake ends the loop.
            TRGBLuminanceSource(std::vector<uint8_t>(length, 0), width, height, TBitmapFormat::Unknown);
            FAIL() << "no error for " << length << " bytes";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(),
                         "The bitmap format could not be determined. Please specify the correct value.");
        }
    }
}

TEST(BaseLuminanceSource, GetRowReusesLongRowsOnly) {
    const auto source = numberedSource(3, 2);
    // An empty row cannot hold three values, so a new one of exactly the image width comes back.
    const std::vector<uint8_t> fresh = source->getRow(1, {});
    EXPECT_EQ(fresh, (std::vector<uint8_t>{10, 11, 12}));

    std::vector<uint8_t> longRow{9, 9, 9, 9, 9};
    // The address is taken before the move, since the vector is handed over by value and only its
    // storage can be recognised afterwards.
    const uint8_t* storage = longRow.data();
    const std::vector<uint8_t> reused = source->getRow(0, std::move(longRow));
    EXPECT_EQ(reused.data(), storage);
    // A reused row keeps its own length: the first three entries are overwritten and the old 9s
    // remain. Callers must therefore go by Width() and not by the row's size.
    EXPECT_EQ(reused, (std::vector<uint8_t>{0, 1, 2, 9, 9}));

    // One entry is too short for a width of 3, so the passed row is replaced and the result equals
    // a fresh one.
    EXPECT_EQ(source->getRow(1, std::vector<uint8_t>{7}), fresh);
}

TEST(BaseLuminanceSource, MatrixIsTheArrayItself) {
    const std::vector<uint8_t> grey{1, 2, 3, 4, 5, 6, 7};
    TRGBLuminanceSource source(grey, 3, 2, TBitmapFormat::Gray8); // copies at most 6 bytes
    const std::vector<uint8_t>& matrix = source.Matrix();
    // Repeated calls return the same vector object, not a copy.
    EXPECT_EQ(&matrix, &source.Matrix());
    EXPECT_EQ(matrix, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(source.CropSupported());
    EXPECT_TRUE(source.RotateSupported());
    EXPECT_TRUE(source.InversionSupported());
}

TEST(BaseLuminanceSource, Crop) {
    auto source = numberedSource(4, 3);
    const auto whole = source->crop(0, 0, 4, 3);
    EXPECT_EQ(whole->Matrix(), source->Matrix());
    // Starts at column 1 of row 1, value 10 * 1 + 1 = 11, and takes two pixels from each of two
    // rows.
    const auto inner = source->crop(1, 1, 2, 2);
    EXPECT_EQ(inner->Width(), 2);
    EXPECT_EQ(inner->Matrix(), (std::vector<uint8_t>{11, 12, 21, 22}));
    // The crop is again an RGB source, not just some base class object.
    EXPECT_NE(dynamic_cast<TRGBLuminanceSource*>(inner.get()), nullptr);

    // The full size fits only at the origin; moving it by one in either direction (1 + 4 > 4, or 1
    // + 3 > 3) passes the edge.
    for (const auto& [left, top] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 1}}) {
        try {
            source->crop(left, top, 4, 3);
            FAIL() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Crop rectangle does not fit within image data.");
        }
    }
}

TEST(BaseLuminanceSource, RotateCounterClockwise) {
    auto source = numberedSource(3, 2); // rows 0 1 2 / 10 11 12
    const auto rotated = source->rotateCounterClockwise();
    EXPECT_EQ(rotated->Width(), 2);
    EXPECT_EQ(rotated->Height(), 3);
    // The right column comes up as the top row.
    EXPECT_EQ(rotated->Matrix(), (std::vector<uint8_t>{2, 12, 1, 11, 0, 10}));
    // Pixel (x, y) moves to (y, width - 1 - x), so the top left corner (0, 0) of the 3-wide image
    // ends at (0, 2).
    EXPECT_EQ(pixelOf(*rotated, 0, 2), pixelOf(*source, 0, 0));
    // Four quarter turns give the image back.
    auto turned = rotated->rotateCounterClockwise();
    turned = turned->rotateCounterClockwise();
    turned = turned->rotateCounterClockwise();
    EXPECT_EQ(turned->Matrix(), source->Matrix());
}

TEST(InvertedLuminanceSource, InvertsRowsMatrixCropAndRotation) {
    auto source = numberedSource(3, 2);
    const std::shared_ptr<TLuminanceSource> inverted = source->invert();
    EXPECT_EQ(inverted->Width(), 3);
    EXPECT_EQ(inverted->Height(), 2);
    // Each grey value becomes 255 minus itself: row 1 holds 10, 11, 12 and reads 245, 244, 243.
    EXPECT_EQ(inverted->getRow(1, {}), (std::vector<uint8_t>{245, 244, 243}));
    const std::vector<uint8_t>& matrix = inverted->Matrix();
    EXPECT_EQ(matrix, (std::vector<uint8_t>{255, 254, 253, 245, 244, 243}));
    // The inverted matrix is also one object that later calls return again, so the reference above
    // stays usable.
    EXPECT_EQ(&matrix, &inverted->Matrix());
    EXPECT_EQ(source->Matrix()[0], 0); // the delegate is untouched

    // The crop covers source values 1, 2, 11 and 12, seen inverted.
    const auto cropped = inverted->crop(1, 0, 2, 2);
    EXPECT_EQ(cropped->Matrix(), (std::vector<uint8_t>{254, 253, 244, 243}));
    const auto rotated = inverted->rotateCounterClockwise();
    // The same order as rotating the plain source, 2 12 1 11 0 10, with each value inverted.
    EXPECT_EQ(rotated->Matrix(), (std::vector<uint8_t>{253, 243, 254, 244, 255, 245}));

    EXPECT_TRUE(inverted->CropSupported());
    EXPECT_TRUE(inverted->RotateSupported());
    // Reports false although invert() on it still works: it hands back the wrapped source, as the
    // next check shows.
    EXPECT_FALSE(inverted->InversionSupported());
    // Inverting twice gives back the very first source.
    EXPECT_EQ(inverted->invert().get(), source.get());
    // Cropping keeps the inversion as a wrapper, so undoing it gives the plain cropped values.
    EXPECT_EQ(cropped->invert()->Matrix(), (std::vector<uint8_t>{1, 2, 11, 12}));
}

TEST(LuminanceSource, OperationsNotProvided) {
    // A source that only provides the abstract operations keeps every default.
    class TPlainSource final : public TLuminanceSource {
    public:
        TPlainSource() : TLuminanceSource(1, 1) {}
        const std::vector<uint8_t>& Matrix() override { return FGrey; }
        std::vector<uint8_t> getRow(int32_t, std::vector<uint8_t> row) const override {
            // Grows an empty row to one pixel but never shortens a longer one, in line with the
            // reuse seen in the other sources.
            row.resize(std::max<size_t>(row.size(), 1));
            row[0] = 0;
            return row;
        }

    private:
        std::vector<uint8_t> FGrey{0};
    };
    TPlainSource plain;
    EXPECT_FALSE(plain.CropSupported());
    EXPECT_FALSE(plain.RotateSupported());
    EXPECT_FALSE(plain.InversionSupported());
    // Returns the message so that one comparison covers both class and text. Other exception types
    // pass through and fail the test, and a call that succeeds gives a text that matches no
    // expected message.
    const auto messageOf = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const NotImplementedError& e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_EQ(messageOf([&] { plain.crop(0, 0, 1, 1); }), "This luminance source does not support cropping.");
    EXPECT_EQ(messageOf([&] { plain.invert(); }), "This luminance source does not support inversion.");
    EXPECT_EQ(messageOf([&] { plain.rotateCounterClockwise(); }),
              "This luminance source does not support rotation.");
    const std::string rotation45 = "This luminance source does not support rotation by 45 degrees.";
    EXPECT_EQ(messageOf([&] { plain.rotateCounterClockwise45(); }), rotation45);
    auto numbered = numberedSource(2, 2);
    // Supporting quarter turns does not bring 45 degree turns: the plain and the inverted source
    // give the same refusal as the minimal one.
    EXPECT_EQ(messageOf([&] { numbered->rotateCounterClockwise45(); }), rotation45);
    EXPECT_EQ(messageOf([&] { numbered->invert()->rotateCounterClockwise45(); }), rotation45);
}

TEST(LuminanceSource, TextForm) {
    const std::vector<uint8_t> grey{0, 63, 64, 127, 128, 191, 192, 255};
    const TRGBLuminanceSource source(grey, 4, 2, TBitmapFormat::Gray8);
    // The inputs sit on both sides of the limits: below 64 prints #, below 128 +, below 192 a dot,
    // and the rest a space. Each row ends with a newline.
    EXPECT_EQ(source.ToString(), u"##++\n..  \n");
    auto numbered = numberedSource(4, 2);
    // Values 0 to 3 and 10 to 13 invert to 242 and above, all in the brightest band, so both rows
    // are blank.
    EXPECT_EQ(TInvertedLuminanceSource(*numbered).ToString(), u"    \n    \n");
}

} // namespace
} // namespace pavonis
