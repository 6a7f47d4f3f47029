// TReadResult: a decoded symbol, as a reader returns it.
//
// Holds the text, the raw codewords (two-dimensional symbols only), the points
// that locate the symbol, its format, a time stamp and optional metadata. The
// receiver of a result owns it; points and metadata are values.
// Construction with neither text nor raw bytes throws std::invalid_argument
// "Text and bytes are null.".
#pragma once

#include "engine/common/barcode_format.h"
#include "engine/common/result_metadata.h"
#include "engine/common/result_point.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis {

class TDecoderResult;

class TReadResult {
public:
    using TTimeStamp = std::chrono::system_clock::time_point;

    // Time stamp: now.
    TReadResult(std::u16string text, std::vector<uint8_t> rawBytes, TResultPoints resultPoints,
                TBarcodeFormat format);
    TReadResult(std::u16string text, std::vector<uint8_t> rawBytes, TResultPoints resultPoints,
                TBarcodeFormat format, TTimeStamp timeStamp);

    const std::u16string& text() const { return FText; }
    std::u16string& text() { return FText; }
    void setText(std::u16string value) { FText = std::move(value); }
    TTimeStamp timeStamp() const { return FTimeStamp; }
    const std::vector<uint8_t>& rawBytes() const { return FRawBytes; }
    void setRawBytes(std::vector<uint8_t> value) { FRawBytes = std::move(value); }
    const TResultPoints& resultPoints() const { return FResultPoints; }
    TResultPoints& resultPoints() { return FResultPoints; }
    void setResultPoints(TResultPoints value) { FResultPoints = std::move(value); }
    TBarcodeFormat BarcodeFormat() const { return FFormat; }
    void setBarcodeFormat(TBarcodeFormat value) { FFormat = value; }

    // Makes this result hold another read, as the first constructor would
    // (time stamp now, no raw bytes, no metadata), in the storage it already
    // has: a reader that reuses a result its caller dropped makes its next
    // result without touching the heap.
    void assign(std::u16string_view text, std::span<const TResultPoint> points, TBarcodeFormat format);

    // The metadata, or nullptr until something was put.
    const TResultMetaData* ResultMetaData() const { return FHasMetadata ? FResultMetadata.get() : nullptr; }
    void setResultMetaData(std::unique_ptr<TResultMetaData> value);

    // Adds the entry or replaces the value kept under the key.
    void putMetadata(TResultMetadataType ResultMetadataType, TResultMetadataValue Value);
    // Adds what every matrix decoder reports: BYTE_SEGMENTS when the decoder
    // kept raw byte segments, ERROR_CORRECTION_LEVEL when it named one.
    void putDecoderMetadata(const TDecoderResult& decoderResult);
    // Copies every entry of `metaData` (nullptr: nothing) in key order,
    // replacing equal keys; creates the result's dictionary even when
    // `metaData` is empty.
    void putAllMetaData(const TResultMetaData* metaData);
    // Appends the points after the existing ones.
    void addResultPoints(const TResultPoints& newPoints);

    // The text; for an empty text "[<n> bytes]" with n the number of raw bytes.
    std::u16string ToString() const;

private:
    // The dictionary, made when the first entry comes.
    TResultMetaData& metadataForWriting();

    std::u16string FText;
    TTimeStamp FTimeStamp;
    // The dictionary's storage outlives assign(): FHasMetadata says whether
    // this read has one.
    std::unique_ptr<TResultMetaData> FResultMetadata;
    bool FHasMetadata = false;
    std::vector<uint8_t> FRawBytes;
    TResultPoints FResultPoints;
    TBarcodeFormat FFormat;
};

} // namespace pavonis
