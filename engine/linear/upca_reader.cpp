// UPC-A through the EAN-13 reader (see upca_reader.h).
#include "engine/linear/upca_reader.h"

#include <utility>

namespace pavonis {

// Relabels EAN-13 results as UPC-A. Each decode entry point runs ean13Reader and moves what it
// returns through toUPCA, which edits that same object and gives it back, so recycle can hand it
// on to ean13Reader afterwards. For example, the text 0012345678905 becomes 012345678905: one zero
// goes and a second one stays. DecodeMiddle goes around toUPCA, because it returns a row offset
// and not a result.
std::unique_ptr<TReadResult> TUPCAReader::toUPCA(std::unique_ptr<TReadResult> result) {
    if (!result) {
        return nullptr;
    }
    std::u16string& text = result->text();
    // The empty test must come first, since text[0] is read only when there is a character.
    if (text.empty() || text[0] != u'0') {
        return result;
    }
    // In place: points, metadata and time stamp stay; no allocation.
    text.erase(0, 1);
    result->setBarcodeFormat(TBarcodeFormat::UPC_A);
    return result;
}

void TUPCAReader::recycle(std::unique_ptr<TReadResult> result) {
    ean13Reader.recycle(std::move(result)); // the EAN-13 reader makes the results
}

std::unique_ptr<TReadResult> TUPCAReader::decode(TBinaryBitmap& image, const TDecodeHints* hints) {
    return toUPCA(ean13Reader.decode(image, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRows(TBinaryBitmap& image, const TDecodeHints* hints) {
    return toUPCA(ean13Reader.decodeRows(image, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRotated(TBinaryBitmap& rotated, const TDecodeHints* hints) {
    return toUPCA(ean13Reader.decodeRotated(rotated, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int32_t rowNumber, TBitArray& row,
                                                    const TDecodeHints* hints) {
    return toUPCA(ean13Reader.decodeRow(rowNumber, row, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int32_t rowNumber, const TBitArray& row,
                                                    const TRange& startGuardRange,
                                                    const TDecodeHints* hints) {
    return toUPCA(ean13Reader.DoDecodeRow(rowNumber, row, startGuardRange, hints));
}

// The digits reach resultString as the EAN-13 reader writes them; no leading zero is removed at
// this stage.
int32_t TUPCAReader::DecodeMiddle(const TBitArray& row, const TRange& startRange,
                                  std::u16string& resultString) {
    return ean13Reader.DecodeMiddle(row, startRange, resultString);
}

} // namespace pavonis
