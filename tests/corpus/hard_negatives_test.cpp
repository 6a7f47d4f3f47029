// Frames without a symbol give nothing: the synthesised hard negatives and
// large frames of random blocks, with the application's settings and with
// every extra search switched on.
#include "engine/common/utf8.h"
#include "engine/scan/scan_manager.h"
#include "tests/corpus/hard_negatives.h"

#include <gtest/gtest.h>

namespace pavonis {
namespace {

std::unique_ptr<TScanManager> scanner(bool everything) {
    auto hints = std::make_unique<TDecodeHints>();
    if (everything) {
        hints->put(TDecodeHintType::TRY_HARDER);
        hints->put(TDecodeHintType::ENABLE_INVERSION);
    }
    return std::make_unique<TScanManager>(TBarcodeFormat::CODABAR, std::move(hints));
}

std::string describe(const TReadResult& result) {
    return std::string(barcodeFormatName(result.BarcodeFormat())) + " " + toUtf8(result.text());
}

TEST(HardNegatives, NothingIsFoundInFramesWithoutASymbol) {
    for (const bool everything : {false, true}) {
        const auto manager = scanner(everything);
        for (const auto& negative : test::hardNegatives()) {
            const auto result = manager->Scan(negative.frame);
            EXPECT_EQ(result, nullptr) << negative.name << (everything ? " (try harder, invert)" : "") << ": "
                                       << (result ? describe(*result) : "");
        }
    }
}

// Full HD frames of 3-pixel random blocks: a single row reads as an EAN or UPC
// symbol whose check digit passes by chance (these seeds: EAN-13, EAN-8,
// Code 39, UPC-E, each on one row); a second row never agrees.
TEST(HardNegatives, RandomBlocksGiveNoSymbol) {
    const auto manager = scanner(true);
    for (const unsigned seed : {8u, 9u, 10u, 12u, 17u}) {
        const TBitmap frame = test::randomBlocks(1920, 1080, 3, seed);
        const auto result = manager->Scan(frame);
        EXPECT_EQ(result, nullptr) << "seed " << seed << ": " << (result ? describe(*result) : "");
    }
}

} // namespace
} // namespace pavonis
