// TCode128Reader: the 107 patterns against zint's symbols, code sets, Shift,
// FNC1-FNC4, the check character, quiet zones and result points.
#include "engine/linear/code128_reader.h"
#include "engine/scan/scan_manager.h"
#include "tests/support/row_fixture.h"
#include "tests/support/zint_render.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

using test::rowOfModules;
using test::zintModules;

// Bars of a symbol drawn from the reader's own table: the given code values
// followed by the stop pattern (with its final bar).
std::vector<bool> modulesOfCodes(const std::vector<int32_t>& codes) {
    std::vector<bool> modules;
    for (const int32_t code : codes) {
        const auto& pattern = TCode128Reader::CODE128_PATTERNS()[static_cast<size_t>(code)];
        for (size_t i = 0; i < TCode128Reader::patternLength(code); ++i) {
            modules.insert(modules.end(), static_cast<size_t>(pattern[i]), i % 2 == 0);
        }
    }
    return modules;
}

// Start code and data values followed by the correct check character and the stop code.
std::vector<int32_t> withCheckAndStop(std::vector<int32_t> codes) {
    int32_t sum = codes[0];
    for (size_t i = 1; i < codes.size(); ++i) {
        sum += static_cast<int32_t>(i) * codes[i];
    }
    codes.push_back(sum % 103);
    codes.push_back(TCode128Reader::CODE_STOP);
    return codes;
}

std::unique_ptr<TReadResult> decodeModules(const std::vector<bool>& modules,
                                           const TDecodeHints* hints = nullptr, int32_t moduleWidth = 2,
                                           int32_t quiet = 30) {
    auto row = rowOfModules(modules, moduleWidth, quiet, quiet);
    TCode128Reader reader;
    return reader.decodeRow(7, *row, hints);
}

std::vector<uint8_t> bytes(const std::vector<int32_t>& codes) {
    return std::vector<uint8_t>(codes.begin(), codes.end());
}

// Code set B value of a printable ASCII character.
int32_t valueB(char c) {
    return c - ' ';
}

// Every value 0 ... 102 appears as the check character of a short code set B
// symbol that zint encodes; 103 ... 106 are its start and stop codes. Reading
// each back with the right value checks every entry of the pattern table
// against an independent encoder.
TEST(Code128Reader, ReadsEveryCodeValueAsZintDrawsIt) {
    // Letters and punctuation only, so that zint stays in code set B.
    std::string alphabet;
    for (char c = ' '; c <= '~'; ++c) {
        if (c < '0' || c > '9') {
            alphabet.push_back(c);
        }
    }
    for (int32_t check = 0; check <= 102; ++check) {
        std::string data;
        for (const char c1 : alphabet) {
            if ((104 + valueB(c1)) % 103 == check) {
                data = std::string(1, c1);
                break;
            }
        }
        for (size_t i = 0; data.empty() && i < alphabet.size(); ++i) {
            for (const char c2 : alphabet) {
                if ((104 + valueB(alphabet[i]) + 2 * valueB(c2)) % 103 == check) {
                    data = std::string{alphabet[i], c2};
                    break;
                }
            }
        }
        ASSERT_FALSE(data.empty()) << check;
        std::vector<int32_t> expected{TCode128Reader::CODE_START_B};
        for (const char c : data) {
            expected.push_back(valueB(c));
        }
        expected.push_back(check);
        expected.push_back(TCode128Reader::CODE_STOP);

        const auto result = decodeModules(zintModules(BARCODE_CODE128, data));
        ASSERT_NE(result, nullptr) << "check value " << check << " data '" << data << "'";
        EXPECT_EQ(result->text(), std::u16string(data.begin(), data.end())) << check;
        EXPECT_EQ(result->rawBytes(), bytes(expected)) << check;
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_128);
    }
}

// Every pattern of the table read back on its own, in a symbol drawn from the
// table at three module widths: no two entries are so close that one reads as
// another.
TEST(Code128Reader, EveryTablePatternReadsBackAsItself) {
    for (int32_t code = 0; code <= 102; ++code) {
        // Code set B, then the value under test in code set A (after Code A, 101),
        // so that control and function values are data or harmless functions.
        const auto codes = withCheckAndStop({TCode128Reader::CODE_START_B, valueB('x'), 101, code});
        for (const int32_t moduleWidth : {1, 2, 5}) {
            const auto result = decodeModules(modulesOfCodes(codes), nullptr, moduleWidth);
            ASSERT_NE(result, nullptr) << code << " at " << moduleWidth;
            EXPECT_EQ(result->rawBytes(), bytes(codes)) << code;
        }
    }
}

struct TZintCase {
    const char* name;
    int symbology;
    std::string data;
    bool gs1;
    std::u16string text;
    int32_t codeThatMustOccur; // shows the case exercises what it is named for
};

TEST(Code128Reader, ReadsCodeSetsShiftAndFnc4AsZintEncodesThem) {
    const std::vector<TZintCase> cases{
        {"digits in code set C", BARCODE_CODE128, "123456", false, u"123456", TCode128Reader::CODE_START_C},
        {"odd digit run", BARCODE_CODE128, "1234567", false, u"1234567", TCode128Reader::CODE_CODE_B},
        {"control characters in code set A", BARCODE_CODE128, "\x01\x02\x1F", false, u"\x01\x02\x1F",
         TCode128Reader::CODE_START_A},
        {"shift to A for one character", BARCODE_CODE128,
         "ab\x01"
         "cd",
         false,
         u"ab\x01"
         "cd",
         TCode128Reader::CODE_SHIFT},
        {"change from A to B", BARCODE_CODE128, "\x01\x02\x03xyzw", false, u"\x01\x02\x03xyzw",
         TCode128Reader::CODE_CODE_B},
        {"change from B to A", BARCODE_CODE128, "ab\x01\x02\x03\x04", false, u"ab\x01\x02\x03\x04",
         TCode128Reader::CODE_CODE_A},
        {"FNC4 for one character", BARCODE_CODE128,
         "A\xC4"
         "B",
         false, u"A\u00C4B", TCode128Reader::CODE_CODE_B},
        {"FNC4 latched", BARCODE_CODE128, "\xC4\xD6\xDC\xE9\xE8\xE0", false,
         u"\u00C4\u00D6\u00DC\u00E9\u00E8\u00E0", TCode128Reader::CODE_CODE_B},
        {"latched with a plain character inside", BARCODE_CODE128,
         "\xC4\xD6\xDC"
         "a\xE9\xE8\xE0",
         false,
         u"\u00C4\u00D6\u00DC"
         "a\u00E9\u00E8\u00E0",
         TCode128Reader::CODE_CODE_B},
        {"GS1 with a group separator", BARCODE_GS1_128, "[10]ABC[01]09501101530003", true,
         u"]C110ABC\x1D"
         "0109501101530003",
         TCode128Reader::CODE_FNC_1},
        {"GS1 without the hint", BARCODE_GS1_128, "[10]ABC[01]09501101530003", false,
         u"10ABC0109501101530003", TCode128Reader::CODE_FNC_1},
    };
    for (const auto& c : cases) {
        TDecodeHints hints;
        if (c.gs1) {
            hints.put(TDecodeHintType::ASSUME_GS1);
        }
        const auto modules = zintModules(c.symbology, c.data);
        const auto result = decodeModules(modules, &hints);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->text(), c.text) << c.name;
        const auto& raw = result->rawBytes();
        ASSERT_GE(raw.size(), 3u) << c.name;
        EXPECT_GE(raw.front(), TCode128Reader::CODE_START_A) << c.name;
        EXPECT_EQ(raw.back(), TCode128Reader::CODE_STOP) << c.name;
        // The check character is not a value the case is about.
        EXPECT_NE(std::find(raw.begin() + 0, raw.end() - 2, c.codeThatMustOccur), raw.end() - 2) << c.name;
    }
}

struct TCodesCase {
    const char* name;
    std::vector<int32_t> codes; // start code and data; check and stop are added
    bool gs1;
    std::u16string text;
};

// Sequences zint never writes, drawn from the table (whose every entry the
// tests above check against zint).
TEST(Code128Reader, InterpretsFunctionCodes) {
    const auto A = TCode128Reader::CODE_START_A;
    const auto B = TCode128Reader::CODE_START_B;
    const auto C = TCode128Reader::CODE_START_C;
    const std::vector<TCodesCase> cases{
        {"FNC3 and FNC2 add nothing", {B, valueB('A'), 96, valueB('B'), 97, valueB('C')}, false, u"ABC"},
        {"FNC4 raises a character of set B", {B, 100, 33}, false, u"\u00C1"},
        {"FNC4 FNC4 latches", {B, 100, 100, 33, 34}, false, u"\u00C1\u00C2"},
        {"one FNC4 while latched gives a plain character",
         {B, 100, 100, 33, 100, 34, 35},
         false,
         u"\u00C1B\u00C3"},
        {"FNC4 raises a character of set A", {A, 101, 33}, false, u"\u00C1"},
        {"FNC4 raises a control character of set A", {A, 101, 65}, false, u"\u0081"},
        {"shift from B reads one value in A",
         {B, 33, 98, 65, 33},
         false,
         u"A\x01"
         "A"},
        {"shift from A reads one value in B", {A, 33, 98, 65, 65}, false, u"Aa\x01"},
        {"FNC1 first and later, GS1",
         {C, 102, 1, 23, 102, 10},
         true,
         u"]C10123\x1D"
         "10"},
        {"FNC1 ignored without the hint", {C, 102, 1, 23, 102, 10}, false, u"012310"},
        // The check value is 102 here: under GS1 it must not leave a group separator.
        {"FNC1 as the check character", {C, 102, 49, 1}, true, u"]C14901"},
        {"Code A and Code B from set C",
         {C, 12, 101, 1, 65, 100, 66},
         false,
         u"12!\x01"
         "b"},
    };
    for (const auto& c : cases) {
        TDecodeHints hints;
        if (c.gs1) {
            hints.put(TDecodeHintType::ASSUME_GS1);
        }
        const auto codes = withCheckAndStop(c.codes);
        const auto result = decodeModules(modulesOfCodes(codes), &hints);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->text(), c.text) << c.name;
        EXPECT_EQ(result->rawBytes(), bytes(codes)) << c.name;
    }
}

TEST(Code128Reader, RejectsBrokenSymbols) {
    const auto B = TCode128Reader::CODE_START_B;
    auto wrongCheck = withCheckAndStop({B, 33, 34});
    wrongCheck[3] = (wrongCheck[3] + 1) % 103;
    const std::vector<std::pair<const char*, std::vector<int32_t>>> cases{
        {"wrong check character", wrongCheck},
        {"start code inside the symbol", withCheckAndStop({B, 33, TCode128Reader::CODE_START_A, 34})},
        {"start directly followed by stop", {TCode128Reader::CODE_START_A, TCode128Reader::CODE_STOP}},
    };
    for (const auto& [name, codes] : cases) {
        EXPECT_EQ(decodeModules(modulesOfCodes(codes)), nullptr) << name;
    }
    // No stop code before the row ends.
    auto modules = modulesOfCodes(withCheckAndStop({B, 33, 34}));
    modules.resize(modules.size() - 13);
    EXPECT_EQ(decodeModules(modules), nullptr) << "no stop";
}

// Quiet zones: half the start code's width (5.5 modules) before it, clipped at
// the row's start; half a character after the stop pattern, clipped at the
// row's end.
TEST(Code128Reader, NeedsWhiteBeforeTheStartAndAfterTheStop) {
    const auto symbol = modulesOfCodes(withCheckAndStop({TCode128Reader::CODE_START_B, 33, 34}));
    const int32_t moduleWidth = 2;
    struct TCase {
        int32_t barGapLeft;  // white modules between a stray bar and the start code, 0 = no stray bar
        int32_t quietLeft;   // white modules before the start code (or before the stray bar)
        int32_t barGapRight; // the same after the stop pattern
        int32_t quietRight;
        bool found;
    } cases[] = {
        {0, 0, 0, 20, true},                         // start code at pixel 0
        {0, 20, 0, 0, true},                         // stop pattern ends at the row's last pixel
        {0, 3, 0, 3, true},                          // a little white up to the row's edges
        {6, 10, 0, 20, true},                        // stray bar 6 modules before the start code
        {5, 10, 0, 20, false}, {0, 20, 7, 10, true}, // 6.5 modules needed after the stop pattern's final bar
        {0, 20, 6, 10, false},
    };
    for (const auto& c : cases) {
        std::vector<bool> modules;
        if (c.barGapLeft > 0) {
            modules.push_back(true);
            modules.insert(modules.end(), static_cast<size_t>(c.barGapLeft), false);
        }
        modules.insert(modules.end(), symbol.begin(), symbol.end());
        if (c.barGapRight > 0) {
            modules.insert(modules.end(), static_cast<size_t>(c.barGapRight), false);
            modules.push_back(true);
        }
        auto row = rowOfModules(modules, moduleWidth, c.quietLeft * moduleWidth, c.quietRight * moduleWidth);
        TCode128Reader reader;
        const auto result = reader.decodeRow(0, *row, nullptr);
        EXPECT_EQ(result != nullptr, c.found)
            << c.barGapLeft << " " << c.quietLeft << " " << c.barGapRight << " " << c.quietRight;
        if (result != nullptr) {
            EXPECT_EQ(result->text(), u"AB");
        }
    }
}

TEST(Code128Reader, PointsAreTheMiddlesOfStartCodeAndStopPatternAndAreReported) {
    const auto codes = withCheckAndStop({TCode128Reader::CODE_START_B, 33, 34});
    const int32_t moduleWidth = 3;
    const int32_t quiet = 40;
    auto row = rowOfModules(modulesOfCodes(codes), moduleWidth, quiet, quiet);
    std::vector<std::pair<float, float>> reported;
    TDecodeHints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              std::make_shared<TResultPointEventObject>(
                  [&](const TResultPoint& point) { reported.emplace_back(point.x(), point.y()); }));
    TCode128Reader reader;
    const auto result = reader.decodeRow(12, *row, &hints);
    ASSERT_NE(result, nullptr);
    // Start code: modules 0-10; stop pattern without its final bar: modules 44-54.
    const float left = static_cast<float>(quiet) + 5.5f * moduleWidth;
    const float right = static_cast<float>(quiet) + 44.0f * moduleWidth + 5.5f * moduleWidth;
    ASSERT_EQ(result->resultPoints().size(), 2u);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), left);
    EXPECT_FLOAT_EQ(result->resultPoints()[1].x(), right);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].y(), 12.0f);
    const std::vector<std::pair<float, float>> expected{{left, 12.0f}, {right, 12.0f}};
    EXPECT_EQ(reported, expected);
}

TEST(Code128Reader, ScanManagerReadsRenderedFrames) {
    const std::vector<std::pair<std::string, int32_t>> cases{
        {"Pavonis-128", 2}, {"4976567849557673092", 3}, {"efzjvo69nlw)JB", 1}};
    for (const auto& [data, pixelsPerModule] : cases) {
        test::TZintOptions options;
        options.pixelsPerModule = pixelsPerModule;
        const TBitmap frame = test::padBitmap(test::renderZint(BARCODE_CODE128, data, options), 40);
        TScanManager scanner(TBarcodeFormat::CODE_128);
        const auto result = scanner.Scan(frame);
        ASSERT_NE(result, nullptr) << data;
        EXPECT_EQ(result->text(), std::u16string(data.begin(), data.end()));
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_128);
    }
}

} // namespace
} // namespace pavonis
