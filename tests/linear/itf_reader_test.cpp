// TITFReader: digit patterns against zint's symbols, length rules, quiet
// zones of ten narrow widths, the untouched row and result points.
#include "engine/linear/itf_reader.h"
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

using test::modulesOfWidths;
using test::rowOfModules;
using test::zintModules;

// Widens char by char, which is enough for the plain digits used here; a negative char would be
// sign-extended.
std::u16string u16(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// The quiet zone is in pixels, not modules, so its width in modules shrinks as moduleWidth grows.
// The row number 5 comes back as the y of the result points. A null result means that no symbol
// was found.
std::unique_ptr<TReadResult> decodeModules(const std::vector<bool>& modules,
                                           const TDecodeHints* hints = nullptr, int32_t moduleWidth = 2,
                                           int32_t quiet = 40) {
    auto row = rowOfModules(modules, moduleWidth, quiet, quiet);
    TITFReader reader;
    return reader.decodeRow(5, *row, hints);
}

// Every digit pair 00 ... 99 once: each digit in the bars and in the spaces,
// next to every other digit.
TEST(ITFReader, ReadsEveryDigitPairAsZintEncodesIt) {
    // Four symbols of 25 pairs, 50 digits each; without a hint they pass the length rule because
    // they are longer than 14.
    for (int first = 0; first < 100; first += 25) {
        std::string data;
        for (int pair = first; pair < first + 25; ++pair) {
            // Both digits are written separately to keep the leading zero: pair 7 must become
            // "07", or every later pair would shift by one digit.
            data += std::to_string(pair / 10) + std::to_string(pair % 10);
        }
        // The 40 quiet pixels are 40, 20 and 10 modules at these widths, so the last one has just
        // the ten narrow widths a guard needs.
        for (const int32_t moduleWidth : {1, 2, 4}) {
            const auto result = decodeModules(zintModules(BARCODE_C25INTER, data), nullptr, moduleWidth);
            ASSERT_NE(result, nullptr) << data << " at " << moduleWidth;
            EXPECT_EQ(result->text(), u16(data));
            EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::ITF);
            EXPECT_TRUE(result->rawBytes().empty());
        }
    }
}

// Lengths are even because the symbology stores digits in pairs. A hint replaces the default
// lengths but is no strict filter: with {20}, 18 digits are still read while 14 are not, and with
// {6, 10}, 12 are read while 8 are not.
TEST(ITFReader, AcceptsOnlyAllowedLengths) {
    const std::string digits = "9876543210123456789012";
    struct TCase {
        std::optional<std::vector<int32_t>> allowed;
        size_t length;
        bool found;
    } cases[] = {
        {std::nullopt, 2, false},
        {std::nullopt, 4, false},
        {std::nullopt, 6, true},
        {std::nullopt, 8, true},
        {std::nullopt, 10, true},
        {std::nullopt, 12, true},
        {std::nullopt, 14, true},
        {std::nullopt, 16, true}, // every length above 14
        {std::nullopt, 22, true},
        {std::vector<int32_t>{4}, 4, true},
        {std::vector<int32_t>{4}, 2, false},
        {std::vector<int32_t>{4}, 6, true}, // longer than every allowed length
        {std::vector<int32_t>{20}, 18, true},
        {std::vector<int32_t>{20}, 14, false},
        {std::vector<int32_t>{6, 10}, 8, false},
        {std::vector<int32_t>{6, 10}, 12, true},
        {std::vector<int32_t>{}, 2, true},
    };
    for (const auto& c : cases) {
        TDecodeHints hints;
        // A missing hint and an empty list differ: two digits are refused without the hint but
        // read with an empty list.
        if (c.allowed) {
            hints.put(TDecodeHintType::ALLOWED_LENGTHS, *c.allowed);
        }
        const std::string data = digits.substr(0, c.length);
        const auto result = decodeModules(zintModules(BARCODE_C25INTER, data), &hints);
        EXPECT_EQ(result != nullptr, c.found) << data << " allowed " << ::testing::PrintToString(c.allowed);
        // EXPECT_EQ doesn't stop the test, and null is the expected outcome in some cases, so the
        // text is compared only when there is one.
        if (result != nullptr) {
            EXPECT_EQ(result->text(), u16(data));
        }
    }
}

// Guards with nothing between them hold no digits, whatever lengths are allowed.
TEST(ITFReader, GuardsWithoutDigitsAreNoSymbol) {
    TDecodeHints hints;
    // Length 0 is allowed explicitly, so the length rule can't be what rejects the symbol. The
    // widths are the start guard 1 1 1 1 followed directly by the end guard 3 1 1.
    hints.put(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int32_t>{0});
    EXPECT_EQ(decodeModules(modulesOfWidths({1, 1, 1, 1, 3, 1, 1}), &hints), nullptr);
}

// White of ten narrow widths outside both guards, or white up to the row's
// edge; a stray bar closer than that spoils the guard.
TEST(ITFReader, NeedsTenNarrowWidthsOfWhiteOutsideTheGuards) {
    const auto symbol = zintModules(BARCODE_C25INTER, "394464467511");
    const int32_t moduleWidth = 3;
    // The gaps are in modules of 3 pixels, so ten are 30 pixels and pass while nine are 27 and
    // fail. Four modules are enough when there is no stray bar, because that white reaches the
    // row's edge.
    struct TCase {
        int32_t strayLeft;  // white modules between a stray bar and the start guard, 0 = no bar
        int32_t quietLeft;  // white modules at the row's start
        int32_t strayRight; // the same on the right
        int32_t quietRight;
        bool found;
    } cases[] = {
        {0, 0, 0, 0, true}, // guards at both edges of the row
        {0, 4, 0, 4, true},    {10, 20, 0, 20, true}, {9, 20, 0, 20, false},
        {0, 20, 10, 20, true}, {0, 20, 9, 20, false},
    };
    for (const auto& c : cases) {
        std::vector<bool> modules;
        if (c.strayLeft > 0) {
            modules.insert(modules.end(), 2, true);
            modules.insert(modules.end(), static_cast<size_t>(c.strayLeft), false);
        }
        modules.insert(modules.end(), symbol.begin(), symbol.end());
        // Mirrors the left side: here the white comes first and the stray bar after it, so the gap
        // again touches the guard.
        if (c.strayRight > 0) {
            modules.insert(modules.end(), static_cast<size_t>(c.strayRight), false);
            modules.insert(modules.end(), 2, true);
        }
        auto row = rowOfModules(modules, moduleWidth, c.quietLeft * moduleWidth, c.quietRight * moduleWidth);
        TITFReader reader;
        const auto result = reader.decodeRow(0, *row, nullptr);
        EXPECT_EQ(result != nullptr, c.found)
            << c.strayLeft << " " << c.quietLeft << " " << c.strayRight << " " << c.quietRight;
        if (result != nullptr) {
            EXPECT_EQ(result->text(), u"394464467511");
        }
    }
}

TEST(ITFReader, LeavesTheRowAsItWas) {
    const auto symbol = zintModules(BARCODE_C25INTER, "619123");
    auto broken = symbol;
    // Two modules go: the last narrow bar and the narrow space before it, which leaves the wide
    // bar running into the quiet zone.
    broken.resize(broken.size() - 2); // the end guard's last bar is gone
    for (const auto& modules : {symbol, broken}) {
        // The uneven margins make the row lopsided, so a row left reversed would also differ from
        // the copy.
        auto row = rowOfModules(modules, 2, 31, 17);
        // A copy is needed because decodeRow takes the row by non-const reference and could change
        // it in place. The comparison below covers both a successful read and a failed one.
        const std::vector<int32_t> before = row->Bits();
        TITFReader reader;
        const bool found = reader.decodeRow(0, *row, nullptr) != nullptr;
        // Only the whole symbol has the full size, so this expects a read for the first pass and
        // none for the second.
        EXPECT_EQ(found, modules.size() == symbol.size());
        EXPECT_EQ(row->Bits(), before);
    }
}

TEST(ITFReader, PointsAreTheInnerEdgesOfTheGuardsAndAreReported) {
    const auto modules = zintModules(BARCODE_C25INTER, "329139"); // 4 + 3 * 18 + 5 modules
    ASSERT_EQ(modules.size(), 63u);
    std::vector<std::pair<float, float>> reported;
    TDecodeHints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              std::make_shared<TResultPointEventObject>(
                  [&](const TResultPoint& point) { reported.emplace_back(point.x(), point.y()); }));
    const auto result = decodeModules(modules, &hints, 2, 40);
    ASSERT_NE(result, nullptr);
    // The start guard is 4 modules of 2 pixels, so its inner edge is at 40 + 8 = 48.
    const float left = 40.0f + 4 * 2;
    // Start guard and digits take 4 + 3 * 18 = 58 modules, which puts the end guard's first pixel
    // at 40 + 116 = 156.
    const float right = 40.0f + 58 * 2;
    ASSERT_EQ(result->resultPoints().size(), 2u);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), left);
    EXPECT_FLOAT_EQ(result->resultPoints()[1].x(), right);
    const std::vector<std::pair<float, float>> expected{{left, 5.0f}, {right, 5.0f}};
    // Comparing whole vectors also fixes the order, start guard before end guard, and rules out
    // extra or repeated callbacks.
    EXPECT_EQ(reported, expected);
}

TEST(ITFReader, ScanManagerReadsRenderedFrames) {
    const std::vector<std::pair<std::string, int32_t>> cases{
        {"70803915", 5}, {"965832288296242369972661", 2}, {"26286380217854", 3}, {"619123", 1}};
    for (const auto& [data, pixelsPerModule] : cases) {
        test::TZintOptions options;
        options.pixelsPerModule = pixelsPerModule;
        const TBitmap frame = test::padBitmap(test::renderZint(BARCODE_C25INTER, data, options), 40);
        // No hints are given, so the data must meet the default length rule; the strings have 8,
        // 24, 14 and 6 digits. A new scanner for each frame keeps the cases independent.
        TScanManager scanner(TBarcodeFormat::ITF);
        const auto result = scanner.Scan(frame);
        ASSERT_NE(result, nullptr) << data;
        EXPECT_EQ(result->text(), u16(data));
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::ITF);
    }
}

} // namespace
} // namespace pavonis
