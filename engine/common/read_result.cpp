// TReadResult: construction, metadata and point updates, text form.
#include "engine/common/read_result.h"

#include "engine/common/decoder_result.h"

#include <stdexcept>

namespace pavonis {

// Builds a decoded result and lets it be refilled in place. Construction and assign both refuse a
// result that would have neither text nor bytes. Metadata writes go through metadataForWriting,
// which creates the metadata object on demand and raises FHasMetadata; assign lowers that flag but
// keeps the emptied object for the next use.
TReadResult::TReadResult(std::u16string text, std::vector<uint8_t> rawBytes, TResultPoints resultPoints,
                         TBarcodeFormat format)
    : TReadResult(std::move(text), std::move(rawBytes), std::move(resultPoints), format,
                  std::chrono::system_clock::now()) {}

TReadResult::TReadResult(std::u16string text, std::vector<uint8_t> rawBytes, TResultPoints resultPoints,
                         TBarcodeFormat format, TTimeStamp timeStamp)
    : FText(std::move(text)), FTimeStamp(timeStamp), FRawBytes(std::move(rawBytes)),
      FResultPoints(std::move(resultPoints)), FFormat(format) {
    // Tests the members, because the parameters have already been moved from.
    if (FText.empty() && FRawBytes.empty()) {
        throw std::invalid_argument("Text and bytes are null.");
    }
}

void TReadResult::assign(std::u16string_view text, std::span<const TResultPoint> points, TBarcodeFormat format) {
    // Refilling drops the raw bytes, so text alone must satisfy the constructor's rule. Checking
    // first leaves the old result untouched when this throws.
    if (text.empty()) {
        throw std::invalid_argument("Text and bytes are null.");
    }
    FText.assign(text);
    FTimeStamp = std::chrono::system_clock::now();
    // Emptied here, so a later metadataForWriting cannot bring back entries of the previous
    // result.
    if (FHasMetadata) {
        *FResultMetadata = TResultMetaData();
        FHasMetadata = false;
    }
    FRawBytes.clear();
    FResultPoints.assign(points.begin(), points.end());
    FFormat = format;
}

void TReadResult::setResultMetaData(std::unique_ptr<TResultMetaData> value) {
    if (value.get() != FResultMetadata.get()) {
        FResultMetadata = std::move(value);
    }
    // Passing null drops the metadata and clears the flag.
    FHasMetadata = FResultMetadata != nullptr;
}

TResultMetaData& TReadResult::metadataForWriting() {
    if (!FResultMetadata) {
        FResultMetadata = std::make_unique<TResultMetaData>();
    }
    FHasMetadata = true;
    return *FResultMetadata;
}

void TReadResult::putMetadata(TResultMetadataType ResultMetadataType, TResultMetadataValue Value) {
    metadataForWriting().put(ResultMetadataType, std::move(Value));
}

void TReadResult::putAllMetaData(const TResultMetaData* metaData) {
    if (metaData == nullptr) {
        return;
    }
    // Called before the loop because the lambda dereferences FResultMetadata directly; even an
    // empty metaData therefore sets FHasMetadata.
    metadataForWriting();
    metaData->forEach([this](TResultMetadataType key, const TResultMetadataValue& value) {
        FResultMetadata->put(key, value);
    });
}

void TReadResult::addResultPoints(const TResultPoints& newPoints) {
    if (FResultPoints.empty()) {
        FResultPoints = newPoints;
        return;
    }
    FResultPoints.insert(FResultPoints.end(), newPoints.begin(), newPoints.end());
}

std::u16string TReadResult::ToString() const {
    if (!FText.empty()) {
        return FText;
    }
    const std::string count = std::to_string(FRawBytes.size());
    std::u16string text = u"[";
    // Decimal digits are ASCII, so widening each char gives valid UTF-16: 12 raw bytes read as
    // "[12 bytes]".
    text.append(count.begin(), count.end());
    text += u" bytes]";
    return text;
}

void TReadResult::putDecoderMetadata(const TDecoderResult& decoderResult) {
    // An empty field writes nothing, so an entry already stored under its key stays.
    if (!decoderResult.ByteSegments.empty()) {
        putMetadata(TResultMetadataType::BYTE_SEGMENTS, decoderResult.ByteSegments);
    }
    if (!decoderResult.ECLevel.empty()) {
        putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL, decoderResult.ECLevel);
    }
}

} // namespace pavonis
