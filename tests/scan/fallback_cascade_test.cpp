// The fallback cascade of the scan manager: it runs only after the first pass
// found nothing, reads what the first pass misses (an inverted symbol, a
// blurred symbol of small modules), names the attempt that read, can be
// switched off or narrowed, and records what it saw for a debug view.
#include "engine/scan/scan_manager.h"
#include "support/result_line.h"
#include "support/row_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

TBitmap inverted(TBitmap frame) {
    for (int32_t y = 0; y < frame.Height(); ++y) {
        for (int32_t i = 0; i < frame.Stride(); ++i) {
            frame.ScanLine(y)[i] = static_cast<uint8_t>(255 - frame.ScanLine(y)[i]);
        }
    }
    return frame;
}

// The modules at `module` pixels each (a fraction allowed: pixels are area
// averages), grey 60 on 200, blurred horizontally by a [1 2 1] / 4 kernel,
// `quiet` pixels each side, `height` rows.
TBitmap blurredSmallSymbol(const std::vector<bool>& modules, double module, int32_t quiet, int32_t height) {
    const auto width =
        static_cast<int32_t>(2 * quiet + std::ceil(module * static_cast<double>(modules.size())));
    std::vector<double> row(static_cast<size_t>(width), 200.0);
    for (size_t m = 0; m < modules.size(); ++m) {
        if (!modules[m]) {
            continue;
        }
        const double start = quiet + module * static_cast<double>(m);
        const double end = start + module;
        for (auto x = static_cast<int32_t>(start); x < static_cast<int32_t>(std::ceil(end)); ++x) {
            row[static_cast<size_t>(x)] -=
                140.0 * (std::min<double>(x + 1, end) - std::max<double>(x, start));
        }
    }
    std::vector<double> blurred = row;
    for (int32_t x = 1; x + 1 < width; ++x) {
        const auto at = [&](int32_t i) { return row[static_cast<size_t>(i)]; };
        blurred[static_cast<size_t>(x)] = (at(x - 1) + 2 * at(x) + at(x + 1)) / 4.0;
    }
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const auto v = static_cast<uint8_t>(std::lround(blurred[static_cast<size_t>(x)]));
            frame.ScanLine(y)[3 * x] = frame.ScanLine(y)[3 * x + 1] = frame.ScanLine(y)[3 * x + 2] = v;
        }
    }
    return frame;
}

TEST(FallbackCascade, ReadsALightSymbolOnDarkAndNamesTheAttempt) {
    const TBitmap frame =
        inverted(test::frameOfModules(test::zintModules(BARCODE_CODE39, "NEGATIVE"), 2, 30, 60));
    TScanManager scanner(F::CODABAR);
    const auto result = scanner.Scan(frame);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"NEGATIVE");
    EXPECT_EQ(scanner.lastAttempt(), "invert");

    scanner.setFirstPassOnly(true);
    EXPECT_EQ(scanner.Scan(frame), nullptr);
    EXPECT_EQ(scanner.lastAttempt(), "");

    // The first pass keeps the frames it reads, and says so.
    scanner.setFirstPassOnly(false);
    ASSERT_NE(scanner.Scan(inverted(frame)), nullptr);
    EXPECT_EQ(scanner.lastAttempt(), "first-pass");
}

TEST(FallbackCascade, GreyRowsReadBlurredSmallModules) {
    struct TCase {
        int symbology;
        const char* data;
        double module;
        std::u16string text;
    };
    const TCase cases[] = {
        {BARCODE_CODE128, "Pavonis-42", 1.6, u"Pavonis-42"},
    };
    for (const auto& testCase : cases) {
        const TBitmap frame =
            blurredSmallSymbol(test::zintModules(testCase.symbology, testCase.data), testCase.module, 40, 90);
        TScanManager firstPass(F::CODABAR);
        firstPass.setFirstPassOnly(true);
        EXPECT_EQ(firstPass.Scan(frame), nullptr)
            << testCase.data << " " << testCase.module << ": the fixture no longer needs the cascade";

        TScanManager scanner(F::CODABAR);
        scanner.setAttempts({"grey-rows"});
        const auto result = scanner.Scan(frame);
        ASSERT_NE(result, nullptr) << testCase.data << " " << testCase.module;
        EXPECT_EQ(result->text(), testCase.text);
        EXPECT_EQ(scanner.lastAttempt(), "grey-rows");
        // Points in frame pixels: inside the symbol's extent.
        ASSERT_GE(result->resultPoints().size(), 2u);
        EXPECT_GT(result->resultPoints()[0].x(), 30.0f);
        EXPECT_LT(result->resultPoints()[1].x(), static_cast<float>(frame.Width() - 30));
    }
}

TEST(FallbackCascade, AKeptScannerReadsEachFrameAsANewOne) {
    // The cascade keeps its binarizers, rows and grey buffers from frame to
    // frame: frames read by different attempts, at different sizes, with a
    // frame without a symbol between them, twice over, must each give what a
    // new scanner gives, and be read by the cascade (not the first pass).
    const TBitmap negative =
        inverted(test::frameOfModules(test::zintModules(BARCODE_CODE39, "NEGATIVE"), 2, 30, 60));
    const struct {
        const char* name;
        TBitmap frame;
        const char16_t* text; // nullptr: nothing to read
    } cases[] = {
        {"inverted", negative, u"NEGATIVE"},
        {"blurred", blurredSmallSymbol(test::zintModules(BARCODE_CODE128, "Pavonis-42"), 1.6, 40, 90),
         u"Pavonis-42"},
        {"nothing", TBitmap(640, 480), nullptr},
        {"inverted, wider",
         inverted(test::frameOfModules(test::zintModules(BARCODE_CODE39, "WIDER"), 3, 90, 120)), u"WIDER"},
    };
    const auto describe = [](const std::unique_ptr<TReadResult>& result, const TScanManager& scanner) {
        std::string line = scanner.lastAttempt();
        line += ' ';
        line += test::resultLine(result);
        return line;
    };
    TScanManager kept(F::CODABAR);
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, frame, text] : cases) {
            TScanManager fresh(F::CODABAR);
            const std::string expected = describe(fresh.Scan(frame), fresh);
            const auto result = kept.Scan(frame);
            EXPECT_EQ(describe(result, kept), expected) << name << ", round " << round;
            if (text == nullptr) {
                EXPECT_EQ(result, nullptr) << name;
                continue;
            }
            ASSERT_NE(result, nullptr) << name << ", round " << round;
            EXPECT_EQ(result->text(), text) << name;
            EXPECT_NE(kept.lastAttempt(), "first-pass") << name;
        }
    }
}

TEST(FallbackCascade, NarrowedToNamedAttempts) {
    TScanManager scanner(F::CODABAR);
    EXPECT_THROW(
        {
            try {
                scanner.setAttempts({"grey-rows", "sharpen"});
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "Unknown scan attempt: sharpen");
                throw;
            }
        },
        std::invalid_argument);
    // Without the inverted attempt the light-on-dark symbol stays unread.
    scanner.setAttempts({"downscale-2", "grey-rows"});
    const TBitmap frame =
        inverted(test::frameOfModules(test::zintModules(BARCODE_CODE39, "NEGATIVE"), 2, 30, 60));
    EXPECT_EQ(scanner.Scan(frame), nullptr);
}

TEST(FallbackCascade, TraceRecordsTheReadingOrLastAttempt) {
    const TBitmap frame =
        inverted(test::frameOfModules(test::zintModules(BARCODE_CODE39, "NEGATIVE"), 2, 30, 60));
    TScanManager scanner(F::CODABAR);
    TScanTrace trace;
    scanner.setTrace(&trace);
    ASSERT_NE(scanner.Scan(frame), nullptr);
    EXPECT_EQ(trace.attempt, "invert");
    EXPECT_EQ(trace.width, frame.Width());
    EXPECT_EQ(trace.height, frame.Height());
    EXPECT_EQ(trace.pixels.size(), static_cast<size_t>(frame.Width() * frame.Height()));
    EXPECT_FALSE(trace.rows.empty());

    const TBitmap blank(200, 100);
    EXPECT_EQ(scanner.Scan(blank), nullptr);
    EXPECT_EQ(trace.attempt, std::string(fallbackAttempts().back().name));
}

} // namespace
} // namespace pavonis
