// TScanManager: the POSSIBLE_FORMATS list it builds, inversion, the point
// callback entry, and frames without pixels.
#include "engine/linear/code39_reader.h"
#include "engine/scan/scan_manager.h"
#include "support/row_fixture.h"
#include "support/zint_render.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

// Builds scanners from a format and optional hints, then checks what they hold and what Scan
// returns for frames drawn in memory. The tests look in from outside: at the hints the constructor
// completed, at the reader list made from them, and at the reader remembered after a scan.
// possibleFormats gives a pointer into the scanner's own hints, null when there is no such entry,
// so a test asserts on it or compares it with null before reading through it.
const TBarcodeFormatList* possibleFormats(const TScanManager& scanner) {
    return scanner.hints().getIf<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS);
}

TEST(ScanManager, FormatGoesToTheFrontOfThePossibleFormats) {
    // As the application creates it: CODABAR alone selects the default set.
    const TScanManager application(F::CODABAR);
    ASSERT_NE(possibleFormats(application), nullptr);
    EXPECT_EQ(*possibleFormats(application), TBarcodeFormatList{F::CODABAR});
    // The stored list keeps its single entry; the widening to ten formats happens in readerOrder,
    // when it works out which readers to use.
    EXPECT_EQ(TMultiFormatReader::readerOrder(&application.hints()).size(), 10u);
    ASSERT_NE(application.MultiFormatReader().Readers(), nullptr);
    EXPECT_FALSE(application.MultiFormatReader().Readers()->empty());

    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{F::CODE_39, F::QR_CODE});
    const TScanManager listed(F::EAN_8, std::move(hints));
    EXPECT_EQ(*possibleFormats(listed), (TBarcodeFormatList{F::EAN_8, F::CODE_39, F::QR_CODE}));
    // The reader order differs from the list order: QR_CODE moves ahead of the linear formats,
    // while EAN_8 and CODE_39 keep their places relative to one another.
    EXPECT_EQ(TMultiFormatReader::readerOrder(&listed.hints()),
              (std::vector<F>{F::QR_CODE, F::EAN_8, F::CODE_39}));

    const TScanManager none(F::NONE);
    EXPECT_EQ(possibleFormats(none), nullptr);

    // Only Code 39: exactly one reader.
    const TScanManager code39(F::CODE_39);
    ASSERT_EQ(code39.MultiFormatReader().Readers()->size(), 1u);
    EXPECT_NE(dynamic_cast<const TCode39Reader*>(code39.MultiFormatReader().Readers()->front().get()),
              nullptr);

    // A string under POSSIBLE_FORMATS has the wrong type. The constructor has to refuse it, as
    // ignoring it would scan for formats the caller did not ask for.
    auto wrongKind = std::make_unique<TDecodeHints>();
    wrongKind->put(TDecodeHintType::POSSIBLE_FORMATS, std::string("QR_CODE"));
    EXPECT_THROW(TScanManager(F::QR_CODE, std::move(wrongKind)), std::invalid_argument);
}

TEST(ScanManager, InversionFindsALightSymbolOnDark) {
    TBitmap frame = test::frameOfModules(test::zintModules(BARCODE_CODE39, "NEGATIVE"), 2, 30, 60);
    // The loop runs over bytes up to Stride, not over pixels, so the three channels turn alike: 0
    // becomes 255 and 255 becomes 0.
    for (int32_t y = 0; y < frame.Height(); ++y) {
        for (int32_t i = 0; i < frame.Stride(); ++i) {
            frame.ScanLine(y)[i] = static_cast<uint8_t>(255 - frame.ScanLine(y)[i]);
        }
    }
    // The first pass without ENABLE_INVERSION reads only dark on light.
    TScanManager plain(F::CODE_39);
    // With the later attempts left out, a null result speaks for the first pass alone.
    plain.setFirstPassOnly(true);
    EXPECT_EQ(plain.Scan(frame), nullptr);

    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::ENABLE_INVERSION);
    TScanManager inverting(F::CODE_39, std::move(hints));
    const auto result = inverting.Scan(frame);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), u"NEGATIVE");
}

TEST(ScanManager, OnResultPointPutsReplacesAndRemovesTheCallback) {
    TScanManager scanner(F::CODE_39);
    using TEntry = std::shared_ptr<TResultPointEventObject>;
    // Looks the entry up afresh on each call, since setOnResultPoint changes what the hints hold.
    auto entry = [&]() { return scanner.hints().getIf<TEntry>(TDecodeHintType::NEED_RESULT_POINT_CALLBACK); };
    EXPECT_EQ(entry(), nullptr);

    int first = 0;
    int second = 0;
    scanner.setOnResultPoint([&](const TResultPoint&) { ++first; });
    ASSERT_NE(entry(), nullptr);
    // Kept only to compare addresses; the next setOnResultPoint may release this object, so it
    // must not be dereferenced afterwards.
    const TResultPointEventObject* firstObject = entry()->get();
    scanner.setOnResultPoint([&](const TResultPoint&) { ++second; });
    ASSERT_NE(entry(), nullptr);
    EXPECT_NE(entry()->get(), firstObject);
    (*entry())->Event()(TResultPoint());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    scanner.setOnResultPoint(nullptr);
    EXPECT_EQ(entry(), nullptr);
    EXPECT_FALSE(scanner.hints().contains(TDecodeHintType::NEED_RESULT_POINT_CALLBACK));
}

TEST(ScanManager, MovesTheReaderThatFoundTheLastSymbolToTheFrontOnRequest) {
    // The UPC-A reader passes EAN-13 results through, so it (not the EAN-13
    // reader) finds an EAN-13 symbol in the default order. Moving the EAN-13
    // reader to the front instead would read UPC-A symbols as EAN-13.
    const TBitmap ean13 = test::renderZint(BARCODE_EANX_CHK, "4006381333931");
    const TBitmap upca = test::renderZint(BARCODE_UPCA_CHK, "036000291452");
    TScanManager scanner(F::CODABAR);
    auto result = scanner.Scan(ean13);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->BarcodeFormat(), F::EAN_13);
    EXPECT_EQ(scanner.MultiFormatReader().lastFinder(), F::UPC_A);
    // Depends on the scan just before it: lastFinder is UPC_A at this point, so that reader goes
    // to the front.
    scanner.moveLastFinderToFront();
    result = scanner.Scan(upca);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->BarcodeFormat(), F::UPC_A);
    EXPECT_EQ(result->text(), u"036000291452");

    // A scan without a result resets lastFinder to NONE, so the UPC_A of the scan before does not
    // linger.
    EXPECT_EQ(scanner.Scan(TBitmap(64, 48)), nullptr);
    EXPECT_EQ(scanner.MultiFormatReader().lastFinder(), F::NONE);
}

TEST(ScanManager, FramesWithoutASymbolGiveNothing) {
    TScanManager scanner(F::CODABAR);
    const TBitmap frames[] = {TBitmap(), TBitmap(640, 0), TBitmap(1, 1), TBitmap(640, 480)};
    for (const auto& frame : frames) {
        EXPECT_EQ(scanner.Scan(frame), nullptr) << frame.Width() << "x" << frame.Height();
    }
}

} // namespace
} // namespace pavonis
