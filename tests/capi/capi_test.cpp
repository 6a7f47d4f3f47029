// The C API (pavonis/pavonis.h): every format read through it gives what the
// engine gives, the three pixel layouts and row strides, options, metadata,
// and each error code.
#include "pavonis/pavonis.h"

#include "engine/common/barcode_format.h"
#include "engine/common/read_result.h"
#include "engine/common/result_metadata.h"
#include "engine/scan/scan_manager.h"
#include "engine/common/utf8.h"
#include "support/row_fixture.h"
#include "support/zint_render.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

// Lets a unique_ptr give the handle back through the library's own destroy call instead of delete.
// A unique_ptr does not run its deleter on null, so a handle that was never created needs no
// special case.
struct TScannerDeleter {
    void operator()(pavonis_scanner* scanner) const { pavonis_scanner_destroy(scanner); }
};
// Results are released on their own, apart from the scanner that produced them. A TResultPtr may
// therefore be destroyed before or after its TScannerPtr, which ResultOutlivesItsScanner checks
// with raw handles.
struct TResultDeleter {
    void operator()(pavonis_result* result) const { pavonis_result_free(result); }
};
using TScannerPtr = std::unique_ptr<pavonis_scanner, TScannerDeleter>;
using TResultPtr = std::unique_ptr<pavonis_result, TResultDeleter>;

// Builds a scanner and takes ownership of it. A failed creation is reported with EXPECT, because
// ASSERT cannot be used in a function that returns a value, so the test runs on with whatever
// pointer the call left behind. Passing 0 for formats names none, and the tests below then still
// find QR Code, Code 128 and Data Matrix.
TScannerPtr makeScanner(uint32_t formats, uint32_t options = 0, const char* charset = nullptr) {
    pavonis_scanner* scanner = nullptr;
    const pavonis_status status = pavonis_scanner_create(formats, options, charset, &scanner);
    EXPECT_EQ(status, PAVONIS_OK) << pavonis_status_message(status);
    return TScannerPtr(scanner);
}

// The frame as a caller's buffer: the given layout, `padding` bytes of noise
// after every row.
struct TBuffer {
    // Holds stride * height bytes, so the last row carries its padding too.
    std::vector<uint8_t> bytes;
    int32_t width;
    int32_t height;
    // Distance in bytes between the starts of two rows: the pixel bytes of one row plus the
    // padding.
    int32_t stride;
    // Only the label handed to pavonis_scan. Changing it leaves the bytes as they are, which
    // ChannelOrderIsHonoured uses to pass a buffer under the wrong order.
    pavonis_pixel_format layout;
};

// Copies the frame row by row, since source and target rows differ in length. A frame 10 pixels
// wide with padding 13 gets a stride of 10 * 3 + 13 = 43 in the colour layouts and 10 + 13 = 23 in
// grey.
TBuffer bufferOf(const TBitmap& frame, pavonis_pixel_format layout, int32_t padding = 0) {
    const int32_t pixelBytes = layout == PAVONIS_PIXELS_GREY ? 1 : 3;
    TBuffer buffer{{}, frame.Width(), frame.Height(), frame.Width() * pixelBytes + padding, layout};
    // Both factors are widened before the multiplication, so the size is not computed in 32-bit
    // signed arithmetic.
    buffer.bytes.resize(static_cast<size_t>(buffer.stride) * static_cast<size_t>(buffer.height));
    for (int32_t y = 0; y < frame.Height(); ++y) {
        const uint8_t* in = frame.ScanLine(y);
        uint8_t* out = buffer.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(buffer.stride);
        for (int32_t x = 0; x < frame.Width(); ++x) {
            // The frame stores three bytes per pixel in the order blue, green, red. The target
            // layouts are all derived from that order.
            const uint8_t blue = in[3 * x], green = in[3 * x + 1], red = in[3 * x + 2];
            if (layout == PAVONIS_PIXELS_GREY) {
                // The frames here are black and white: every channel is the grey.
                out[x] = green;
            } else if (layout == PAVONIS_PIXELS_BGR) {
                out[3 * x] = blue, out[3 * x + 1] = green, out[3 * x + 2] = red;
            } else {
                out[3 * x] = red, out[3 * x + 1] = green, out[3 * x + 2] = blue;
            }
        }
        // The noise depends on column and row, so a reader that takes padding for pixels meets
        // changing values and not an even margin. For a grey frame 10 pixels wide, the first
        // padding byte of row 2 is (370 + 22) & 0xFF = 136.
        for (int32_t i = frame.Width() * pixelBytes; i < buffer.stride; ++i) {
            out[i] = static_cast<uint8_t>((i * 37 + y * 11) & 0xFF);
        }
    }
    return buffer;
}

// Null comes back when the call succeeds and finds no symbol. A failing status is reported here as
// well, so a test that expects null still fails if the scan ended in an error.
TResultPtr scan(pavonis_scanner* scanner, const TBuffer& buffer) {
    pavonis_result* result = nullptr;
    const pavonis_status status = pavonis_scan(scanner, buffer.bytes.data(), buffer.width, buffer.height,
                                               buffer.stride, buffer.layout, &result);
    EXPECT_EQ(status, PAVONIS_OK) << pavonis_status_message(status);
    return TResultPtr(result);
}

// Builds the string from the reported length and not up to the first NUL, so embedded NUL
// characters survive. A null text becomes an empty string, and a comparison then fails normally
// instead of crashing.
std::string text(const pavonis_result* result) {
    size_t length = 0;
    const char* data = pavonis_result_text(result, &length);
    return data != nullptr ? std::string(data, length) : std::string();
}

// One row of the format table: the same format as the C API and as the engine name it, and what
// Zint needs to draw a symbol of it.
struct TFormatCase {
    pavonis_format format;
    // Must be the counterpart of `format`, because the engine that serves as reference is built
    // from it alone.
    TBarcodeFormat engineFormat;
    int symbology;
    const char* data;
    // Kept apart from `data` so that a format whose text differs from its input can be added. In
    // the present rows the two are equal.
    const char* expectedText;
    // Two pixels per module unless a row says otherwise; the Data Matrix row asks for four.
    int32_t pixelsPerModule = 2;
};

// The table needs a row for each bit of PAVONIS_FORMATS_ALL, or the check at the end of the next
// test fails. EAN-13 and EAN-8 share one Zint symbology and differ by digit count. The retail
// codes include their check digit: for 9638507 the weighted sum is 27 + 6 + 9 + 8 + 15 + 0 + 21 =
// 86, so the last digit is 4.
const TFormatCase formatCases[] = {
    {PAVONIS_FORMAT_CODE_128, TBarcodeFormat::CODE_128, BARCODE_CODE128, "Pavonis-128", "Pavonis-128"},
    {PAVONIS_FORMAT_CODE_39, TBarcodeFormat::CODE_39, BARCODE_CODE39, "PAVONIS39", "PAVONIS39"},
    {PAVONIS_FORMAT_CODE_93, TBarcodeFormat::CODE_93, BARCODE_CODE93, "PAVONIS93", "PAVONIS93"},
    {PAVONIS_FORMAT_ITF, TBarcodeFormat::ITF, BARCODE_C25INTER, "12345678", "12345678"},
    {PAVONIS_FORMAT_EAN_13, TBarcodeFormat::EAN_13, BARCODE_EANX_CHK, "4006381333931", "4006381333931"},
    {PAVONIS_FORMAT_EAN_8, TBarcodeFormat::EAN_8, BARCODE_EANX_CHK, "96385074", "96385074"},
    {PAVONIS_FORMAT_UPC_A, TBarcodeFormat::UPC_A, BARCODE_UPCA_CHK, "036000291452", "036000291452"},
    {PAVONIS_FORMAT_UPC_E, TBarcodeFormat::UPC_E, BARCODE_UPCE_CHK, "01234565", "01234565"},
    {PAVONIS_FORMAT_QR_CODE, TBarcodeFormat::QR_CODE, BARCODE_QRCODE, "Pavonis QR \xC3\xA9", "Pavonis QR \xC3\xA9"},
    {PAVONIS_FORMAT_DATA_MATRIX, TBarcodeFormat::DATA_MATRIX, BARCODE_DATAMATRIX, "Pavonis DM", "Pavonis DM", 4},
};

// Reads each rendered symbol twice, once through the C API and once through a TScanManager, and
// compares the two results field by field. The engine's answer is the reference, so raw bytes,
// points and metadata need no hand-written expectations.
TEST(CApi, EveryFormatGivesWhatTheEngineGives) {
    // Collects the bit of each format read, to prove after the loop that the table left none out.
    uint32_t seen = 0;
    for (const auto& testCase : formatCases) {
        SCOPED_TRACE(testCase.data);
        const TBitmap frame =
            test::renderZint(testCase.symbology, testCase.data, {.pixelsPerModule = testCase.pixelsPerModule});
        const auto scanner = makeScanner(testCase.format);
        const auto result = scan(scanner.get(), bufferOf(frame, PAVONIS_PIXELS_BGR));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(text(result.get()), testCase.expectedText);
        EXPECT_EQ(pavonis_result_format(result.get()), testCase.format);
        seen |= static_cast<uint32_t>(testCase.format);

        // The engine gets the frame itself while the C API gets a copied buffer, so a difference
        // below would also reveal pixels changed on the way in.
        TScanManager engine(testCase.engineFormat);
        const auto reference = engine.Scan(frame);
        ASSERT_NE(reference, nullptr);
        // The engine's text is UTF-16 and the C API's is UTF-8, so the reference is converted
        // before comparing.
        EXPECT_EQ(text(result.get()), toUtf8(reference->text()));
        EXPECT_EQ(std::string(pavonis_format_name(pavonis_result_format(result.get()))),
                  barcodeFormatName(reference->BarcodeFormat()));

        size_t rawLength = 0;
        const uint8_t* raw = pavonis_result_raw_bytes(result.get(), &rawLength);
        // With no raw bytes this is a null pointer plus zero, which gives an empty vector. The
        // next check then requires null exactly when the engine has no raw bytes.
        EXPECT_EQ(std::vector<uint8_t>(raw, raw + rawLength), reference->rawBytes());
        EXPECT_EQ(raw == nullptr, reference->rawBytes().empty());

        size_t pointCount = 0;
        const pavonis_point* points = pavonis_result_points(result.get(), &pointCount);
        // This has to stop the test on a mismatch, because the loop below indexes both point lists
        // with the one count.
        ASSERT_EQ(pointCount, reference->resultPoints().size());
        EXPECT_GE(pointCount, 2u);
        for (size_t i = 0; i < pointCount; ++i) {
            // Compared without a tolerance: the coordinates must arrive exactly as the engine
            // computed them.
            EXPECT_EQ(points[i].x, reference->resultPoints()[i].x());
            EXPECT_EQ(points[i].y, reference->resultPoints()[i].y());
        }

        size_t metadataCount = 0;
        const pavonis_metadata* metadata = pavonis_result_metadata(result.get(), &metadataCount);
        const TResultMetaData* referenceMetadata = reference->ResultMetaData();
        // The engine may have no metadata object at all, which counts as zero entries on the C
        // side.
        ASSERT_EQ(metadataCount, referenceMetadata != nullptr ? static_cast<size_t>(referenceMetadata->Count()) : 0);
        for (size_t i = 0; i < metadataCount; ++i) {
            // Compares addresses, not contents: the lookup must return the entry inside the
            // result's own array. It also requires unique keys, since a repeated key could match
            // only one of its entries.
            EXPECT_EQ(pavonis_result_find_metadata(result.get(), metadata[i].key), &metadata[i]);
            EXPECT_NE(pavonis_metadata_key_name(metadata[i].key), nullptr);
        }
    }
    // Equality works both ways: a format missing from the table fails, and so does a format bit
    // missing from the mask.
    EXPECT_EQ(seen, PAVONIS_FORMATS_ALL);
}

TEST(CApi, GreyBgrAndRgbWithPaddedRows) {
    // A QR Code: rows read with a wrong stride shear the symbol and lose it.
    const TBitmap frame = test::renderZint(BARCODE_QRCODE, "stride check", {.pixelsPerModule = 3});
    // One scanner serves all nine combinations of layout and padding, so nothing from an earlier
    // buffer's layout or stride may linger in it.
    const auto scanner = makeScanner(0);
    for (const auto layout : {PAVONIS_PIXELS_GREY, PAVONIS_PIXELS_BGR, PAVONIS_PIXELS_RGB}) {
        // Neither 1 nor 13 is a multiple of 3. In the colour layouts, ignoring 13 bytes of padding
        // would shift each row by four pixels and one channel more than the row before.
        for (const int32_t padding : {0, 1, 13}) {
            SCOPED_TRACE(std::to_string(layout) + " padding " + std::to_string(padding));
            const auto result = scan(scanner.get(), bufferOf(frame, layout, padding));
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(text(result.get()), "stride check");
        }
    }
}

TEST(CApi, ChannelOrderIsHonoured) {
    // Bars of (red 0, blue 86) on spaces of (red 254, blue 0): dark on light
    // when the channels are read as labelled; swapped, both weigh the same
    // grey and the symbol vanishes.
    const TBitmap plain = test::renderZint(BARCODE_QRCODE, "channel order", {.pixelsPerModule = 3});
    // This frame is only passed on as BGR or RGB. The grey branch of bufferOf copies the green
    // channel, which is zero everywhere here.
    TBitmap coloured(plain.Width(), plain.Height());
    for (int32_t y = 0; y < plain.Height(); ++y) {
        for (int32_t x = 0; x < plain.Width(); ++x) {
            // One channel is enough to tell dark from light, because the plain frame is black and
            // white.
            const bool dark = plain.ScanLine(y)[3 * x] < 128;
            uint8_t* pixel = coloured.ScanLine(y) + 3 * x; // blue, green, red
            pixel[0] = dark ? 86 : 0;
            pixel[1] = 0;
            pixel[2] = dark ? 0 : 254;
        }
    }
    const auto scanner = makeScanner(PAVONIS_FORMAT_QR_CODE);
    // Both buffers show the same picture with red and blue in opposite byte order, each labelled
    // truthfully at first. They are not const because the labels are exchanged further down.
    TBuffer bgr = bufferOf(coloured, PAVONIS_PIXELS_BGR);
    TBuffer rgb = bufferOf(coloured, PAVONIS_PIXELS_RGB);
    const auto asBgr = scan(scanner.get(), bgr);
    const auto asRgb = scan(scanner.get(), rgb);
    ASSERT_NE(asBgr, nullptr);
    ASSERT_NE(asRgb, nullptr);
    EXPECT_EQ(text(asBgr.get()), "channel order");
    EXPECT_EQ(text(asRgb.get()), "channel order");

    // Swapped, the grey frame loses the symbol. The cascade's colour-channel
    // attempt reads one channel alone and so finds it in either order; the
    // first pass shows which grey frame the scanner made.
    const auto firstPass = makeScanner(PAVONIS_FORMAT_QR_CODE, PAVONIS_OPTION_FIRST_PASS_ONLY);
    // The control for the swapped case: with the right labels the first pass does find the symbol,
    // so the nulls below come from the labels alone.
    EXPECT_NE(scan(firstPass.get(), bgr), nullptr);
    EXPECT_NE(scan(firstPass.get(), rgb), nullptr);
    // Only the labels change. The bytes stay, so the scanner now takes blue for red and red for
    // blue.
    bgr.layout = PAVONIS_PIXELS_RGB;
    rgb.layout = PAVONIS_PIXELS_BGR;
    EXPECT_EQ(scan(firstPass.get(), bgr), nullptr);
    EXPECT_EQ(scan(firstPass.get(), rgb), nullptr);
}

TEST(CApi, FormatsAndOptionsReachTheEngine) {
    const TBitmap qr = test::renderZint(BARCODE_QRCODE, "formats");
    // The temporary scanner lives until the end of the full expression, long enough for the scan.
    EXPECT_EQ(scan(makeScanner(PAVONIS_FORMAT_EAN_13 | PAVONIS_FORMAT_CODE_128).get(), bufferOf(qr, PAVONIS_PIXELS_GREY)),
              nullptr);
    EXPECT_NE(scan(makeScanner(PAVONIS_FORMAT_EAN_13 | PAVONIS_FORMAT_QR_CODE).get(), bufferOf(qr, PAVONIS_PIXELS_GREY)),
              nullptr);
    EXPECT_NE(scan(makeScanner(0).get(), bufferOf(qr, PAVONIS_PIXELS_GREY)), nullptr);

    // Light on dark: the first pass alone finds it only with the inversion
    // option; the fallback attempts find it without.
    TBuffer inverted = bufferOf(qr, PAVONIS_PIXELS_GREY);
    // The buffer was made without padding, so each byte is a pixel and may be inverted.
    for (auto& byte : inverted.bytes) {
        byte = static_cast<uint8_t>(255 - byte);
    }
    EXPECT_EQ(scan(makeScanner(PAVONIS_FORMAT_QR_CODE, PAVONIS_OPTION_FIRST_PASS_ONLY).get(), inverted), nullptr);
    // The cast gives both list elements the type uint32_t, which a braced list in a range-for
    // needs to deduce its element type.
    for (const uint32_t options : {static_cast<uint32_t>(PAVONIS_OPTION_FIRST_PASS_ONLY | PAVONIS_OPTION_INVERT), 0u}) {
        const auto found = scan(makeScanner(PAVONIS_FORMAT_QR_CODE, options).get(), inverted);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(text(found.get()), "formats");
    }

    // Code 39 with its check character ("ABC" + 'X', (10 + 11 + 12) mod 43 =
    // 33): kept without the option, checked and removed with it.
    const TBuffer code39 = bufferOf(test::renderZint(BARCODE_CODE39, "ABC", {.option2 = 1}), PAVONIS_PIXELS_GREY);
    struct TCase {
        uint32_t options;
        const char* expected;
    };
    // Both cases read the same pixels, so only the option can account for the different text.
    for (const TCase& testCase : {TCase{0, "ABCX"}, TCase{PAVONIS_OPTION_CODE39_CHECK_DIGIT, "ABC"}}) {
        const auto result = scan(makeScanner(PAVONIS_FORMAT_CODE_39, testCase.options).get(), code39);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(text(result.get()), testCase.expected);
    }
}

// Two frames side by side on a white ground, top-aligned.
TBitmap sideBySide(const TBitmap& left, const TBitmap& right) {
    TBitmap frame(left.Width() + right.Width(), std::max(left.Height(), right.Height()));
    for (int32_t y = 0; y < frame.Height(); ++y) {
        uint8_t* row = frame.ScanLine(y);
        // White goes over the whole row first. Rows below the shorter frame then stay white on
        // that side, because neither copy touches them.
        std::memset(row, 0xFF, static_cast<size_t>(frame.Stride()));
        if (y < left.Height()) {
            std::memcpy(row, left.ScanLine(y), static_cast<size_t>(left.Stride()));
        }
        if (y < right.Height()) {
            // The offset is in bytes: after a left frame 100 pixels wide with unpadded rows, the
            // right one starts at byte 300.
            std::memcpy(row + left.Stride(), right.ScanLine(y), static_cast<size_t>(right.Stride()));
        }
    }
    return frame;
}

TEST(CApi, ReaderOrderIsFixedUnlessLastFoundFirst) {
    // Code 128 comes before QR Code in the reader order: a frame with both
    // gives Code 128, also right after a QR Code frame, unless the scanner
    // was asked to try the last finder first.
    const TBitmap qr = test::renderZint(BARCODE_QRCODE, "first QR", {.pixelsPerModule = 3});
    const TBitmap both = sideBySide(test::renderZint(BARCODE_CODE128, "then 128", {.height = 60}), qr);
    struct TCase {
        uint32_t options;
        pavonis_format expected;
    };
    for (const TCase& testCase : {TCase{0, PAVONIS_FORMAT_CODE_128},
                                  TCase{PAVONIS_OPTION_LAST_FOUND_FIRST, PAVONIS_FORMAT_QR_CODE}}) {
        // A new scanner for each case, so that what the previous case found last cannot influence
        // this one.
        const auto scanner = makeScanner(0, testCase.options);
        // Nothing has been found yet, so even with the option there is no last finder to prefer
        // and Code 128 wins in both cases.
        const auto fresh = scan(scanner.get(), bufferOf(both, PAVONIS_PIXELS_BGR));
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(pavonis_result_format(fresh.get()), PAVONIS_FORMAT_CODE_128);
        // This scan makes QR Code the last format found. Without it the next scan would follow the
        // Code 128 of the first one, and the option would make no visible difference.
        const auto first = scan(scanner.get(), bufferOf(qr, PAVONIS_PIXELS_BGR));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(text(first.get()), "first QR");
        const auto next = scan(scanner.get(), bufferOf(both, PAVONIS_PIXELS_BGR));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(pavonis_result_format(next.get()), testCase.expected) << testCase.options;
    }
}

TEST(CApi, MetadataOfEachKind) {
    // QR Code at level H with a byte segment: text and byte-segment entries.
    const std::string data = "pavonis \xC3\xA9t\xC3\xA9";
    // The scanner is a temporary that is gone after this statement, while the result is read
    // throughout the checks below.
    const auto qr = scan(makeScanner(PAVONIS_FORMAT_QR_CODE).get(),
                         bufferOf(test::renderZint(BARCODE_QRCODE, data, {.option1 = 4}), PAVONIS_PIXELS_GREY));
    ASSERT_NE(qr, nullptr);
    const pavonis_metadata* level = pavonis_result_find_metadata(qr.get(), PAVONIS_METADATA_ERROR_CORRECTION_LEVEL);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->kind, PAVONIS_METADATA_TEXT);
    EXPECT_EQ(std::string(level->text, level->text_length), "H");
    // An entry fills only the fields of its kind: a text entry has no segments, and the integer
    // entry further down has neither text nor segments.
    EXPECT_EQ(level->segments, nullptr);
    const pavonis_metadata* segments = pavonis_result_find_metadata(qr.get(), PAVONIS_METADATA_BYTE_SEGMENTS);
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->kind, PAVONIS_METADATA_SEGMENTS);
    // The number of segments is left open. Only their bytes in order matter, and together they
    // must give back the UTF-8 input.
    std::string joined;
    for (size_t i = 0; i < segments->segment_count; ++i) {
        joined.append(reinterpret_cast<const char*>(segments->segments[i].data), segments->segments[i].length);
    }
    EXPECT_EQ(joined, data);
    // A key the result does not carry gives null, not an empty entry.
    EXPECT_EQ(pavonis_result_find_metadata(qr.get(), PAVONIS_METADATA_ISSUE_NUMBER), nullptr);

    // EAN-13 with a two-digit add-on: the add-on and its issue number
    // (texts), in key order.
    const auto ean = scan(makeScanner(PAVONIS_FORMAT_EAN_13).get(),
                          bufferOf(test::renderZint(BARCODE_EANX_CHK, "4006381333931+12"), PAVONIS_PIXELS_GREY));
    ASSERT_NE(ean, nullptr);
    EXPECT_EQ(text(ean.get()), "4006381333931");
    size_t count = 0;
    const pavonis_metadata* entries = pavonis_result_metadata(ean.get(), &count);
    ASSERT_GE(count, 2u);
    for (size_t i = 1; i < count; ++i) {
        // Strictly smaller, so this rules out repeated keys as well as a wrong order.
        EXPECT_LT(entries[i - 1].key, entries[i].key);
    }
    const pavonis_metadata* addOn = pavonis_result_find_metadata(ean.get(), PAVONIS_METADATA_UPC_EAN_EXTENSION);
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->kind, PAVONIS_METADATA_TEXT);
    EXPECT_EQ(std::string(addOn->text, addOn->text_length), "12");
    const pavonis_metadata* issue = pavonis_result_find_metadata(ean.get(), PAVONIS_METADATA_ISSUE_NUMBER);
    ASSERT_NE(issue, nullptr);
    // Built without the length on purpose or not, this form relies on the text ending in a NUL,
    // unlike the add-on check above.
    EXPECT_EQ(std::string(issue->text), "12");

    // A quarter-turned EAN-13: read only when trying harder, with the
    // orientation (integer) the engine reports.
    const TBitmap turned = test::turnClockwise(test::renderZint(BARCODE_EANX_CHK, "4006381333931"), 1);
    EXPECT_EQ(scan(makeScanner(PAVONIS_FORMAT_EAN_13).get(), bufferOf(turned, PAVONIS_PIXELS_GREY)), nullptr);
    const auto rotated =
        scan(makeScanner(PAVONIS_FORMAT_EAN_13, PAVONIS_OPTION_TRY_HARDER).get(), bufferOf(turned, PAVONIS_PIXELS_GREY));
    ASSERT_NE(rotated, nullptr);
    const pavonis_metadata* orientation = pavonis_result_find_metadata(rotated.get(), PAVONIS_METADATA_ORIENTATION);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->kind, PAVONIS_METADATA_INTEGER);
    EXPECT_EQ(orientation->text, nullptr);
    EXPECT_EQ(orientation->segments, nullptr);
    // The reference engine must be given the same hint, since the turned symbol is not read
    // without trying harder.
    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::TRY_HARDER);
    TScanManager engine(TBarcodeFormat::EAN_13, std::move(hints));
    const auto reference = engine.Scan(turned);
    ASSERT_NE(reference, nullptr);
    // Points into the metadata owned by `reference`, which has to stay alive until the comparison
    // below.
    const auto* referenceOrientation =
        reference->ResultMetaData()->getIf<int32_t>(TResultMetadataType::ORIENTATION);
    ASSERT_NE(referenceOrientation, nullptr);
    EXPECT_EQ(orientation->integer, *referenceOrientation);
    // The comparison above ties the value to the engine's. This one makes sure that both report a
    // quarter turn and do not merely agree on some other number.
    EXPECT_TRUE(orientation->integer == 90 || orientation->integer == 270) << orientation->integer;
}

TEST(CApi, TextWithANulCharacterKeepsItsLength) {
    // The explicit length is needed: built from the literal alone, the string would end at the NUL
    // and hold just "A".
    const std::string data("A\0B", 3);
    const auto result = scan(makeScanner(PAVONIS_FORMAT_CODE_128).get(),
                             bufferOf(test::renderZint(BARCODE_CODE128, data), PAVONIS_PIXELS_GREY));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(text(result.get()), data);
    // Read as a plain C string the text stops after "A", so callers need the length to see all
    // three characters. The call also shows that the length pointer may be null.
    EXPECT_EQ(std::strlen(pavonis_result_text(result.get(), nullptr)), 1u);
}

TEST(CApi, ResultOutlivesItsScanner) {
    // Raw handles instead of the smart pointers, because this test has to fix the order itself:
    // scan, destroy the scanner, then read the result.
    pavonis_scanner* scanner = nullptr;
    ASSERT_EQ(pavonis_scanner_create(0, 0, nullptr, &scanner), PAVONIS_OK);
    const TBuffer buffer = bufferOf(test::renderZint(BARCODE_DATAMATRIX, "outlives"), PAVONIS_PIXELS_GREY);
    pavonis_result* result = nullptr;
    ASSERT_EQ(pavonis_scan(scanner, buffer.bytes.data(), buffer.width, buffer.height, buffer.stride, buffer.layout,
                           &result),
              PAVONIS_OK);
    pavonis_scanner_destroy(scanner);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(text(result), "outlives");
    pavonis_result_free(result);
}

TEST(CApi, ArgumentErrors) {
    const auto scanner = makeScanner(0);
    // Enough for an 8 x 8 grey image, all black. The 4 x 4 BGR case with stride 12 uses 48 of
    // these bytes.
    const uint8_t pixels[64] = {};
    struct TScanCase {
        pavonis_scanner* scanner;
        const uint8_t* pixels;
        int32_t width, height, stride;
        // An int, so that the table can hold values outside the enumeration, such as 0 and 4.
        int layout;
        pavonis_status expected;
    };
    constexpr int32_t maxInt = std::numeric_limits<int32_t>::max();
    // Strides one byte short are rejected: 7 for 8 grey pixels, 23 for 8 RGB pixels that need 24.
    // In the maxInt / 2 row the pixels need 1073741823 * 3 = 3221225469 bytes, more than an
    // int32_t holds; wrapped, that would be negative and the stride would seem long enough. The
    // two last rows are valid but show no symbol.
    const TScanCase scanCases[] = {
        {nullptr, pixels, 8, 8, 8, PAVONIS_PIXELS_GREY, PAVONIS_ERROR_NULL_ARGUMENT},
        {scanner.get(), nullptr, 8, 8, 8, PAVONIS_PIXELS_GREY, PAVONIS_ERROR_NULL_ARGUMENT},
        {scanner.get(), pixels, 0, 8, 8, PAVONIS_PIXELS_GREY, PAVONIS_ERROR_BAD_IMAGE_SIZE},
        {scanner.get(), pixels, 8, 0, 8, PAVONIS_PIXELS_GREY, PAVONIS_ERROR_BAD_IMAGE_SIZE},
        {scanner.get(), pixels, -8, 8, 8, PAVONIS_PIXELS_GREY, PAVONIS_ERROR_BAD_IMAGE_SIZE},
        {scanner.get(), pixels, 8, 8, 7, PAVONIS_PIXELS_GREY, PAVONIS_ERROR_BAD_IMAGE_SIZE},
        {scanner.get(), pixels, 8, 2, 23, PAVONIS_PIXELS_RGB, PAVONIS_ERROR_BAD_IMAGE_SIZE},
        {scanner.get(), pixels, 8, 8, -8, PAVONIS_PIXELS_GREY, PAVONIS_ERROR_BAD_IMAGE_SIZE},
        {scanner.get(), pixels, maxInt / 2, 1, maxInt, PAVONIS_PIXELS_BGR, PAVONIS_ERROR_BAD_IMAGE_SIZE},
        {scanner.get(), pixels, 8, 8, 8, 0, PAVONIS_ERROR_BAD_PIXEL_FORMAT},
        {scanner.get(), pixels, 8, 8, 8, 4, PAVONIS_ERROR_BAD_PIXEL_FORMAT},
        {scanner.get(), pixels, 8, 8, 8, PAVONIS_PIXELS_GREY, PAVONIS_OK},
        {scanner.get(), pixels, 4, 4, 12, PAVONIS_PIXELS_BGR, PAVONIS_OK},
    };
    for (const auto& testCase : scanCases) {
        SCOPED_TRACE(std::to_string(testCase.width) + "x" + std::to_string(testCase.height) + " stride " +
                     std::to_string(testCase.stride) + " layout " + std::to_string(testCase.layout));
        // The address of a local serves as a non-null marker. Finding null afterwards proves that
        // the call cleared the output, which a pointer that started as null could not show.
        int notAResult = 0;
        auto* result = reinterpret_cast<pavonis_result*>(&notAResult);
        EXPECT_EQ(pavonis_scan(testCase.scanner, testCase.pixels, testCase.width, testCase.height, testCase.stride,
                               static_cast<pavonis_pixel_format>(testCase.layout), &result),
                  testCase.expected);
        EXPECT_EQ(result, nullptr); // an error or a blank image: no result
        // Every symbol: the same checks, and no list.
        pavonis_result* notAList = nullptr;
        pavonis_result** results = &notAList;
        // Starts at a nonzero value for the same reason: the call itself must set it to 0.
        size_t count = 7;
        EXPECT_EQ(pavonis_scan_all(testCase.scanner, testCase.pixels, testCase.width, testCase.height,
                                   testCase.stride, static_cast<pavonis_pixel_format>(testCase.layout), &results,
                                   &count),
                  testCase.expected);
        EXPECT_EQ(results, nullptr);
        EXPECT_EQ(count, 0u);
    }
    EXPECT_EQ(pavonis_scan(scanner.get(), pixels, 8, 8, 8, PAVONIS_PIXELS_GREY, nullptr), PAVONIS_ERROR_NULL_ARGUMENT);
    pavonis_result** results = nullptr;
    size_t count = 0;
    EXPECT_EQ(pavonis_scan_all(scanner.get(), pixels, 8, 8, 8, PAVONIS_PIXELS_GREY, nullptr, &count),
              PAVONIS_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(pavonis_scan_all(scanner.get(), pixels, 8, 8, 8, PAVONIS_PIXELS_GREY, &results, nullptr),
              PAVONIS_ERROR_NULL_ARGUMENT);
    // A null list must be accepted even with a nonzero count; the test passes by not crashing.
    pavonis_results_free(nullptr, 3);

    struct TCreateCase {
        uint32_t formats, options;
        const char* charset;
        pavonis_status expected;
    };
    const TCreateCase createCases[] = {
        {PAVONIS_FORMATS_ALL + 1, 0, nullptr, PAVONIS_ERROR_BAD_FORMATS},
        {0x80000000u, 0, nullptr, PAVONIS_ERROR_BAD_FORMATS},
        {0, PAVONIS_OPTIONS_ALL + 1, nullptr, PAVONIS_ERROR_BAD_OPTIONS},
        {0, 0, "NO-SUCH-CHARSET", PAVONIS_ERROR_UNKNOWN_CHARSET},
        {0, 0, "", PAVONIS_ERROR_UNKNOWN_CHARSET},
        {0, 0, "Shift_JIS", PAVONIS_OK},
        {PAVONIS_FORMATS_ALL, PAVONIS_OPTIONS_ALL, "ISO-8859-1", PAVONIS_OK},
    };
    for (const auto& testCase : createCases) {
        // A null charset cannot be put into the trace as a string, so it is replaced by a label.
        SCOPED_TRACE(testCase.charset != nullptr ? testCase.charset : "no charset");
        int notAScanner = 0;
        auto* created = reinterpret_cast<pavonis_scanner*>(&notAScanner);
        EXPECT_EQ(pavonis_scanner_create(testCase.formats, testCase.options, testCase.charset, &created),
                  testCase.expected);
        // Ties the output to the status: a scanner exactly on PAVONIS_OK, null on each error.
        EXPECT_EQ(created == nullptr, testCase.expected != PAVONIS_OK);
        pavonis_scanner_destroy(created);
    }
    EXPECT_EQ(pavonis_scanner_create(0, 0, nullptr, nullptr), PAVONIS_ERROR_NULL_ARGUMENT);
    pavonis_scanner_destroy(nullptr);
    pavonis_result_free(nullptr);
}

// pavonis_scan_all lists what TScanManager::ScanAll lists, in its order, for each pixel layout.
TEST(CApi, ScanAllListsEverySymbol) {
    const TBitmap qr = test::renderZint(BARCODE_QRCODE, "LEFT QR", {3, 4, 4});
    const TBitmap code128 = test::renderZint(BARCODE_CODE128, "Right-128", {2, 10, 4, 30});
    // Leaves 40 white columns between the symbols and room to place the Code 128 60 rows lower
    // than the QR Code.
    TBitmap frame(qr.Width() + code128.Width() + 40, std::max(qr.Height(), code128.Height() + 60));
    for (int32_t y = 0; y < frame.Height(); ++y) {
        std::fill_n(frame.ScanLine(y), frame.Stride(), uint8_t{255});
    }
    for (int32_t y = 0; y < qr.Height(); ++y) {
        std::copy_n(qr.ScanLine(y), qr.Stride(), frame.ScanLine(y));
    }
    for (int32_t y = 0; y < code128.Height(); ++y) {
        // The column is turned into bytes at three per pixel: with a QR frame 100 pixels wide, the
        // copy starts at column 140, byte 420.
        std::copy_n(code128.ScanLine(y), code128.Stride(), frame.ScanLine(y + 60) + 3 * (qr.Width() + 40));
    }
    // Built for a format that does not occur in the frame. The two symbols expected below show
    // that ScanAll is not limited to the format given here.
    TScanManager engine(TBarcodeFormat::CODABAR);
    const auto expected = engine.ScanAll(frame);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0]->text(), u"LEFT QR");
    EXPECT_EQ(expected[1]->text(), u"Right-128");

    // One scanner with this option is used for all three layouts, so the order of the list must
    // not depend on what an earlier call found.
    const auto scanner = makeScanner(0, PAVONIS_OPTION_LAST_FOUND_FIRST);
    for (const pavonis_pixel_format layout : {PAVONIS_PIXELS_GREY, PAVONIS_PIXELS_BGR, PAVONIS_PIXELS_RGB}) {
        SCOPED_TRACE(layout);
        const TBuffer buffer = bufferOf(frame, layout, 5);
        pavonis_result** results = nullptr;
        size_t count = 0;
        ASSERT_EQ(pavonis_scan_all(scanner.get(), buffer.bytes.data(), buffer.width, buffer.height, buffer.stride,
                                   buffer.layout, &results, &count),
                  PAVONIS_OK);
        ASSERT_EQ(count, expected.size());
        ASSERT_NE(results, nullptr);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(text(results[i]), toUtf8(expected[i]->text()));
            size_t points = 0;
            const pavonis_point* point = pavonis_result_points(results[i], &points);
            ASSERT_EQ(points, expected[i]->resultPoints().size());
            EXPECT_EQ(point[0].x, expected[i]->resultPoints()[0].x());
            EXPECT_EQ(point[0].y, expected[i]->resultPoints()[0].y());
        }
        // Releases the list together with its results in one call, so the entries are not freed
        // one by one. It needs the count the scan returned.
        pavonis_results_free(results, count);
    }
    // A blank image: PAVONIS_OK and no list.
    const std::vector<uint8_t> blank(64 * 64, 255);
    pavonis_result** results = nullptr;
    size_t count = 9;
    EXPECT_EQ(pavonis_scan_all(scanner.get(), blank.data(), 64, 64, 64, PAVONIS_PIXELS_GREY, &results, &count),
              PAVONIS_OK);
    EXPECT_EQ(results, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(CApi, NamesAndMessages) {
    // Every status has its own message; unknown values get one too.
    std::vector<std::string> messages;
    // Relies on the status codes being consecutive with PAVONIS_ERROR_INTERNAL as the last. A code
    // added after it would not be covered until this bound is moved.
    for (int status = PAVONIS_OK; status <= PAVONIS_ERROR_INTERNAL; ++status) {
        const std::string message = pavonis_status_message(static_cast<pavonis_status>(status));
        EXPECT_FALSE(message.empty());
        for (const auto& earlier : messages) {
            EXPECT_NE(message, earlier);
        }
        messages.push_back(message);
    }
    EXPECT_EQ(std::string(pavonis_status_message(static_cast<pavonis_status>(99))), "unknown status code");

    EXPECT_EQ(std::string(pavonis_format_name(PAVONIS_FORMAT_NONE)), "NONE");
    // Two bits combined are a valid mask for creating a scanner but not a single format, so there
    // is no name and the answer is null.
    EXPECT_EQ(pavonis_format_name(static_cast<pavonis_format>(PAVONIS_FORMAT_QR_CODE | PAVONIS_FORMAT_EAN_8)), nullptr);
    EXPECT_EQ(std::string(pavonis_metadata_key_name(PAVONIS_METADATA_BYTE_SEGMENTS)), "BYTE_SEGMENTS");
    EXPECT_EQ(std::string(pavonis_metadata_key_name(PAVONIS_METADATA_STRUCTURED_APPEND_PARITY)),
              "STRUCTURED_APPEND_PARITY");
    EXPECT_EQ(pavonis_metadata_key_name(static_cast<pavonis_metadata_key>(42)), nullptr);
    // Compares the string from the library with the macro from the header, so a header and a
    // library of different versions would show up here.
    EXPECT_EQ(std::string(pavonis_version()), PAVONIS_VERSION);

    // Accessors of no result.
    size_t length = 7;
    // Without a result the accessors return null and set the count to 0, which the starting value
    // of 7 makes visible. A null count pointer is accepted too, as the metadata call below shows.
    EXPECT_EQ(pavonis_result_text(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(pavonis_result_points(nullptr, &length), nullptr);
    EXPECT_EQ(pavonis_result_metadata(nullptr, nullptr), nullptr);
    EXPECT_EQ(pavonis_result_format(nullptr), PAVONIS_FORMAT_NONE);
    EXPECT_EQ(pavonis_result_find_metadata(nullptr, PAVONIS_METADATA_ORIENTATION), nullptr);
}

} // namespace
} // namespace pavonis
