// TMultiFormatReader: reader list from the hints, decoding loop, reordering on request.
#include "engine/scan/multi_format_reader.h"

#include "engine/common/binary_bitmap.h"
#include "engine/datamatrix/data_matrix_reader.h"
#include "engine/linear/code128_reader.h"
#include "engine/linear/code39_reader.h"
#include "engine/linear/code93_reader.h"
#include "engine/linear/ean13_reader.h"
#include "engine/linear/ean8_reader.h"
#include "engine/linear/itf_reader.h"
#include "engine/linear/one_d_reader.h"
#include "engine/linear/upc_ean_start_guards.h"
#include "engine/linear/upca_reader.h"
#include "engine/linear/upce_reader.h"
#include "engine/qrcode/qr_code_reader.h"

#include <algorithm>
#include <array>

namespace pavonis {

namespace {

// The order in which readers for listed formats are built.
constexpr std::array<TBarcodeFormat, 10> listedOrder{
    TBarcodeFormat::CODE_128,    TBarcodeFormat::CODE_93, TBarcodeFormat::ITF,   TBarcodeFormat::QR_CODE,
    TBarcodeFormat::DATA_MATRIX, TBarcodeFormat::EAN_13,  TBarcodeFormat::EAN_8, TBarcodeFormat::UPC_A,
    TBarcodeFormat::UPC_E,       TBarcodeFormat::CODE_39,
};

// The default set, used when no listed format has a place in listedOrder.
constexpr std::array<TBarcodeFormat, 10> defaultOrder{
    TBarcodeFormat::CODE_128, TBarcodeFormat::UPC_A,       TBarcodeFormat::UPC_E, TBarcodeFormat::EAN_13,
    TBarcodeFormat::EAN_8,    TBarcodeFormat::CODE_93,     TBarcodeFormat::ITF,   TBarcodeFormat::CODE_39,
    TBarcodeFormat::QR_CODE,  TBarcodeFormat::DATA_MATRIX,
};

} // namespace

std::vector<TBarcodeFormat> TMultiFormatReader::readerOrder(const TDecodeHints* hints) {
    std::vector<TBarcodeFormat> order;
    const TBarcodeFormatList* formats =
        hints != nullptr ? hints->getIf<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS) : nullptr;
    if (formats != nullptr) {
        for (const TBarcodeFormat format : listedOrder) {
            if (std::find(formats->begin(), formats->end(), format) != formats->end()) {
                order.push_back(format);
            }
        }
    }
    if (order.empty()) {
        order.assign(defaultOrder.begin(), defaultOrder.end());
    }
    return order;
}

std::shared_ptr<IReader> TMultiFormatReader::createReader(TBarcodeFormat format,
                                                          const TDecodeHints* hints) const {
    // One line per reader. A format the engine has no reader for (CODABAR,
    // UPC_EAN_EXTENSION, ...) gives nullptr and is left out of the list.
    switch (format) {
    case TBarcodeFormat::CODE_128:
        return std::make_shared<TCode128Reader>();
    case TBarcodeFormat::CODE_93:
        return std::make_shared<TCode93Reader>();
    case TBarcodeFormat::ITF:
        return std::make_shared<TITFReader>();
    case TBarcodeFormat::QR_CODE:
        return std::make_shared<TQRCodeReader>();
    case TBarcodeFormat::DATA_MATRIX:
        return std::make_shared<datamatrix::TDataMatrixReader>();
    case TBarcodeFormat::EAN_13:
        return std::make_shared<TEAN13Reader>();
    case TBarcodeFormat::EAN_8:
        return std::make_shared<TEAN8Reader>();
    case TBarcodeFormat::UPC_A:
        return std::make_shared<TUPCAReader>();
    case TBarcodeFormat::UPC_E:
        return std::make_shared<TUPCEReader>();
    case TBarcodeFormat::CODE_39:
        return std::make_shared<TCode39Reader>(
            TDecodeHints::contains(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT),
            TDecodeHints::contains(hints, TDecodeHintType::USE_CODE_39_EXTENDED_MODE));
    default:
        return nullptr;
    }
}

void TMultiFormatReader::setHints(const TDecodeHints* value) {
    FHints = value;
    TReaders list;
    FFormats.clear();
    for (const TBarcodeFormat format : readerOrder(value)) {
        if (auto reader = createReader(format, value)) {
            list.push_back(std::move(reader));
            FFormats.push_back(format);
        }
    }
    // The EAN/UPC readers search each row's start guard once between them.
    const auto startGuards = std::make_shared<TUPCEANStartGuards>();
    for (const auto& reader : list) {
        if (auto* upcEan = dynamic_cast<TUPCEANReader*>(reader.get())) {
            upcEan->shareStartGuards(startGuards);
        }
    }
    readers = std::move(list);
}

void TMultiFormatReader::reset() {
    if (!readers) {
        return;
    }
    for (const auto& reader : *readers) {
        reader->reset();
    }
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap& image) {
    // Under TRY_HARDER every row reader also reads the image turned a quarter:
    // it is turned once, when the first row reader needs it, and shared (with
    // the row decisions its binarizer keeps). Each reader still reads its
    // rows, then the turned rows, before the next reader starts.
    // The lambda captures one reference so that the std::function keeps it
    // in place: three captures would cost a heap allocation every frame.
    struct TFrame {
        TBinaryBitmap& image;
        const TDecodeHints* hints;
        std::unique_ptr<TBinaryBitmap> rotated;
    } frame{image, FHints, nullptr};
    return decodeEach([&frame](IReader& reader) -> std::unique_ptr<TReadResult> {
        auto* linear = dynamic_cast<TOneDReader*>(&reader);
        if (linear == nullptr) {
            return reader.decode(frame.image, frame.hints);
        }
        if (auto result = linear->decodeRows(frame.image, frame.hints)) {
            return result;
        }
        if (!TOneDReader::wantsRotation(frame.image, frame.hints)) {
            return nullptr;
        }
        if (!frame.rotated) {
            frame.rotated = frame.image.rotateCounterClockwise();
        }
        return linear->decodeRotated(*frame.rotated, frame.hints);
    });
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeEach(const TReadOne& read) {
    if (!readers) {
        setHints(FHints);
    }
    FLastFinder = TBarcodeFormat::NONE;
    for (size_t index = 0; index < readers->size(); ++index) {
        IReader& reader = *(*readers)[index];
        reader.reset();
        if (auto result = read(reader)) {
            FLastFinder = FFormats[index];
            return result;
        }
    }
    return nullptr;
}

void TMultiFormatReader::moveToFront(TBarcodeFormat format) {
    const auto found = std::find(FFormats.begin(), FFormats.end(), format);
    if (!readers || found == FFormats.end()) {
        return;
    }
    const auto index = found - FFormats.begin();
    std::rotate(FFormats.begin(), found, found + 1);
    std::rotate(readers->begin(), readers->begin() + index, readers->begin() + index + 1);
}

} // namespace pavonis
