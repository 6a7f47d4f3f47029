// Code 39: decoding of zint-encoded rows, the check character, full ASCII,
// the trailing quiet zone, the sliding start search and the narrow/wide
// classification.
#include "engine/linear/code39_reader.h"
#include "engine/scan/scan_manager.h"
#include "support/row_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

using test::modulesOfWidths;
using test::rowOfModules;
using test::zintModules;

std::unique_ptr<TReadResult> decodeModules(TCode39Reader& reader, const std::vector<bool>& modules,
                                           int32_t pixelsPerModule, int32_t quietLeft, int32_t quietRight) {
    auto row = rowOfModules(modules, pixelsPerModule, quietLeft, quietRight);
    return reader.decodeRow(7, *row, nullptr);
}

// Each module repeated pixelsPerModule times: a pixel-level module list.
std::vector<bool> scaled(const std::vector<bool>& modules, int32_t pixelsPerModule) {
    std::vector<bool> pixels;
    for (const bool module : modules) {
        pixels.insert(pixels.end(), static_cast<size_t>(pixelsPerModule), module);
    }
    return pixels;
}

std::u16string u16(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

TEST(Code39Reader, DecodesEveryCharacterAtSeveralModuleWidths) {
    const std::string_view texts[] = {"0123456789", "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "-. $/+%", "A"};
    TCode39Reader reader;
    for (const int32_t pixelsPerModule : {1, 2, 3, 5}) {
        for (const std::string_view text : texts) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(pixelsPerModule) + " px per module");
            const auto modules = zintModules(BARCODE_CODE39, text);
            const auto result = decodeModules(reader, modules, pixelsPerModule, 20, 20);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->text(), u16(text));
            EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_39);
            EXPECT_TRUE(result->rawBytes().empty());
            // Points: the middles of the start and the stop character (12
            // modules each, zint draws wide elements two modules wide).
            ASSERT_EQ(result->resultPoints().size(), 2u);
            const float characterWidth = 12.0f * static_cast<float>(pixelsPerModule);
            const float symbolEnd =
                20.0f + static_cast<float>(modules.size()) * static_cast<float>(pixelsPerModule);
            EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), 20.0f + characterWidth / 2.0f);
            EXPECT_FLOAT_EQ(result->resultPoints()[1].x(), symbolEnd - characterWidth / 2.0f);
            EXPECT_FLOAT_EQ(result->resultPoints()[1].y(), 7.0f);
        }
    }
}

TEST(Code39Reader, CheckCharacter) {
    struct TCase {
        std::string_view symbol; // characters between start and stop
        bool usingCheckDigit;
        const char* expected; // nullptr: no result
    };
    const TCase cases[] = {
        {"ABCX", true, "ABC"},   // (10 + 11 + 12) mod 43 = 33: X
        {"ABCY", true, nullptr}, // wrong check character
        {"ABCX", false, "ABCX"}, // without the option the check character is data
        {"0", true, nullptr},    // the check character alone leaves nothing
        {"A%", true, nullptr},   // 10 mod 43 = 10 is A, not %
        {"%%+", true, "%%"},     // 42 + 42 = 84, 84 mod 43 = 41: '+'
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.symbol) + (testCase.usingCheckDigit ? " with check" : ""));
        TCode39Reader reader(testCase.usingCheckDigit, false);
        const auto result = decodeModules(reader, zintModules(BARCODE_CODE39, testCase.symbol), 2, 20, 20);
        if (testCase.expected == nullptr) {
            EXPECT_EQ(result, nullptr);
        } else {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->text(), u16(testCase.expected));
        }
    }
}

TEST(Code39Reader, CheckCharacterAgreesWithTheEncoder) {
    // zint appends the modulo-43 character itself with option_2 = 1.
    TCode39Reader reader(true, false);
    for (const std::string_view text : {"ABC", "CODE 39", "$/+%.-", "9999999999"}) {
        SCOPED_TRACE(text);
        const auto result = decodeModules(reader, zintModules(BARCODE_CODE39, text, 1), 2, 20, 20);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->text(), u16(text));
    }
}

TEST(Code39Reader, FullAsciiExpansion) {
    struct TCase {
        std::string_view symbol;
        bool extended;
        std::u16string expected; // empty: no result
    };
    const TCase cases[] = {
        {"+H+I", true, u"hi"},
        {"%U", true, std::u16string(1, u'\0')},
        {"%V%W/Z", true, u"@`:"},
        {"$A$Z%A%E", true, u"\x01\x1A\x1B\x1F"},
        {"%F%J%K%O%P%T", true, u";?[_{\x7F"},
        {"/A/O", true, u"!/"},
        {"AB$", true, u""}, // a shift character cannot end the text
        {"+1", true, u""},  // no lower-case letter for a digit
        {"%X", true, u""},  // not a defined pair
        {"/P", true, u""},
        {"+H+I", false, u"+H+I"},
        {"%U", false, u"%U"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.symbol) + (testCase.extended ? " extended" : ""));
        TCode39Reader reader(false, testCase.extended);
        const auto result = decodeModules(reader, zintModules(BARCODE_CODE39, testCase.symbol), 2, 20, 20);
        if (testCase.expected.empty()) {
            EXPECT_EQ(result, nullptr);
        } else {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->text(), testCase.expected);
        }
    }
}

TEST(Code39Reader, FullAsciiReadsWhatTheEncoderWrote) {
    // Every printable ASCII character, encoded by zint's extended Code 39.
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) {
        printable.push_back(c);
    }
    TCode39Reader reader(false, true);
    for (size_t start = 0; start < printable.size(); start += 24) {
        const std::string text = printable.substr(start, 24);
        SCOPED_TRACE(text);
        const auto result = decodeModules(reader, zintModules(BARCODE_EXCODE39, text), 2, 20, 20);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->text(), u16(text));
    }
}

TEST(Code39Reader, TrailingQuietZone) {
    // The stop character is 12 modules of 2 px = 24 px wide: at least 12 px of
    // white must follow it (here bounded by a bar), unless the row ends there.
    struct TCase {
        int32_t whiteAfter;
        bool barAfter;
        bool found;
    };
    const TCase cases[] = {
        {0, false, true}, // flush with the right edge
        {5, false, true}, // white up to the edge
        {1, true, false}, {11, true, false}, {12, true, true}, {40, true, true},
    };
    const auto pixels = scaled(zintModules(BARCODE_CODE39, "Q7"), 2);
    TCode39Reader reader;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.whiteAfter) + (testCase.barAfter ? " then a bar" : ""));
        auto withTail = pixels;
        withTail.insert(withTail.end(), static_cast<size_t>(testCase.whiteAfter), false);
        if (testCase.barAfter) {
            withTail.insert(withTail.end(), 3, true);
        }
        const auto row = rowOfModules(withTail, 1, 20, 0);
        EXPECT_EQ(reader.decodeRow(0, *row, nullptr) != nullptr, testCase.found);
    }
}

TEST(Code39Reader, StartSearchSlidesPastEarlierBars) {
    // Bars and spaces right before the start character, with no quiet zone:
    // the nine-element window slides one bar-space pair at a time onto it.
    const std::vector<std::vector<int32_t>> prefixes = {
        {1, 1},
        {3, 1, 1, 2},
        {2, 2, 2, 2, 6, 2, 2, 2},             // a long run of alike elements
        {1, 2, 1, 1, 2, 1, 3, 1, 3, 1, 2, 3}, // windows that classify, but not as the start
        {2, 1, 1, 1, 1, 2, 1, 1, 2, 1},       // a whole 'A' and its gap
    };
    const auto symbol = scaled(zintModules(BARCODE_CODE39, "SLIDE"), 2);
    TCode39Reader reader;
    for (const auto& prefix : prefixes) {
        auto pixels = scaled(modulesOfWidths(prefix), 2);
        const auto startOfSymbol = static_cast<float>(10 + pixels.size());
        pixels.insert(pixels.end(), symbol.begin(), symbol.end());
        const auto row = rowOfModules(pixels, 1, 10, 30);
        const auto result = reader.decodeRow(3, *row, nullptr);
        ASSERT_NE(result, nullptr) << prefix.size() << " prefix elements";
        EXPECT_EQ(result->text(), u"SLIDE");
        EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), startOfSymbol + 12.0f);
    }
}

TEST(Code39Reader, RowsWithoutASymbol) {
    TCode39Reader reader;
    const auto startStop = scaled(zintModules(BARCODE_CODE39, "A"), 2);
    // Start then stop with nothing between: the two '*' of a symbol "A" with
    // its middle character cut out (characters are 13 modules with the gap).
    std::vector<bool> empty(startStop.begin(), startStop.begin() + 26);
    empty.insert(empty.end(), startStop.end() - 24, startStop.end());

    auto lastPixelOnly = TBitArrayHelpers::CreateBitArray(50);
    lastPixelOnly->setBit(49, true);
    auto truncated = std::vector<bool>(startStop.begin(), startStop.end() - 6); // row ends inside the stop

    struct TCase {
        const char* name;
        std::shared_ptr<TBitArray> row;
    };
    const TCase cases[] = {
        {"all white", TBitArrayHelpers::CreateBitArray(80)},
        {"first black pixel is the last", lastPixelOnly},
        {"start directly followed by stop", rowOfModules(empty, 1, 20, 20)},
        {"row ends inside the stop character", rowOfModules(truncated, 1, 20, 0)},
        {"bars but no start character",
         rowOfModules(scaled(modulesOfWidths({1, 1, 3, 1, 1, 1, 3, 1, 1, 3, 2}), 2), 1, 20, 20)},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(reader.decodeRow(0, *testCase.row, nullptr), nullptr) << testCase.name;
    }
}

TEST(Code39Reader, NarrowWideClassification) {
    struct TCase {
        std::vector<int32_t> counters;
        int32_t expected;
    };
    const TCase cases[] = {
        {{1, 2, 1, 1, 2, 1, 2, 1, 1}, TCode39Reader::STAR_ENCODING},    // n w n n w n w n n
        {{4, 11, 5, 4, 10, 5, 11, 4, 4}, TCode39Reader::STAR_ENCODING}, // uneven but two clean classes
        {{3, 1, 1, 3, 1, 1, 1, 1, 3}, 0x121},                           // '1'
        {{1, 2, 1, 2, 1, 2, 1, 2, 1}, -1},                              // four equally wide
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, -1},                              // none wide
        {{1, 1, 1, 1, 1, 1, 2, 2, 6}, -1},                           // one wide element 1.5 x their average
        {{1, 2, 1, 1, 2, 1, 3, 1, 1}, TCode39Reader::STAR_ENCODING}, // 3 * 2 = 6 < 2 + 2 + 3
        {{1, 2, 1, 1, 2, 1, 4, 1, 1}, -1},                           // 4 * 2 = 8 >= 2 + 2 + 4
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(TCode39Reader::narrowWideBits(testCase.counters), testCase.expected)
            << ::testing::PrintToString(testCase.counters);
    }
}

TEST(Code39Reader, ScanManagerReadsAFrameUprightUpsideDownAndTurned) {
    const auto modules = zintModules(BARCODE_CODE39, "PAVONIS-39");
    const TBitmap upright = test::frameOfModules(modules, 3, 40, 120);
    const int32_t width = upright.Width();

    TScanManager scanner(TBarcodeFormat::CODABAR);
    const auto result = scanner.Scan(upright);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"PAVONIS-39");
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_39);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), 40.0f + 18.0f);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].y(), 60.0f);

    // Upside down: read on the mirrored row, points mapped back, no orientation.
    const auto upsideDown = scanner.Scan(test::turnClockwise(upright, 2));
    ASSERT_NE(upsideDown, nullptr);
    EXPECT_EQ(upsideDown->text(), u"PAVONIS-39");
    EXPECT_FLOAT_EQ(upsideDown->resultPoints()[0].x(), static_cast<float>(width) - 1.0f - 58.0f);
    EXPECT_EQ(upsideDown->ResultMetaData(), nullptr);

    // A quarter turn needs TRY_HARDER, which scans the image turned back.
    const TBitmap turned = test::turnClockwise(upright, 1);
    EXPECT_EQ(scanner.Scan(turned), nullptr);
    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::TRY_HARDER);
    TScanManager harder(TBarcodeFormat::CODE_39, std::move(hints));
    const auto found = harder.Scan(turned);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), u"PAVONIS-39");
    ASSERT_NE(found->ResultMetaData(), nullptr);
    const auto* orientation = found->ResultMetaData()->getIf<int32_t>(TResultMetadataType::ORIENTATION);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(*orientation, 270);
}

} // namespace
} // namespace pavonis
