// TCode93Reader: the character table against zint's symbols, module rounding,
// the C and K check characters, full-ASCII expansion, the termination bar and
// result points.
#include "engine/linear/code93_reader.h"
#include "engine/scan/scan_manager.h"
#include "tests/support/row_fixture.h"
#include "tests/support/zint_render.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

using test::rowOfModules;
using test::zintModules;

std::u16string u16(std::string_view text) {
    std::u16string result;
    for (const char c : text) {
        result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return result;
}

std::unique_ptr<TReadResult> decodeModules(const std::vector<bool>& modules, int32_t moduleWidth = 2,
                                           int32_t quietLeft = 30, int32_t quietRight = 30,
                                           const TDecodeHints* hints = nullptr) {
    auto row = rowOfModules(modules, moduleWidth, quietLeft, quietRight);
    TCode93Reader reader;
    return reader.decodeRow(3, *row, hints);
}

// Modules of a symbol drawn from the reader's own table: '*', the characters,
// '*' and the termination bar.
std::vector<bool> modulesOfCharacters(std::string_view characters) {
    std::vector<bool> modules;
    const auto append = [&](char c) {
        const auto value = TCode93Reader::CODE93_ENCODINGS[TCode93Reader::CODE93_ALPHABET.find(c)];
        for (int bit = 8; bit >= 0; --bit) {
            modules.push_back(((value >> bit) & 1) != 0);
        }
    };
    append('*');
    for (const char c : characters) {
        append(c);
    }
    append('*');
    modules.push_back(true);
    return modules;
}

// Every ASCII character, as zint encodes it on its own (natively or as a shift
// pair), reads back: this checks every table entry, the expansion of all
// shift pairs, and check characters of many values against an independent
// encoder.
TEST(Code93Reader, ReadsEveryAsciiCharacterAsZintEncodesIt) {
    for (int c = 0; c < 128; ++c) {
        const std::string data(1, static_cast<char>(c));
        const auto result = decodeModules(zintModules(BARCODE_CODE93, data));
        ASSERT_NE(result, nullptr) << "character " << c;
        EXPECT_EQ(result->text(), u16(data)) << "character " << c;
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_93);
        EXPECT_TRUE(result->rawBytes().empty());
    }
}

// Long symbols make the check weights wrap (C after 20 characters, K after 15).
TEST(Code93Reader, ReadsLongSymbolsWhoseCheckWeightsWrap) {
    for (const std::string data :
         {"THE QUICK BROWN FOX JUMPS OVER 13 LAZY DOGS", "Pavonis: 93 reader/test #1 (ok)",
          "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"}) {
        for (const int32_t moduleWidth : {1, 3}) {
            const auto result = decodeModules(zintModules(BARCODE_CODE93, data), moduleWidth);
            ASSERT_NE(result, nullptr) << data;
            EXPECT_EQ(result->text(), u16(data));
        }
    }
}

TEST(Code93Reader, RoundsWidthsToWholeModules) {
    struct TCase {
        std::vector<int32_t> counters;
        int32_t pattern;
    } cases[] = {
        {{1, 1, 1, 1, 4, 1}, 0x15E},       // '*'
        {{2, 2, 2, 2, 8, 2}, 0x15E},       // the same at twice the size
        {{9, 11, 10, 10, 38, 12}, 0x15E},  // uneven widths still round to 1 1 1 1 4 1
        {{10, 30, 10, 10, 10, 20}, 0x114}, // '0' = 1 3 1 1 1 2
        {{10, 10, 10, 10, 45, 5}, -1},     // 4.5 modules round up to 5
        {{10, 10, 10, 10, 40, 4}, -1},     // under half a module rounds to 0
        {{1, 1, 1, 1, 1, 1}, 0xCCC},       // 1.5 modules each round to 2: twelve in all, in no entry
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TCode93Reader::modulePattern(c.counters), c.pattern)
            << ::testing::PrintToString(c.counters);
    }
}

TEST(Code93Reader, VerifiesBothCheckCharacters) {
    // C: 1*'T' + 2*'S' + 3*'E' + 4*'T' = 243, 243 mod 47 = 8; K covers C: 351 mod 47 = 22 = 'M'.
    EXPECT_TRUE(TCode93Reader::checkCharactersValid("TEST8M"));
    for (const char* text : {"TEST9M", "TEST8N", "TEST", "TEXT8M", "M", ""}) {
        EXPECT_FALSE(TCode93Reader::checkCharactersValid(text)) << text;
    }
    const auto result = decodeModules(modulesOfCharacters("TEST8M"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"TEST");
    EXPECT_EQ(decodeModules(modulesOfCharacters("TEST9M")), nullptr);
}

TEST(Code93Reader, ExpandsShiftPairs) {
    const std::vector<std::pair<std::string, std::optional<std::u16string>>> cases{
        {"dH", u"h"},
        {"aA", u"\x01"},
        {"aZ", u"\x1A"},
        {"bA", u"\x1B"},
        {"bF", u";"},
        {"bK", u"["},
        {"bP", u"{"},
        {"bT", u"\x7F"},
        {"bU", std::u16string(1, u'\0')},
        {"bV", u"@"},
        {"bW", u"`"},
        {"cA", u"!"},
        {"cO", u"/"},
        {"cZ", u":"},
        {"A$B/C+D%", u"A$B/C+D%"}, // the printed characters are no shifts
        {"b", std::nullopt},       // a shift ends the text
        {"ABd", std::nullopt},
        {"d1", std::nullopt},
        {"bX", std::nullopt},
        {"cP", std::nullopt},
        {"aa", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TCode93Reader::expandFullAscii(text), expected) << text;
    }
}

TEST(Code93Reader, NeedsTheTerminationBarAndDataCharacters) {
    auto zint = zintModules(BARCODE_CODE93, "IJG2");
    ASSERT_TRUE(zint.back());
    // The termination bar at the row's last pixel is enough.
    EXPECT_NE(decodeModules(zint, 2, 30, 0), nullptr);
    // A stop character that ends at the row's end leaves no room for it.
    auto noBar = zint;
    noBar.pop_back();
    EXPECT_EQ(decodeModules(noBar, 2, 30, 0), nullptr);
    // With white after the stop character but no bar, none either.
    EXPECT_EQ(decodeModules(noBar, 2, 30, 30), nullptr);
    // Start, C, K, stop: the check characters of nothing are '0' and '0'.
    EXPECT_EQ(decodeModules(modulesOfCharacters("00")), nullptr);
    EXPECT_EQ(decodeModules(modulesOfCharacters("0")), nullptr);
}

TEST(Code93Reader, PointsAreTheMiddlesOfStartAndStopAndAreReported) {
    const auto modules = modulesOfCharacters("TEST8M"); // 8 characters and the termination bar
    std::vector<std::pair<float, float>> reported;
    TDecodeHints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              std::make_shared<TResultPointEventObject>(
                  [&](const TResultPoint& point) { reported.emplace_back(point.x(), point.y()); }));
    // A stray bar before the start character: the window slides past it.
    std::vector<bool> withStray{true, false, true, false, false};
    withStray.insert(withStray.end(), modules.begin(), modules.end());
    const auto result = decodeModules(withStray, 3, 21, 30, &hints);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"TEST");
    // Start character: modules 5-13 of the row's symbol, 27 px each side of
    // its middle; stop character: modules 68-76. Middles in whole pixels.
    const float left = static_cast<float>((21 + 15 + 21 + 15 + 27) / 2);
    const float right = static_cast<float>(21 + 5 * 3 + 63 * 3 + 27 / 2);
    ASSERT_EQ(result->resultPoints().size(), 2u);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), left);
    EXPECT_FLOAT_EQ(result->resultPoints()[1].x(), right);
    const std::vector<std::pair<float, float>> expected{{left, 3.0f}, {right, 3.0f}};
    EXPECT_EQ(reported, expected);
}

TEST(Code93Reader, ScanManagerReadsRenderedFrames) {
    const std::vector<std::pair<std::string, int32_t>> cases{
        {"Z8NLL71D6IV", 4}, {"summer(25);", 2}, {"hello world", 1}, {"EV/849820", 3}};
    for (const auto& [data, pixelsPerModule] : cases) {
        test::TZintOptions options;
        options.pixelsPerModule = pixelsPerModule;
        const TBitmap frame = test::padBitmap(test::renderZint(BARCODE_CODE93, data, options), 40);
        TScanManager scanner(TBarcodeFormat::CODE_93);
        const auto result = scanner.Scan(frame);
        ASSERT_NE(result, nullptr) << data;
        EXPECT_EQ(result->text(), u16(data));
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_93);
    }
}

} // namespace
} // namespace pavonis
