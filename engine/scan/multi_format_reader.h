// TMultiFormatReader: tries a list of symbology readers on one binary image.
//
// The reader list is built from the hint table whenever the table is set:
// with a POSSIBLE_FORMATS list, one reader per listed format in the fixed
// order Code 128, Code 93, ITF, QR Code, Data Matrix, EAN-13, EAN-8, UPC-A,
// UPC-E, Code 39 (whatever the order inside the list); with no list, or none
// of those formats, the default set Code 128, UPC-A, UPC-E, EAN-13, EAN-8,
// Code 93, ITF, Code 39, QR Code, Data Matrix. The Code 39 reader takes its
// check-character and full-ASCII options from the table. Formats whose reader
// is not part of the engine are left out.
//
// Decoding asks each reader in turn and returns the first result; the list is
// never reordered by decoding, so a result depends only on the image and the
// list. A caller that wants the symbology found last tried first on the next
// image (the window's scan cycle does) says so with moveToFront. Exceptions
// from readers pass through.
//
// The hint table is not owned: it must outlive the reader (or be replaced).
// Only the scan manager (engine/scan/) and the tests use this class directly.
#pragma once

#include "engine/common/barcode_format.h"
#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"
#include "engine/common/reader.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pavonis {

class TMultiFormatReader {
public:
    using TReaders = std::vector<std::shared_ptr<IReader>>;

    TMultiFormatReader() = default;
    virtual ~TMultiFormatReader() = default;
    TMultiFormatReader(const TMultiFormatReader&) = delete;
    TMultiFormatReader& operator=(const TMultiFormatReader&) = delete;

    const TDecodeHints* hints() const { return FHints; }
    // Keeps the table and rebuilds the reader list from it.
    void setHints(const TDecodeHints* value);

    // Asks each reader of the list in turn, with the current hints, and
    // returns the first result (nullptr when none finds a symbol). Before the
    // first setHints the list is built from no hints: the default set.
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image);
    // The same loop (reset, list order, lastFinder), each reader asked
    // through `read` instead of its own decode: for callers that hand some
    // readers shared work (a rotated image made once for all of them).
    using TReadOne = std::function<std::unique_ptr<TReadResult>(IReader& reader)>;
    std::unique_ptr<TReadResult> decodeEach(const TReadOne& read);

    // Resets every reader in list order.
    void reset();
    // Moves the reader built for `format` to the front of the list, keeping
    // the others in their relative order; nothing when the list has none.
    void moveToFront(TBarcodeFormat format);
    // The format of the reader that found the last decode's result (a reader
    // may report another format than its own: the UPC-A reader passes EAN-13
    // results through), or NONE after a decode without a result.
    TBarcodeFormat lastFinder() const { return FLastFinder; }
    // Empties and drops the reader list (the next decode builds it again).
    void FreeReaders() {
        readers.reset();
        FFormats.clear();
    }

    // The current list (nullptr before the first setup), for inspection.
    const TReaders* Readers() const { return readers ? &*readers : nullptr; }

    // The formats of the readers the list is built from, in list order, for
    // `hints`, before leaving out readers that do not exist.
    static std::vector<TBarcodeFormat> readerOrder(const TDecodeHints* hints);

protected:
    // The reader for one format, or nullptr when the engine has none for it.
    virtual std::shared_ptr<IReader> createReader(TBarcodeFormat format, const TDecodeHints* hints) const;

private:
    const TDecodeHints* FHints = nullptr;
    std::optional<TReaders> readers;
    std::vector<TBarcodeFormat> FFormats; // the format each reader of the list was built for
    TBarcodeFormat FLastFinder = TBarcodeFormat::NONE;
};

} // namespace pavonis
