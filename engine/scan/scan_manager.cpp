// TScanManager: reader setup from the hints, and one scan per frame.
#include "engine/scan/scan_manager.h"

#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"

#include <algorithm>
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
    const auto attempts = fallbackAttempts();
    FAttempts.assign(attempts.begin(), attempts.end());
    FWork = std::make_unique<TScanWork>();
}

void TScanManager::setAttempts(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const auto attempts = fallbackAttempts();
        if (std::none_of(attempts.begin(), attempts.end(),
                         [&](const TScanAttempt& attempt) { return attempt.name == name; })) {
            throw std::invalid_argument("Unknown scan attempt: " + name);
        }
    }
    FAttempts.clear();
    for (const TScanAttempt& attempt : fallbackAttempts()) {
        if (std::find(names.begin(), names.end(), attempt.name) != names.end()) {
            FAttempts.push_back(attempt);
        }
    }
}

std::unique_ptr<TReadResult> TScanManager::Scan(const TBitmap& pBitmapForScan) {
    FLastAttempt.clear();
    // Declared in creation order, so they are destroyed in reverse: binary
    // bitmap, binarizer, inverted source, grey source (also on an exception).
    const std::unique_ptr<TRGBLuminanceSource> source = TRGBLuminanceSource::CreateFromBitmap(
        pBitmapForScan, pBitmapForScan.Width(), pBitmapForScan.Height());
    auto result = firstPass(*source);
    if (result) {
        FLastAttempt = "first-pass";
        if (FTrace != nullptr) {
            traceFirstPass(*source, *FTrace);
        }
        return result;
    }
    if (FTrace != nullptr) {
        traceFirstPass(*source, *FTrace);
    }
    if (FFirstPassOnly || source->Width() < 1 || source->Height() < 1) {
        return nullptr;
    }
    TScanFrame frame{*source, *FMultiFormatReader, FHints.get(), *FWork, FTrace};
    for (const TScanAttempt& attempt : FAttempts) {
        if (FTrace != nullptr) {
            FTrace->attempt = attempt.name;
        }
        if (auto found = attempt.run(frame)) {
            FLastAttempt = attempt.name;
            return found;
        }
    }
    return nullptr;
}

std::unique_ptr<TReadResult> TScanManager::firstPass(TRGBLuminanceSource& source) {
    {
        THybridBinarizer binarizer(&source);
        TBinaryBitmap image(&binarizer);
        if (auto result = FMultiFormatReader->decode(image)) {
            return result;
        }
    }
    if (!FEnableInversion) {
        return nullptr;
    }
    const std::shared_ptr<TLuminanceSource> inverted = source.invert();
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
