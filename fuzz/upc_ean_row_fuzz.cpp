// Fuzz target: arbitrary rows through the four EAN/UPC readers.
//
// Input: each byte is one run of pixels (length 1 + byte mod 16), colours
// alternating from white, so that guard-like and digit-like runs are easy to
// reach. Every reader's decodeRow runs on the row; a result must be plain
// digits of its format's length, and an add-on 2 or 5 digits. A violation
// aborts; memory faults are left to the sanitizers.
#include "engine/common/bit_array.h"
#include "engine/common/result_metadata.h"
#include "engine/linear/ean13_reader.h"
#include "engine/linear/ean8_reader.h"
#include "engine/linear/upca_reader.h"
#include "engine/linear/upce_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace pavonis;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool allDigits(const std::u16string& text) {
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

void checkResult(const TReadResult* result) {
    if (result == nullptr) {
        return;
    }
    const std::u16string& text = result->text();
    check(allDigits(text));
    switch (result->BarcodeFormat()) {
    case TBarcodeFormat::EAN_13:
        check(text.size() == 13);
        break;
    case TBarcodeFormat::UPC_A:
        check(text.size() == 12);
        break;
    case TBarcodeFormat::EAN_8:
    case TBarcodeFormat::UPC_E:
        check(text.size() == 8);
        break;
    default:
        check(false);
    }
    if (const TResultMetaData* metadata = result->ResultMetaData()) {
        if (metadata->contains(TResultMetadataType::UPC_EAN_EXTENSION)) {
            const auto* addOn = metadata->getIf<std::u16string>(TResultMetadataType::UPC_EAN_EXTENSION);
            check(addOn != nullptr && allDigits(*addOn) && (addOn->size() == 2 || addOn->size() == 5));
        }
    }
    check(result->resultPoints().size() == 2 || result->resultPoints().size() == 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t width = 0;
    for (size_t i = 0; i < size; ++i) {
        width += 1 + data[i] % 16;
    }
    if (width < 1 || width > 20000) {
        return 0;
    }
    auto row = TBitArrayHelpers::CreateBitArray(width);
    int32_t x = 0;
    for (size_t i = 0; i < size; ++i) {
        const int32_t run = 1 + data[i] % 16;
        if (i % 2 == 1) {
            row->setRange(x, x + run);
        }
        x += run;
    }
    static TEAN13Reader ean13;
    static TEAN8Reader ean8;
    static TUPCAReader upca;
    static TUPCEReader upce;
    TUPCEANReader* readers[] = {&ean13, &ean8, &upca, &upce};
    for (TUPCEANReader* reader : readers) {
        checkResult(reader->decodeRow(0, *row, nullptr).get());
    }
    return 0;
}
