// TUPCAReader: UPC-A symbols, read as EAN-13 symbols whose first digit is 0.
//
// Every call is delegated to an inner EAN-13 reader and its result passed
// through toUPCA: a 13-digit text beginning with 0 loses that 0 and the
// result becomes UPC_A (12 digits); any other EAN-13 result comes back
// unchanged, as EAN_13 with 13 digits. Metadata (add-on, country) and points
// stay as the EAN-13 reader made them.
#pragma once

#include "engine/linear/ean13_reader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pavonis {

class TUPCAReader : public TUPCEANReader {
public:
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const TDecodeHints* hints) override;
    using TUPCEANReader::decode;
    std::unique_ptr<TReadResult> decodeRows(TBinaryBitmap& image, const TDecodeHints* hints) override;
    std::unique_ptr<TReadResult> decodeRotated(TBinaryBitmap& rotated, const TDecodeHints* hints) override;
    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override;
    // The row read after a start guard found by the caller.
    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, const TBitArray& row,
                                           const TRange& startGuardRange, const TDecodeHints* hints);
    int32_t DecodeMiddle(const TBitArray& row, const TRange& startRange,
                         std::u16string& resultString) override;
    TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::UPC_A; }
    void recycle(std::unique_ptr<TReadResult> result) override;
    // The EAN-13 reader inside searches through the same start guards.
    void shareStartGuards(std::shared_ptr<TUPCEANStartGuards> guards) override {
        ean13Reader.shareStartGuards(guards);
        TUPCEANReader::shareStartGuards(std::move(guards));
    }

    // The UPC-A form of an EAN-13 result (see above); nullptr stays nullptr.
    static std::unique_ptr<TReadResult> toUPCA(std::unique_ptr<TReadResult> result);

private:
    TEAN13Reader ean13Reader;
};

} // namespace pavonis
