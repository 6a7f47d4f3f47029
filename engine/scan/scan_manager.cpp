// TScanManager: reader setup from the hints, and one scan per frame.
#include "engine/scan/scan_manager.h"

#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"

#include <stdexcept>

namespace pavonis {

TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints)
    : FHints(hints ? std::move(hints) : std::make_unique<TDecodeHints>()),
      FMultiFormatReader(std::make_unique<TMultiFormatReader>()) {
    FEnableInversion = FHints->contains(TDecodeHintType::ENABLE_INVERSION);

    if (format != TBarcodeFormat::NONE) {
        if (!FHints->contains(TDecodeHintType::POSSIBLE_FORMATS)) {
            FHints->put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{});
        }
        auto* listFormats = FHints->getIf<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS);
        if (listFormats == nullptr) {
            throw std::invalid_argument("POSSIBLE_FORMATS must hold a list of formats.");
        }
        listFormats->insert(listFormats->begin(), format);
    }
    FMultiFormatReader->setHints(FHints.get());
}

std::unique_ptr<TReadResult> TScanManager::Scan(const TBitmap& pBitmapForScan) {
    // Declared in creation order, so they are destroyed in reverse: binary
    // bitmap, binarizer, inverted source, grey source (also on an exception).
    const std::unique_ptr<TRGBLuminanceSource> source = TRGBLuminanceSource::CreateFromBitmap(
        pBitmapForScan, pBitmapForScan.Width(), pBitmapForScan.Height());
    {
        THybridBinarizer binarizer(source.get());
        TBinaryBitmap image(&binarizer);
        if (auto result = FMultiFormatReader->decode(image)) {
            return result;
        }
    }
    if (!FEnableInversion) {
        return nullptr;
    }
    const std::shared_ptr<TLuminanceSource> inverted = source->invert();
    THybridBinarizer binarizer(inverted.get());
    TBinaryBitmap image(&binarizer);
    return FMultiFormatReader->decode(image);
}

void TScanManager::setOnResultPoint(TResultPointCallback callback) {
    FResultPointEvent = std::move(callback);
    if (FResultPointEvent) {
        FHints->put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
                    std::make_shared<TResultPointEventObject>(FResultPointEvent));
    } else {
        FHints->remove(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    }
}

} // namespace pavonis
