// pavonis-scan's image loading and batch scanning: pixel order, the reasons
// given for unreadable files, in-order reports from several threads, and the
// format filter.
#include "support/row_fixture.h"
#include "support/zint_render.h"
#include "tools/scan/batch_scanner.h"
#include "tools/scan/image_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis::scan {
namespace {

namespace fs = std::filesystem;

class BatchScanner : public ::testing::Test {
protected:
    void SetUp() override {
        FDirectory =
            fs::temp_directory_path() /
            ("pavonis-scan-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDirectory);
    }
    void TearDown() override { fs::remove_all(FDirectory); }

    // Writes the frame as a binary PPM (red-green-blue) and returns its path.
    std::string writePpm(const std::string& name, const TBitmap& frame) {
        const fs::path path = FDirectory / name;
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << frame.Width() << " " << frame.Height() << "\n255\n";
        for (int32_t y = 0; y < frame.Height(); ++y) {
            for (int32_t x = 0; x < frame.Width(); ++x) {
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
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::string pathOf(const std::string& name) const { return (FDirectory / name).string(); }

private:
    fs::path FDirectory;
};

TEST_F(BatchScanner, LoadsPixelsInBlueGreenRedOrder) {
    TBitmap frame(2, 1);
    frame.ScanLine(0)[0] = 10; // blue
    frame.ScanLine(0)[1] = 20; // green
    frame.ScanLine(0)[2] = 30; // red
    frame.ScanLine(0)[5] = 255;
    const auto loaded = loadImage(writePpm("pixels.ppm", frame));
    ASSERT_TRUE(std::holds_alternative<TBitmap>(loaded)) << std::get<TLoadError>(loaded).reason;
    EXPECT_EQ(std::get<TBitmap>(loaded).Pixels(), frame.Pixels());
}

TEST_F(BatchScanner, UnreadableFilesNameTheirReason) {
    struct TCase {
        std::string path;
        std::string reason;
    };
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

TEST_F(BatchScanner, ReportsEveryFileInInputOrder) {
    const TBitmap symbol = test::frameOfModules(test::zintModules(BARCODE_CODE39, "BATCH 1"), 2, 30, 60);
    TScanOptions options;
    options.jobs = 3;
    options.repeat = 2;
    options.files = {writePpm("symbol.ppm", symbol), pathOf("missing.png"),
                     writePpm("blank.ppm", TBitmap(80, 60)), writePpm("symbol2.ppm", symbol)};
    std::vector<std::string> reports;
    int32_t lastProgress = 0;
    const TBatchSummary summary = scanFiles(
        options, [&](const TFileOutcome& outcome) { reports.push_back(plainLine(outcome)); },
        [&](int32_t done, int32_t total) {
            EXPECT_EQ(done, lastProgress + 1);
            EXPECT_EQ(total, 4);
            lastProgress = done;
        });
    EXPECT_EQ(summary.found, 2);
    EXPECT_EQ(summary.notFound, 1);
    EXPECT_EQ(summary.errors, 1);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0], options.files[0] + ": CODE_39: BATCH 1");
    EXPECT_EQ(reports[1], options.files[1] + ": error: No such file or directory");
    EXPECT_EQ(reports[2], options.files[2] + ": no result");
    EXPECT_EQ(reports[3], options.files[3] + ": CODE_39: BATCH 1");
}

// The frames stacked top to bottom, left-aligned, on white.
TBitmap stack(const std::vector<TBitmap>& frames) {
    int32_t width = 0;
    int32_t height = 0;
    for (const TBitmap& frame : frames) {
        width = std::max(width, frame.Width());
        height += frame.Height();
    }
    TBitmap stacked(width, height);
    for (int32_t y = 0; y < height; ++y) {
        std::fill_n(stacked.ScanLine(y), 3 * width, uint8_t{255});
    }
    int32_t top = 0;
    for (const TBitmap& frame : frames) {
        for (int32_t y = 0; y < frame.Height(); ++y) {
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
    const std::string both = writePpm("both.ppm", stack({test::renderZint(BARCODE_CODE39, "ORDER"), qr}));
    const std::string qrOnly = writePpm("qr.ppm", qr);
    const std::string bothLine = both + ": CODE_39: ORDER";
    const std::string qrLine = qrOnly + ": QR_CODE: ORDER QR";
    struct TCase {
        int32_t jobs;
        std::vector<std::string> files;
        std::vector<std::string> expected;
    };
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
        const auto manager = makeScanManager(options);
        const TFileOutcome outcome = scanFile(*manager, options, file);
        EXPECT_FALSE(outcome.error.has_value());
        EXPECT_EQ(outcome.result != nullptr, testCase.found) << testCase.formats.size();
        EXPECT_GE(outcome.ms, 0.0);
    }
}

} // namespace
} // namespace pavonis::scan
