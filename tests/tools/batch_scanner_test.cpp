// pavonis-scan's image loading and batch scanning: pixel order, the reasons
// given for unreadable files, in-order reports from several threads, and the
// format filter.
#include "support/row_fixture.h"
#include "support/zint_render.h"
#include "tools/scan/batch_scanner.h"
#include "tools/scan/image_loader.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis::scan {
namespace {

namespace fs = std::filesystem;

// Checks image loading and batch scanning through real files. A test writes its input into a
// directory of its own, which SetUp makes and TearDown removes, then passes the paths to
// loadImage, scanFile or scanFiles. Loading gives either a TBitmap or a TLoadError, so tests check
// which one is held before they read pixels or the reason. Batch tests collect the report lines in
// the order of the callbacks and compare them with lines built from the same paths.
class BatchScanner : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so that different tests running at the same time do
        // not delete each other's files.
        FDirectory =
            fs::temp_directory_path() /
            ("pavonis-scan-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDirectory);
    }
    // googletest calls this after a failed ASSERT as well, so a failing test leaves no files
    // behind.
    void TearDown() override { fs::remove_all(FDirectory); }

    // Writes the frame as a binary PPM (red-green-blue) and returns its path.
    std::string writePpm(const std::string& name, const TBitmap& frame) {
        const fs::path path = FDirectory / name;
        // Without binary mode, Windows would write a pixel byte of 10 as two bytes and shift the
        // rest of the image.
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << frame.Width() << " " << frame.Height() << "\n255\n";
        for (int32_t y = 0; y < frame.Height(); ++y) {
            for (int32_t x = 0; x < frame.Width(); ++x) {
                // Frames hold blue first and PPM holds red first, so the three bytes are written
                // in reverse.
                const uint8_t* bgr = frame.ScanLine(y) + 3 * x;
                const char rgb[3] = {static_cast<char>(bgr[2]), static_cast<char>(bgr[1]),
                                     static_cast<char>(bgr[0])};
                out.write(rgb, 3);
            }
        }
        return path.string();
    }

    std::string writeText(const std::string& name, const std::string& content) {
        const fs::path path = FDirectory / name;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before a caller opens the path. The string is written by its size, zero bytes included.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Creates nothing, so it serves for files that must be missing and for files another library
    // writes. An empty name gives the directory itself.
    std::string pathOf(const std::string& name) const { return (FDirectory / name).string(); }

private:
    fs::path FDirectory;
};

TEST_F(BatchScanner, LoadsPixelsInBlueGreenRedOrder) {
    TBitmap frame(2, 1);
    frame.ScanLine(0)[0] = 10; // blue
    frame.ScanLine(0)[1] = 20; // green
    frame.ScanLine(0)[2] = 30; // red
    // Byte 3 * 1 + 2 is the second pixel's red. Together with the three different values of the
    // first pixel it shows a swapped channel or a shifted pixel.
    frame.ScanLine(0)[5] = 255;
    const auto loaded = loadImage(writePpm("pixels.ppm", frame));
    // The message after << is evaluated only when the check fails, which is when the variant holds
    // a TLoadError; on a loaded image this std::get would throw.
    ASSERT_TRUE(std::holds_alternative<TBitmap>(loaded)) << std::get<TLoadError>(loaded).reason;
    EXPECT_EQ(std::get<TBitmap>(loaded).Pixels(), frame.Pixels());
}

// Every kind of pixel the loader takes ends as the same blue-green-red
// frame: 8-bit and 16-bit grey and colour PNM (16-bit samples most
// significant byte first, every PNM scaled by its largest value), grey with
// alpha and colour with alpha PNG. 16-bit PNM samples used to be read in the
// machine's byte order, and a 16-bit grey PGM came out as garbage past its
// first third (converted to colour as 8-bit data, then read twice over).
TEST_F(BatchScanner, LoadsEveryChannelLayoutAsTheSameColours) {
    constexpr int32_t width = 16;
    constexpr int32_t height = 3;
    // The cast wraps large sums: the last pixel is 15 * 13 + 2 * 71 = 337, stored as 81.
    // Neighbouring pixels differ, so a misplaced sample shows up.
    const auto level = [](int32_t x, int32_t y) { return static_cast<uint8_t>(x * 13 + y * 71); };
    // The size in these three headers is written out and must be changed together with width and
    // height.
    std::string grey8 = "P5\n16 3\n255\n";
    // 65535 is 255 * 257, so a sample of v * 257 scales back to v with no rounding.
    std::string grey16 = "P5\n16 3\n65535\n";
    std::string colour16 = "P6\n16 3\n65535\n";
    std::vector<uint8_t> greyAlpha;
    std::vector<uint8_t> colourAlpha;
    TBitmap greyFrame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t v = level(x, y);
            grey8.push_back(static_cast<char>(v));
            grey16 += {static_cast<char>(v), static_cast<char>(v)}; // v * 257, scaled back to v
            for (int32_t c = 0; c < 3; ++c) {
                colour16 += {static_cast<char>(v), static_cast<char>(v)};
            }
            // The alpha values are below 255 while the expected frame keeps v as it is: alpha has
            // to be dropped, not blended with a background.
            greyAlpha.insert(greyAlpha.end(), {v, 200});
            colourAlpha.insert(colourAlpha.end(), {v, v, v, 100});
            uint8_t* pixel = greyFrame.ScanLine(y) + 3 * x;
            pixel[0] = pixel[1] = pixel[2] = v;
        }
    }
    const std::string greyAlphaPng = pathOf("grey-alpha.png");
    const std::string colourAlphaPng = pathOf("colour-alpha.png");
    // The last argument is the length of a row in bytes, here two channels per pixel. stb returns
    // 0 when it could not write the file.
    ASSERT_NE(stbi_write_png(greyAlphaPng.c_str(), width, height, 2, greyAlpha.data(), width * 2), 0);
    ASSERT_NE(stbi_write_png(colourAlphaPng.c_str(), width, height, 4, colourAlpha.data(), width * 4), 0);
    for (const std::string& path : {writeText("grey8.pgm", grey8), writeText("grey16.pgm", grey16),
                                    writeText("colour16.ppm", colour16), greyAlphaPng, colourAlphaPng}) {
        SCOPED_TRACE(path);
        const auto loaded = loadImage(path);
        ASSERT_TRUE(std::holds_alternative<TBitmap>(loaded)) << std::get<TLoadError>(loaded).reason;
        // One expected frame serves all five files, since grey is loaded as three equal channels.
        EXPECT_EQ(std::get<TBitmap>(loaded).Pixels(), greyFrame.Pixels());
    }
    // Levels 0 .. 15 cover the whole range.
    const auto fourBits = loadImage(writeText("grey4.pgm", std::string("P5\n3 1\n15\n") + '\0' + '\7' + '\17'));
    ASSERT_TRUE(std::holds_alternative<TBitmap>(fourBits)) << std::get<TLoadError>(fourBits).reason;
    // The middle level is 7 * 255 / 15 = 119, and 15, written in octal as \17, becomes 255.
    EXPECT_EQ(std::get<TBitmap>(fourBits).Pixels(), (std::vector<uint8_t>{0, 0, 0, 119, 119, 119, 255, 255, 255}));
}

TEST_F(BatchScanner, UnreadableFilesNameTheirReason) {
    struct TCase {
        std::string path;
        std::string reason;
    };
    // The writers run while this array is built, so the files exist before the loop starts. The
    // first path is never written and the last is the test's own directory, so both reasons are
    // the system's wording.
    const TCase cases[] = {
        {pathOf("missing.png"), "No such file or directory"},
        {writeText("empty.png", ""), "empty file"},
        {writeText("text.png", "this is not an image"), "unknown image type"},
        {pathOf(""), "Is a directory"},
    };
    for (const auto& testCase : cases) {
        const auto loaded = loadImage(testCase.path);
        ASSERT_TRUE(std::holds_alternative<TLoadError>(loaded)) << testCase.path;
        EXPECT_EQ(std::get<TLoadError>(loaded).reason, testCase.reason);
    }
}

// A PNG that holds nothing but its header chunk: 1-bit grey pixels of the given
// size, as at the start of a decompression bomb.
std::string pngHeaderOnly(uint32_t width, uint32_t height) {
    // CRC-32 worked out bit by bit with the reflected polynomial. In the inner step 0 - (crc & 1)
    // is all ones when the lowest bit is set and zero otherwise, so the polynomial is applied only
    // for a set bit.
    const auto crc32 = [](const std::string& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (const char c : bytes) {
            // The cast keeps a byte from 0x80 up from being sign-extended where char is signed,
            // which would flip the upper 24 bits. The size 26000 has such a byte, 0x90.
            crc ^= static_cast<uint8_t>(c);
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    const auto bigEndian = [](uint32_t value) {
        // Most significant byte first, as PNG stores its numbers: 26000 becomes 00 00 65 90.
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    // The explicit length keeps the zero bytes, at which a plain literal would end. The first byte
    // is the bit depth, the second the colour type for grey.
    const std::string chunk = "IHDR" + bigEndian(width) + bigEndian(height) + std::string("\x01\x00\x00\x00\x00", 5);
    // The chunk length of 13 counts the two sizes and the five bytes after them, not the chunk's
    // name; the checksum does cover the name.
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + chunk + bigEndian(crc32(chunk));
}

TEST_F(BatchScanner, RefusesHugeAndTruncatedImagesBeforeDecoding) {
    // Exactly the data of a 100 x 100 image with one byte per pixel. The cases below cut it short
    // or promise more than it holds.
    const std::string pixels(10000, '\x80');
    struct TCase {
        std::string path;
        // The limit itself is still allowed: 100 x 100 pixels load with 10000 and are refused with
        // 9999.
        int64_t maxPixels;
        std::string reason; // empty: loads
    };
    // bomb.pgm is both too large (676000000 pixels) and too short, and must be refused for its
    // size, so that check has to come first. The byte counts include channels and sample size: 100
    // x 50 colour pixels need 15000 bytes, and 50 x 100 grey pixels of 16 bits need 10000. In
    // chunk.png the length 0x70000071 reads as 1879048305, and two bytes follow the chunk's name.
    const TCase cases[] = {
        {writeText("bomb.png", pngHeaderOnly(26000, 26000)), DEFAULT_MAX_PIXELS,
         "image of 26000 x 26000 pixels is larger than the limit of 50000000 pixels (--max-pixels)"},
        {writeText("bomb.pgm", "P5\n26000 26000\n255\n" + pixels), DEFAULT_MAX_PIXELS,
         "image of 26000 x 26000 pixels is larger than the limit of 50000000 pixels (--max-pixels)"},
        {writeText("digits.pgm", "P5 99999999999999999999 2 255\n"), DEFAULT_MAX_PIXELS,
         "PGM header with a number above 2147483647"},
        {writeText("limit.pgm", "P5\n100 100\n255\n" + pixels), 10000, ""},
        {writeText("over.pgm", "P5\n100 100\n255\n" + pixels), 9999,
         "image of 100 x 100 pixels is larger than the limit of 9999 pixels (--max-pixels)"},
        {writeText("short.pgm", "P5\n100 100\n255\n" + pixels.substr(0, 4)), DEFAULT_MAX_PIXELS,
         "truncated PGM: the header promises 100 x 100 pixels (10000 bytes), the file holds 4"},
        {writeText("short.ppm", "P6 # comment\n100 # width\n50\n255\n" + pixels), DEFAULT_MAX_PIXELS,
         "truncated PPM: the header promises 100 x 50 pixels (15000 bytes), the file holds 10000"},
        {writeText("wide.pgm", "P5\n50 100\n65535\n" + pixels.substr(0, 9999)), DEFAULT_MAX_PIXELS,
         "truncated PGM: the header promises 50 x 100 pixels (10000 bytes), the file holds 9999"},
        {writeText("nothing.pgm", "P5\n0 10\n255\n"), DEFAULT_MAX_PIXELS, "image of 0 x 10 pixels has no pixels"},
        {writeText("header.pgm", "P5\n100\n"), DEFAULT_MAX_PIXELS, "malformed PGM header"},
        {writeText("chunk.png", pngHeaderOnly(42, 42) + std::string("\x70\x00\x00\x71IDAT\x18\xd3", 10)),
         DEFAULT_MAX_PIXELS, "truncated PNG: a chunk of 1879048305 bytes, the file holds 2 more"},
    };
    for (const auto& testCase : cases) {
        const auto loaded = loadImage(testCase.path, testCase.maxPixels);
        // An empty reason marks a file that must load. The continue is needed because there is
        // then no TLoadError to read; the width fits the one such case.
        if (testCase.reason.empty()) {
            ASSERT_TRUE(std::holds_alternative<TBitmap>(loaded)) << std::get<TLoadError>(loaded).reason;
            EXPECT_EQ(std::get<TBitmap>(loaded).Width(), 100);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<TLoadError>(loaded)) << testCase.path;
        EXPECT_EQ(std::get<TLoadError>(loaded).reason, testCase.reason) << testCase.path;
    }
}

TEST_F(BatchScanner, TruncatedPngNamesAReason) {
    // zint renders the symbol, stb writes the PNG (zint's own PNG output is not in every build of it).
    zint_symbol* zint = ZBarcode_Create();
    zint->symbology = BARCODE_CODE39;
    const std::string png = pathOf("whole.png");
    const std::string text = "CUT";
    // A result of 0 is required, so a mere warning from zint ends the test too.
    ASSERT_EQ(ZBarcode_Encode_and_Buffer(zint, reinterpret_cast<const unsigned char*>(text.data()),
                                         static_cast<int>(text.size()), 0),
              0)
        << zint->errtxt;
    // zint's buffer holds three bytes per pixel in red-green-blue order, which is what stb
    // expects. It belongs to the symbol and has to be written out before ZBarcode_Delete.
    ASSERT_NE(stbi_write_png(png.c_str(), zint->bitmap_width, zint->bitmap_height, 3, zint->bitmap,
                             zint->bitmap_width * 3),
              0);
    ZBarcode_Delete(zint);
    std::ifstream in(png, std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole file must load first; otherwise the failures below would say nothing about the
    // cuts.
    ASSERT_TRUE(std::holds_alternative<TBitmap>(loadImage(png)));
    // Cut inside the closing chunk, at its start, and inside the pixel data.
    for (const size_t cut : {8u, 12u, 40u}) {
        const auto loaded = loadImage(writeText("cut.png", whole.substr(0, whole.size() - cut)));
        ASSERT_TRUE(std::holds_alternative<TLoadError>(loaded)) << cut;
        const std::string& reason = std::get<TLoadError>(loaded).reason;
        // Where the cut falls decides which check notices it, so three reasons are accepted.
        EXPECT_TRUE(reason == "corrupt or truncated image data" || reason == "truncated image data" ||
                    reason.starts_with("truncated PNG: a chunk of "))
            << cut << ": '" << reason << "'";
    }
}

TEST_F(BatchScanner, ReportsEveryFileInInputOrder) {
    const TBitmap symbol = test::frameOfModules(test::zintModules(BARCODE_CODE39, "BATCH 1"), 2, 30, 60);
    TScanOptions options;
    // With three threads on four files, a later file can be finished before an earlier one; the
    // reports must still come in the order of options.files.
    options.jobs = 3;
    // Repeating a scan must not multiply anything the caller sees: the test still expects four
    // reports, a total of 4 and two files found.
    options.repeat = 2;
    options.files = {writePpm("symbol.ppm", symbol), pathOf("missing.png"),
                     writePpm("blank.ppm", TBitmap(80, 60)), writePpm("symbol2.ppm", symbol)};
    std::vector<std::string> reports;
    int32_t lastProgress = 0;
    // The callbacks change plain local variables without a lock, so this test relies on scanFiles
    // not running them at the same time.
    const TBatchSummary summary = scanFiles(
        options, [&](const TFileOutcome& outcome) { reports.push_back(plainLine(outcome)); },
        [&](int32_t done, int32_t total) {
            // Progress has to rise by exactly one per call, with no step skipped, repeated or out
            // of order.
            EXPECT_EQ(done, lastProgress + 1);
            EXPECT_EQ(total, 4);
            lastProgress = done;
        });
    // The three counts add up to the four files: the missing file counts as an error and not as a
    // file without a result.
    EXPECT_EQ(summary.found, 2);
    EXPECT_EQ(summary.notFound, 1);
    EXPECT_EQ(summary.errors, 1);
    // Stops here when a report is missing, as the lines below index the vector.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0], options.files[0] + ": CODE_39: BATCH 1");
    EXPECT_EQ(reports[1], options.files[1] + ": error: No such file or directory");
    EXPECT_EQ(reports[2], options.files[2] + ": no result");
    EXPECT_EQ(reports[3], options.files[3] + ": CODE_39: BATCH 1");
}

TEST_F(BatchScanner, ARefusedFileDoesNotEndTheBatch) {
    const TBitmap symbol = test::frameOfModules(test::zintModules(BARCODE_CODE39, "AFTER"), 2, 30, 60);
    TScanOptions options;
    // A single thread has to take both files, so the one that met the refused image must go on to
    // the next.
    options.jobs = 1;
    // The first file ends after its header, so its size can come from nowhere else.
    options.files = {writeText("bomb.pgm", "P5\n26000 26000\n255\n"), writePpm("symbol.ppm", symbol)};
    std::vector<std::string> reports;
    const TBatchSummary summary = scanFiles(
        options, [&](const TFileOutcome& outcome) { reports.push_back(plainLine(outcome)); },
        [](int32_t, int32_t) {});
    EXPECT_EQ(summary.errors, 1);
    EXPECT_EQ(summary.found, 1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], options.files[0] + ": error: image of 26000 x 26000 pixels is larger than the limit of "
                                             "50000000 pixels (--max-pixels)");
    EXPECT_EQ(reports[1], options.files[1] + ": CODE_39: AFTER");
}

// The frames stacked top to bottom, left-aligned, on white.
TBitmap stack(const std::vector<TBitmap>& frames) {
    int32_t width = 0;
    int32_t height = 0;
    for (const TBitmap& frame : frames) {
        // The widest frame sets the width and the heights add up: 100 x 40 over 60 x 30 gives 100
        // x 70.
        width = std::max(width, frame.Width());
        height += frame.Height();
    }
    TBitmap stacked(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // White goes in first because a narrower frame leaves the right end of its rows uncovered.
        std::fill_n(stacked.ScanLine(y), 3 * width, uint8_t{255});
    }
    int32_t top = 0;
    for (const TBitmap& frame : frames) {
        for (int32_t y = 0; y < frame.Height(); ++y) {
            // Row y of this frame lands at top + y, where top is the height of the frames already
            // placed.
            std::copy_n(frame.ScanLine(y), 3 * frame.Width(), stacked.ScanLine(top + y));
        }
        top += frame.Height();
    }
    return stacked;
}

TEST_F(BatchScanner, ResultsDoNotDependOnJobsOrFileOrder) {
    // A frame with a Code 39 symbol above a QR Code symbol gives whichever
    // symbol's reader is asked first. Scanning a frame with only the QR Code
    // symbol before it must not change the answer.
    test::TZintOptions qrOptions;
    qrOptions.pixelsPerModule = 4;
    qrOptions.quietModules = 8;
    const TBitmap qr = test::renderZint(BARCODE_QRCODE, "ORDER QR", qrOptions);
    // The Code 39 symbol is on top, and the expected answer for this file is that symbol in all
    // cases.
    const std::string both = writePpm("both.ppm", stack({test::renderZint(BARCODE_CODE39, "ORDER"), qr}));
    const std::string qrOnly = writePpm("qr.ppm", qr);
    const std::string bothLine = both + ": CODE_39: ORDER";
    const std::string qrLine = qrOnly + ": QR_CODE: ORDER QR";
    struct TCase {
        int32_t jobs;
        std::vector<std::string> files;
        std::vector<std::string> expected;
    };
    // The single-thread cases put the mixed frame before and after the QR Code frame, so anything
    // kept from one file to the next would show. With two or three threads the split of files
    // between them can vary from run to run, and the expected lines must hold for any split.
    const TCase cases[] = {
        {1, {both, qrOnly, both}, {bothLine, qrLine, bothLine}},
        {1, {qrOnly, both, qrOnly, both}, {qrLine, bothLine, qrLine, bothLine}},
        {2, {qrOnly, both, qrOnly, both}, {qrLine, bothLine, qrLine, bothLine}},
        {3, {qrOnly, qrOnly, both, both, qrOnly}, {qrLine, qrLine, bothLine, bothLine, qrLine}},
    };
    for (const auto& testCase : cases) {
        TScanOptions options;
        options.jobs = testCase.jobs;
        options.files = testCase.files;
        std::vector<std::string> reports;
        scanFiles(
            options, [&](const TFileOutcome& outcome) { reports.push_back(plainLine(outcome)); },
            [](int32_t, int32_t) {});
        // Comparing the whole vectors checks the number and order of the reports as well as their
        // text.
        EXPECT_EQ(reports, testCase.expected) << "jobs " << testCase.jobs;
    }
}

TEST_F(BatchScanner, RequestedFormatsOnly) {
    const std::string file =
        writePpm("symbol.ppm", test::frameOfModules(test::zintModules(BARCODE_CODE39, "ONLY"), 2, 30, 60));
    struct TCase {
        std::vector<TBarcodeFormat> formats;
        bool found;
    };
    // The same file is scanned in all cases, so only the requested formats decide whether it is
    // found. In the third case the matching format comes second in the list.
    const TCase cases[] = {
        {{}, true}, // the application's set
        {{TBarcodeFormat::CODE_39}, true},
        {{TBarcodeFormat::QR_CODE, TBarcodeFormat::CODE_39}, true},
        {{TBarcodeFormat::EAN_13}, false},  // another format
        {{TBarcodeFormat::CODABAR}, false}, // no reader: nothing, even though the engine falls back
    };
    for (const auto& testCase : cases) {
        TScanOptions options;
        options.formats = testCase.formats;
        // A new manager for each case, so that no reader set up for one list of formats can serve
        // the next.
        const auto manager = makeScanManager(options);
        const TFileOutcome outcome = scanFile(*manager, options, file);
        // Finding nothing is not an error: the outcome then has neither an error nor a result.
        EXPECT_FALSE(outcome.error.has_value());
        EXPECT_EQ(outcome.result != nullptr, testCase.found) << testCase.formats.size();
        EXPECT_GE(outcome.ms, 0.0);
    }
}

// --all: one plain line per symbol and a "results" array in JSON, each symbol once, in the same order for any
// number of threads; one symbol gives one entry, no symbol the same count (and so exit status) as without it.
TEST_F(BatchScanner, AllListsEverySymbolOnce) {
    // A Code 39 symbol above an EAN-13 symbol, composited into one frame.
    const TBitmap top = test::frameOfModules(test::zintModules(BARCODE_CODE39, "TOP"), 2, 30, 60);
    // BARCODE_EANX_CHK takes the number with its check digit, so the text read back equals the
    // input. The padding adds to the light margin around the bars.
    const TBitmap bottom = test::padBitmap(test::renderZint(BARCODE_EANX_CHK, "4006381333931"), 10);
    TBitmap both(std::max(top.Width(), bottom.Width()), top.Height() + bottom.Height());
    for (int32_t y = 0; y < both.Height(); ++y) {
        // The row is made white first, since the narrower of the two parts does not reach its
        // right end.
        std::fill_n(both.ScanLine(y), both.Stride(), uint8_t{255});
        const TBitmap& part = y < top.Height() ? top : bottom;
        // Rows below the first part count from 0 again within the second.
        const int32_t row = y < top.Height() ? y : y - top.Height();
        std::copy_n(part.ScanLine(row), part.Stride(), both.ScanLine(y));
    }
    TScanOptions options;
    options.all = true;
    options.files = {writePpm("both.ppm", both), writePpm("one.ppm", top), writePpm("none.ppm", TBitmap(80, 60))};
    // A file with two symbols still gives one report, whose two lines are joined by a line break
    // and both start with the path. Three files therefore mean three entries.
    std::vector<std::string> expectedPlain = {
        options.files[0] + ": CODE_39: TOP\n" + options.files[0] + ": EAN_13: 4006381333931",
        options.files[1] + ": CODE_39: TOP", options.files[2] + ": no result"};
    // The expected lines are the same for both thread counts, which checks that the order of
    // symbols within a file is fixed too.
    for (const int32_t jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        options.jobs = jobs;
        std::vector<std::string> plain;
        std::vector<std::string> json;
        const TBatchSummary summary = scanFiles(
            options,
            [&](const TFileOutcome& outcome) {
                plain.push_back(plainLine(outcome));
                std::string line = jsonLine(outcome);
                // Cuts from the last "ms" field to the end of the line, closing brace included,
                // which is why the checks below expect lines ending in a bracket. If the field
                // were absent, erase would throw and the test would fail.
                line.erase(line.rfind(", \"ms\": ")); // the time varies
                json.push_back(line);
            },
            [](int32_t, int32_t) {});
        // Files are counted, not symbols: the three symbols listed come from two files.
        EXPECT_EQ(summary.found, 2);
        EXPECT_EQ(summary.notFound, 1);
        EXPECT_EQ(summary.errors, 0);
        EXPECT_EQ(plain, expectedPlain);
        ASSERT_EQ(json.size(), 3u);
        // The comparison stops at the opening bracket of the points, so the coordinates are left
        // unchecked.
        EXPECT_TRUE(json[0].starts_with("{\"file\": " + jsonString(options.files[0]) +
                                        ", \"found\": true, \"results\": [{\"format\": \"CODE_39\", \"text\": \"TOP\", "
                                        "\"points\": ["))
            << json[0];
        EXPECT_NE(json[0].find("}, {\"format\": \"EAN_13\", \"text\": \"4006381333931\", \"points\": ["),
                  std::string::npos)
            << json[0];
        EXPECT_TRUE(json[0].ends_with("}]")) << json[0];
        // The second file holds just the Code 39 symbol, so a symbol carried over from the first
        // file would appear here.
        EXPECT_EQ(json[1].find("EAN_13"), std::string::npos);
        // Without a symbol the array is still present, but empty.
        EXPECT_EQ(json[2], "{\"file\": " + jsonString(options.files[2]) + ", \"found\": false, \"results\": []");
    }
}

} // namespace
} // namespace pavonis::scan
