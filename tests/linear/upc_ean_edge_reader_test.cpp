// The like-edge EAN/UPC reader: symbols whose bars are printed wider (ink
// spread) or narrower than drawn, which the width readers miss, read right;
// rows that hold no symbol, or a symbol with a wrong digit, read nothing.
#include "engine/linear/ean13_reader.h"
#include "engine/linear/upc_ean_edge_reader.h"
#include "support/row_fixture.h"

#include <gtest/gtest.h>
#include <random>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

constexpr TUPCEANEdgeReader::TFormats ALL{.ean13 = true, .upcA = true, .ean8 = true, .upcE = true};

// A bit row of the modules at `module` pixels each, every bar grown by
// `grow` pixels on both sides (shrunk when negative), with `quiet` white
// pixels around.
std::shared_ptr<TBitArray> spreadRow(const std::vector<bool>& modules, int32_t module, int32_t grow,
                                     int32_t quiet) {
    const auto width = static_cast<int32_t>(modules.size()) * module + 2 * quiet;
    auto row = TBitArrayHelpers::CreateBitArray(width);
    for (size_t m = 0; m < modules.size();) {
        if (!modules[m]) {
            ++m;
            continue;
        }
        const size_t start = m;
        while (m < modules.size() && modules[m]) {
            ++m;
        }
        const int32_t from = quiet + static_cast<int32_t>(start) * module - grow;
        const int32_t to = quiet + static_cast<int32_t>(m) * module + grow;
        row->setRange(from, to);
    }
    return row;
}

TEST(UPCEANEdgeReader, ReadsBarsPrintedWiderOrNarrowerThanDrawn) {
    struct TCase {
        int symbology;
        const char* data;
        int32_t module;
        int32_t grow;
        F format;
        const char16_t* text;
    };
    // Grown by 1 px a side at 4 px a module: bars 1.5 modules where one is
    // drawn, spaces 0.5 (three times narrower than the bars).
    const TCase cases[] = {
        {BARCODE_EANX, "400638133393", 4, 1, F::EAN_13, u"4006381333931"},
        {BARCODE_EANX, "978020137962", 8, 2, F::EAN_13, u"9780201379624"},
        {BARCODE_UPCA, "03600029145", 4, 1, F::UPC_A, u"036000291452"},
        {BARCODE_EANX, "5901234", 4, 1, F::EAN_8, u"59012344"},
        {BARCODE_UPCE, "0123456", 4, 1, F::UPC_E, u"01234565"},
        {BARCODE_EANX, "400638133393", 6, -1, F::EAN_13, u"4006381333931"}, // bars thinner than drawn
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.data);
        const auto row = spreadRow(test::zintModules(c.symbology, c.data), c.module, c.grow, 15 * c.module);
        TEAN13Reader widths;
        TUPCEANEdgeReader edges(ALL);
        const auto result = edges.decodeRow(7, *row, nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->BarcodeFormat(), c.format);
        EXPECT_EQ(result->text(), c.text);
        ASSERT_EQ(result->resultPoints().size(), 2u);
        EXPECT_EQ(result->resultPoints()[0].y(), 7.0f);
        EXPECT_LT(result->resultPoints()[0].x(), result->resultPoints()[1].x());
        if (c.format == F::EAN_13 && c.grow > 0) {
            EXPECT_EQ(widths.decodeRow(7, *row, nullptr), nullptr) << "the width reader reads it already";
        }
    }
}

TEST(UPCEANEdgeReader, ReadsOnlyTheFormatsAsked) {
    const auto row = spreadRow(test::zintModules(BARCODE_UPCA, "03600029145"), 4, 1, 60);
    // A 13-digit symbol starting with 0 is EAN-13 when UPC-A is not read.
    TUPCEANEdgeReader ean13({.ean13 = true});
    const auto result = ean13.decodeRow(0, *row, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->BarcodeFormat(), F::EAN_13);
    EXPECT_EQ(result->text(), u"0036000291452");
    TUPCEANEdgeReader ean8({.ean8 = true, .upcE = true});
    EXPECT_EQ(ean8.decodeRow(0, *row, nullptr), nullptr);
}

TEST(UPCEANEdgeReader, RefusesWrongDigitsMissingQuietZonesAndRandomRows) {
    // One right-hand digit's middle element moved by a module: the check
    // digit fails (or the digit no longer reads).
    std::vector<bool> modules = test::zintModules(BARCODE_EANX, "400638133393");
    std::vector<bool> changed = modules;
    changed[60] = !changed[60];
    changed[61] = !changed[61];
    TUPCEANEdgeReader reader(ALL);
    EXPECT_NE(reader.decodeRow(0, *spreadRow(modules, 4, 1, 60), nullptr), nullptr);
    EXPECT_EQ(reader.decodeRow(0, *spreadRow(changed, 4, 1, 60), nullptr), nullptr);
    // No quiet zone on the left (a bar a module before the start guard).
    std::vector<bool> crowded(2, false);
    crowded[0] = true;
    crowded.insert(crowded.end(), modules.begin(), modules.end());
    EXPECT_EQ(reader.decodeRow(0, *spreadRow(crowded, 4, 1, 60), nullptr), nullptr);

    // Random bars and spaces of 1-4 units at 4 px a unit (the widths every
    // EAN/UPC element has): nothing.
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> element(1, 4);
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<int32_t> widths;
        for (int e = 0; e < 81; ++e) {
            widths.push_back(element(random));
        }
        widths[0] = 1; // a start guard after the quiet zone
        widths[1] = 1;
        widths[2] = 1;
        const auto row = spreadRow(test::modulesOfWidths(widths), 4, 0, 60);
        ASSERT_EQ(reader.decodeRow(0, *row, nullptr), nullptr) << "trial " << trial;
    }
}

} // namespace
} // namespace pavonis
