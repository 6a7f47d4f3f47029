// pavonis-scan's cascade options (--first-pass-only, --attempts,
// --debug-image) and the attempt name in the JSON line.
#include "engine/common/result_point.h"
#include "tools/scan/debug_image.h"
#include "tools/scan/scan_options.h"
#include "tools/scan/scan_output.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pavonis::scan {
namespace {

// Checks how the cascade options are parsed and how a fallback attempt appears in the JSON line
// and the debug image. The parser returns either options or a usage error, so the tests check
// which one they hold before reading it. The JSON and drawing tests build their outcome and trace
// by hand, so no image file is read and the expected values can be worked out from the input.
std::variant<TScanOptions, TUsageError> parse(std::vector<std::string_view> arguments) {
    return parseScanArguments(arguments);
}

TEST(ScanCascadeOptions, AcceptedForms) {
    // Covers both ways to give a value, after an equals sign and as the next argument. The comma
    // list is split in the order given.
    const auto parsed =
        parse({"--first-pass-only", "--attempts=grey-rows,invert", "--debug-image", "o.png", "a.png"});
    ASSERT_TRUE(std::holds_alternative<TScanOptions>(parsed)) << std::get<TUsageError>(parsed).message;
    const auto& options = std::get<TScanOptions>(parsed);
    EXPECT_TRUE(options.firstPassOnly);
    EXPECT_EQ(options.attempts, (std::vector<std::string>{"grey-rows", "invert"}));
    EXPECT_EQ(options.debugImage, "o.png");

    const auto plain = std::get<TScanOptions>(parse({"a.png"}));
    EXPECT_FALSE(plain.firstPassOnly);
    EXPECT_TRUE(plain.attempts.empty());
    EXPECT_FALSE(plain.debugImage.has_value());
}

TEST(ScanCascadeOptions, UsageErrors) {
    struct TCase {
        std::vector<std::string_view> arguments;
        std::string message;
    };
    // In the second case --attempts takes the next argument as its value even though it looks like
    // an image, so the error names an unknown attempt and not a missing image.
    const TCase cases[] = {
        {{"--attempts", "grey-rows,sharpen", "a.png"}, "unknown attempt 'sharpen' in --attempts"},
        {{"--attempts", "a.png"}, "unknown attempt 'a.png' in --attempts"},
        {{"--debug-image", "o.png", "a.png", "b.png"}, "option --debug-image takes exactly one image"},
        {{"--first-pass-only=yes", "a.png"}, "option --first-pass-only takes no value"},
    };
    for (const auto& testCase : cases) {
        const auto parsed = parse(testCase.arguments);
        ASSERT_TRUE(std::holds_alternative<TUsageError>(parsed)) << testCase.message;
        EXPECT_EQ(std::get<TUsageError>(parsed).message, testCase.message);
    }
}

TEST(ScanCascadeOptions, JsonNamesTheFallbackAttempt) {
    TFileOutcome outcome;
    outcome.file = "a.png";
    outcome.result = std::make_unique<TReadResult>(
        u"123", std::vector<uint8_t>{}, TResultPoints{TResultPoint(1.0f, 2.0f)}, TBarcodeFormat::CODE_39);
    outcome.ms = 1.5;
    // While outcome.attempt is unset the key is left out entirely, not written as an empty string.
    const std::string firstPass = jsonLine(outcome);
    EXPECT_EQ(firstPass.find("attempt"), std::string::npos) << firstPass;
    outcome.attempt = "grey-rows";
    EXPECT_EQ(jsonLine(outcome),
              R"({"file": "a.png", "found": true, "format": "CODE_39", "text": "123", )"
              R"("points": [[1, 2]], "metadata": {}, "attempt": "grey-rows", "ms": 1.500})");
}

TEST(ScanCascadeOptions, DebugImageDrawsPixelsRowsAndPoints) {
    TScanTrace trace;
    trace.attempt = "downscale-2";
    trace.width = 4;
    trace.height = 3;
    trace.scale = 2.0f;
    // Twelve bytes, row by row for 4 x 3: row 0 alternates black and white, row 1 is white, row 2
    // is black. At scale 2 each value covers 2 x 2 pixels of the 8 x 6 image.
    trace.pixels = {0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0};
    trace.rows = {1};
    const TReadResult result(u"x", {}, TResultPoints{TResultPoint(7.0f, 5.0f)}, TBarcodeFormat::CODE_39);
    const std::vector<uint8_t> rgb = renderDebugImage(trace, 8, 6, &result);
    ASSERT_EQ(rgb.size(), 8u * 6u * 3u);
    const auto pixel = [&](int x, int y) {
        // Three bytes per pixel, rows of 8: pixel (7, 5) starts at (5 * 8 + 7) * 3 = 141.
        const size_t at = static_cast<size_t>((y * 8 + x) * 3);
        return std::vector<int>{rgb[at], rgb[at + 1], rgb[at + 2]};
    };
    EXPECT_EQ(pixel(1, 1), (std::vector<int>{0, 0, 0}));       // trace (0, 0), black, scale 2
    EXPECT_EQ(pixel(2, 0), (std::vector<int>{255, 255, 255})); // trace (1, 0), white
    // Checked on a white pixel, where the tint shows as red and green halved from 255 to 127 while
    // blue stays full.
    EXPECT_EQ(pixel(0, 2), (std::vector<int>{127, 127, 255})); // trace row 1, scanned: blue tint
    EXPECT_EQ(pixel(0, 4), (std::vector<int>{0, 0, 0}));       // trace (0, 2)
    // The point sits in the last column and row, so the right and lower arms of its cross would
    // fall outside the image and must not be written.
    EXPECT_EQ(pixel(7, 5), (std::vector<int>{255, 0, 0}));     // the point
    EXPECT_EQ(pixel(7, 0), (std::vector<int>{255, 0, 0}));     // its cross, 5 px above
    EXPECT_EQ(pixel(2, 5), (std::vector<int>{255, 0, 0}));     // and 5 px left
}

} // namespace
} // namespace pavonis::scan
