// TScanManager: reader setup from the hints, and one scan per frame.
#include "engine/scan/scan_manager.h"

#include "engine/common/binary_bitmap.h"
#include "engine/common/grey_view_luminance_source.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/linear/one_d_reader.h"
#include "engine/linear/upc_ean_reader.h"

#include <algorithm>
#include <stdexcept>

namespace pavonis {

// A null `hints` becomes an empty table here, so the code below can use FHints without a check.
TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints)
    : FHints(hints ? std::move(hints) : std::make_unique<TDecodeHints>()),
      FMultiFormatReader(std::make_unique<TMultiFormatReader>()) {
    FEnableInversion = FHints->contains(TDecodeHintType::ENABLE_INVERSION);

    if (format != TBarcodeFormat::NONE) {
        if (!FHints->contains(TDecodeHintType::POSSIBLE_FORMATS)) {
            FHints->put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{});
        }
        // getIf gives nullptr when the entry holds another type; this can only concern a table the
        // caller filled, since the list put in above has the right type.
        auto* listFormats = FHints->getIf<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS);
        if (listFormats == nullptr) {
            throw std::invalid_argument("POSSIBLE_FORMATS must hold a list of formats.");
        }
        // With F as `format`, a list {A, B} becomes {F, A, B}; a format already in the list is not
        // removed, so it then stands there twice.
        listFormats->insert(listFormats->begin(), format);
    }
    // The list has to be complete before this call, because the readers inspected below come from
    // these hints.
    FMultiFormatReader->setHints(FHints.get());
    if (const auto* readers = FMultiFormatReader->Readers()) {
        // A reader that is not a TOneDReader counts as two-dimensional. The three flags only ever
        // go from false to true, so one matching reader is enough to keep the attempts of its kind
        // in the cascade.
        for (const auto& reader : *readers) {
            (dynamic_cast<const TOneDReader*>(reader.get()) != nullptr ? FReadsLinear : FReadsTwoDimensional) = true;
            FReadsUPCEAN = FReadsUPCEAN || dynamic_cast<const TUPCEANReader*>(reader.get()) != nullptr;
        }
    }
    const auto attempts = fallbackAttempts();
    FAttempts.assign(attempts.begin(), attempts.end());
    FWork = std::make_unique<TScanWork>();
}

TScanManager::~TScanManager() = default;

void TScanManager::setAttempts(const std::vector<std::string>& names) {
    // All names are checked before FAttempts is touched, so an unknown name throws and leaves the
    // earlier selection as it was.
    for (const std::string& name : names) {
        const auto attempts = fallbackAttempts();
        if (std::none_of(attempts.begin(), attempts.end(),
                         [&](const TScanAttempt& attempt) { return attempt.name == name; })) {
            throw std::invalid_argument("Unknown scan attempt: " + name);
        }
    }
    FAttempts.clear();
    // Walking the cascade instead of `names` keeps the cascade's order and drops repeats: {"b",
    // "a", "b"} gives a, b if a comes first there. Empty `names` leaves no attempts, and a later
    // call can bring back any that were left out.
    for (const TScanAttempt& attempt : fallbackAttempts()) {
        if (std::find(names.begin(), names.end(), attempt.name) != names.end()) {
            FAttempts.push_back(attempt);
        }
    }
}

namespace {

// Hands the grey array of a frame's source back to the scanner when the scan
// ends, also on an exception.
class TGreyLoan {
public:
    TGreyLoan(TGreyViewLuminanceSource& source, std::vector<uint8_t>& home) : FSource(source), FHome(home) {}
    TGreyLoan(const TGreyLoan&) = delete;
    TGreyLoan& operator=(const TGreyLoan&) = delete;
    ~TGreyLoan() { FHome = FSource.release(); }

private:
    TGreyViewLuminanceSource& FSource;
    std::vector<uint8_t>& FHome;
};

} // namespace

std::unique_ptr<TReadResult> TScanManager::Scan(const TBitmap& pBitmapForScan) {
    const int32_t width = pBitmapForScan.Width();
    const int32_t height = pBitmapForScan.Height();
    // The casts come before the product because it can exceed 32 bits: 50000 x 50000 is
    // 2,500,000,000, above the int32_t maximum of 2,147,483,647.
    FGrey.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    TRGBLuminanceSource::ConvertBitmap(pBitmapForScan, width, height, FGrey.data());
    TGreyViewLuminanceSource source(std::move(FGrey), width, height);
    // Declared after `source`, so it is destroyed first and can still take the array out of it.
    // Until then FGrey is moved from and must not be used.
    const TGreyLoan loan(source, FGrey);
    return scanGrey(source, &pBitmapForScan);
}

std::unique_ptr<TReadResult> TScanManager::Scan(const TGreyView& greyFrame) {
    // The kept array is lent as the copy the cascade's attempts read when the
    // first pass finds nothing (they need contiguous rows).
    TGreyViewLuminanceSource source(greyFrame, std::move(FGrey));
    const TGreyLoan loan(source, FGrey);
    return scanGrey(source);
}

std::unique_ptr<TReadResult> TScanManager::scanGrey(TBaseLuminanceSource& source, const TBitmap* colour) {
    // Cleared first, so a scan that finds nothing or throws does not leave the previous scan's
    // name behind.
    FLastAttempt.clear();
    if (FTrace != nullptr) {
        FTrace->work.clear();
    }
    // The binarizer outlives the frame but `source` is a local of Scan, so it must be pointed at
    // the new source before anything decodes.
    if (FBinarizer) {
        FBinarizer->setSource(&source);
    } else {
        FBinarizer = std::make_unique<THybridBinarizer>(&source);
    }
    // Kept for the cascade: the 2-D attempts reuse its black matrix.
    TBinaryBitmap image(FBinarizer.get());
    auto result = firstPass(source, image);
    if (result) {
        // This name also covers a result from the inverted image, which firstPass tries itself.
        FLastAttempt = "first-pass";
        if (FTrace != nullptr) {
            traceFirstPass(source, *FTrace);
        }
        return result;
    }
    if (FTrace != nullptr) {
        traceFirstPass(source, *FTrace);
    }
    if (FFirstPassOnly || source.Width() < 1 || source.Height() < 1) {
        return nullptr;
    }
    TScanFrame frame{source, *FMultiFormatReader, FHints.get(), *FWork, FTrace, &image, colour};
    // Without this, an attempt would take the halved image of the previous frame for this one's.
    FWork->beginFrame();
    for (const TScanAttempt& attempt : FAttempts) {
        if ((attempt.readers == TAttemptReaders::LINEAR && !FReadsLinear) ||
            (attempt.readers == TAttemptReaders::TWO_DIMENSIONAL && !FReadsTwoDimensional) ||
            (attempt.readers == TAttemptReaders::UPC_EAN && !FReadsUPCEAN)) {
            continue; // nothing it could read was asked for
        }
        if (FTrace != nullptr) {
            FTrace->attempt = attempt.name;
        }
        // Each attempt starts with its own full limit; what an earlier one left unspent is not
        // carried over.
        FWork->rowWork.reset(attempt.rowWorkLimit);
        auto found = attempt.run(frame);
        // Recorded before `found` is tested, so the attempt that reads is listed too, as the last
        // entry. Skipped attempts get no entry.
        if (FTrace != nullptr) {
            FTrace->work.push_back({std::string(attempt.name), FWork->rowWork.Spent(), attempt.rowWorkLimit,
                                    FWork->rowWork.Refused()});
        }
        if (found) {
            FLastAttempt = attempt.name;
            return found;
        }
    }
    return nullptr;
}

std::unique_ptr<TReadResult> TScanManager::firstPass(TLuminanceSource& source, TBinaryBitmap& image) {
    if (auto result = FMultiFormatReader->decode(image)) {
        return result;
    }
    if (!FEnableInversion) {
        return nullptr;
    }
    const std::shared_ptr<TLuminanceSource> inverted = source.invert();
    // A separate binarizer, because the cascade still needs the one behind `image` to hold the
    // matrix of the frame as it came.
    THybridBinarizer binarizer(inverted.get());
    TBinaryBitmap invertedImage(&binarizer);
    return FMultiFormatReader->decode(invertedImage);
}

void TScanManager::setOnResultPoint(TResultPointCallback callback) {
    FResultPointEvent = std::move(callback);
    // Tests the member, since `callback` has already been moved from.
    if (FResultPointEvent) {
        FHints->put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
                    std::make_shared<TResultPointEventObject>(FResultPointEvent));
    } else {
        FHints->remove(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    }
}

} // namespace pavonis
