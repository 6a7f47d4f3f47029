// Decode checks on the shared webcam corpus: every image of the categories
// `clean` and `frame` whose format has a reader decodes to its manifest text,
// and no image without a symbol gives a result. The scan manager is created
// the way the application creates it. Skipped when the corpus is absent.
#include "engine/scan/scan_manager.h"
#include "tests/corpus/corpus_manifest.h"
#include "tools/scan/image_loader.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace pavonis {
namespace {

// Formats whose clean and frame images must all decode (one line each).
const std::set<std::string_view> formatsThatMustDecode = {
    "CODE_39", "EAN_13", "EAN_8", "UPC_A", "UPC_E", "CODE_93", "CODE_128", "ITF", "QR_CODE", "DATA_MATRIX",
};

// Images of those formats that the readers' algorithms cannot read, with what
// was found when looking at them. They are still scanned and counted, but not required.
const std::map<std::string_view, std::string_view> unreadable = {
    {"frame/frame_0051.jpg", "Code 93 at 2.02 px/module: edges shifted by one pixel (half a module) leave a "
                             "character on every visited row (190-250) that rounds to no table entry"},
    {"frame/frame_0061.jpg",
     "Code 93 at 1.80 px/module: rows 160-195 each misread a character; on rows "
     "200-235 the stop's four-module bar is 8 of 16 px, 4.5 modules, which rounds to 5"},
    {"frame/frame_0068.jpg",
     "QR at 2.2 px/module: the bottom-left finder's light ring binarizes one pixel thin in "
     "the column of the vertical cross check, so the ratio test rejects it"},
    {"frame/frame_0089.jpg", "Data Matrix: a dark clutter block just beyond the quiet zone joins the white "
                             "rectangle grown around the symbol, so its corners are not found"},
};

const std::string corpusDirectory = PAVONIS_CORPUS_DIR;

// The result is the entry's symbol. A UPC-A symbol is also an EAN-13 symbol
// with a leading 0, and the EAN-13 reader (once moved to the front) reads it so.
bool isEntrySymbol(const corpus::TManifestEntry& entry, const TReadResult& result) {
    const std::u16string text = fromUtf8(entry.field("text"));
    const std::string_view format = barcodeFormatName(result.BarcodeFormat());
    if (entry.field("format") == "UPC_A" && format == "EAN_13") {
        return result.text() == u"0" + text;
    }
    return result.text() == text && format == entry.field("format");
}

class Corpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(corpusDirectory + "/manifest.jsonl")) {
            GTEST_SKIP() << "no corpus at " << corpusDirectory;
        }
        FEntries = corpus::readManifest(corpusDirectory + "/manifest.jsonl");
        ASSERT_FALSE(FEntries.empty()) << "unreadable manifest in " << corpusDirectory;
    }

    // The frame of an entry; a failure (and nothing) when it cannot be loaded.
    std::optional<TBitmap> load(const corpus::TManifestEntry& entry) {
        auto loaded = scan::loadImage(corpusDirectory + "/" + entry.field("file"));
        if (auto* error = std::get_if<scan::TLoadError>(&loaded)) {
            ADD_FAILURE() << entry.field("file") << ": " << error->reason;
            return std::nullopt;
        }
        return std::move(std::get<TBitmap>(loaded));
    }

    std::vector<corpus::TManifestEntry> FEntries;
};

TEST_F(Corpus, CleanAndFrameImagesDecodeToTheirText) {
    TScanManager scanner(TBarcodeFormat::CODABAR);
    int32_t checked = 0;
    int32_t decoded = 0;
    for (const auto& entry : FEntries) {
        const std::string category = entry.field("category");
        if ((category != "clean" && category != "frame") ||
            !formatsThatMustDecode.contains(entry.field("format"))) {
            continue;
        }
        const auto frame = load(entry);
        if (!frame) {
            continue;
        }
        ++checked;
        const auto result = scanner.Scan(*frame);
        if (!result && unreadable.contains(entry.field("file"))) {
            std::cout << entry.field("file") << ": not read, as known: " << unreadable.at(entry.field("file"))
                      << "\n";
            continue;
        }
        if (!result) {
            ADD_FAILURE() << entry.field("file") << " (" << entry.field("format") << "): nothing found";
            continue;
        }
        const bool right = isEntrySymbol(entry, *result);
        EXPECT_TRUE(right) << entry.field("file") << ": expected " << entry.field("format") << " \""
                           << entry.field("text") << "\", got " << barcodeFormatName(result->BarcodeFormat());
        decoded += right ? 1 : 0;
    }
    std::cout << "clean and frame: " << decoded << " of " << checked << " decoded\n";
    EXPECT_GT(checked, 0);
}

// The add-on digits travel as UPC_EAN_EXTENSION metadata of the main symbol.
TEST_F(Corpus, AddOnImagesReportTheirAddOn) {
    // The row scan returns the first row on which the main symbol reads; on
    // these images that row does not give the add-on.
    const std::map<std::string, std::string, std::less<>> mainSymbolOnly = {
        {"addon/addon_0454.jpg",
         "the first rows scanned cross the main symbol above the shorter add-on bars"},
        {"addon/addon_0459.jpg", "on the middle row a blurred add-on digit ties with a wrong pattern"},
    };
    TScanManager scanner(TBarcodeFormat::CODABAR);
    int32_t checked = 0;
    for (const auto& entry : FEntries) {
        if (entry.field("category") != "addon") {
            continue;
        }
        const auto frame = load(entry);
        if (!frame) {
            continue;
        }
        ++checked;
        const auto result = scanner.Scan(*frame);
        if (!result) {
            ADD_FAILURE() << entry.field("file") << ": nothing found";
            continue;
        }
        EXPECT_TRUE(isEntrySymbol(entry, *result)) << entry.field("file");
        if (mainSymbolOnly.contains(entry.field("file"))) {
            continue;
        }
        const TResultMetaData* metadata = result->ResultMetaData();
        const auto* addOn = metadata != nullptr
                                ? metadata->getIf<std::u16string>(TResultMetadataType::UPC_EAN_EXTENSION)
                                : nullptr;
        ASSERT_NE(addOn, nullptr) << entry.field("file") << ": no add-on";
        EXPECT_EQ(*addOn, fromUtf8(entry.field("addon"))) << entry.field("file");
    }
    EXPECT_GT(checked, 0);
}

TEST_F(Corpus, ImagesWithoutASymbolGiveNoResult) {
    TScanManager scanner(TBarcodeFormat::CODABAR);
    int32_t checked = 0;
    for (const auto& entry : FEntries) {
        if (entry.field("format") != "NONE") {
            continue;
        }
        const auto frame = load(entry);
        if (!frame) {
            continue;
        }
        ++checked;
        const auto result = scanner.Scan(*frame);
        EXPECT_EQ(result, nullptr) << entry.field("file") << ": false "
                                   << (result ? barcodeFormatName(result->BarcodeFormat()) : "");
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace pavonis

namespace pavonis {
namespace {

// Frames that gave a wrong text before weakly checked reads needed a second
// scan line: they give their own symbol or nothing, with the first pass
// alone, with the whole cascade, and with every extra search switched on.
TEST_F(Corpus, FormerMisreadsGiveTheirSymbolOrNothing) {
    const std::set<std::string, std::less<>> formerMisreads = {
        "jpeg/jpeg_0330.jpg",       "offcenter/offcenter_0097.jpg", "perspective/perspective_0167.jpg",
        "rotated/rotated_0147.jpg", "rotated/rotated_0157.jpg",
    };
    for (const bool firstPassOnly : {true, false}) {
        for (const bool everything : {false, true}) {
            auto hints = std::make_unique<TDecodeHints>();
            if (everything) {
                hints->put(TDecodeHintType::TRY_HARDER);
                hints->put(TDecodeHintType::ENABLE_INVERSION);
            }
            TScanManager scanner(TBarcodeFormat::CODABAR, std::move(hints));
            scanner.setFirstPassOnly(firstPassOnly);
            int32_t checked = 0;
            for (const auto& entry : FEntries) {
                if (!formerMisreads.contains(entry.field("file"))) {
                    continue;
                }
                const auto frame = load(entry);
                if (!frame) {
                    continue;
                }
                ++checked;
                if (const auto result = scanner.Scan(*frame)) {
                    EXPECT_TRUE(isEntrySymbol(entry, *result))
                        << entry.field("file") << (firstPassOnly ? " first pass" : " cascade")
                        << (everything ? ", try harder, invert" : "") << ": wrong "
                        << barcodeFormatName(result->BarcodeFormat()) << " " << toUtf8(result->text());
                }
            }
            EXPECT_EQ(checked, static_cast<int32_t>(formerMisreads.size()));
        }
    }
}

// No image of the corpus gives a wrong text or a result where there is no
// symbol, with the window's settings (the whole cascade).
TEST_F(Corpus, NoWrongTextAndNothingWhereNothingIs) {
    TScanManager scanner(TBarcodeFormat::CODABAR);
    for (const auto& entry : FEntries) {
        const auto frame = load(entry);
        if (!frame) {
            continue;
        }
        const auto result = scanner.Scan(*frame);
        if (!result) {
            continue;
        }
        if (entry.field("format") == "NONE") {
            ADD_FAILURE() << entry.field("file") << ": found " << toUtf8(result->text())
                          << " where nothing is";
            continue;
        }
        // Two-symbol frames may give their other symbol (its text is not kept
        // in the parsed manifest); bench/corpus_rates.py checks those.
        if (entry.field("category") == "multi") {
            continue;
        }
        EXPECT_TRUE(isEntrySymbol(entry, *result))
            << entry.field("file") << ": wrong " << barcodeFormatName(result->BarcodeFormat()) << " "
            << toUtf8(result->text()) << " (attempt " << scanner.lastAttempt() << ")";
    }
}

} // namespace
} // namespace pavonis
