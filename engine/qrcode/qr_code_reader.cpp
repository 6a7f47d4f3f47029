// QR Code reader: detection or pure-grid cutting, decoding, result assembly.
#include "engine/qrcode/qr_code_reader.h"

#include "engine/common/binary_bitmap.h"
#include "engine/common/decoder_result.h"
#include "engine/common/detector_result.h"
#include "engine/common/result_metadata.h"
#include "engine/qrcode/detector.h"

#include <cmath>
#include <utility>

namespace pavonis {
namespace {

// Nearest integer with ties to even.
int32_t roundHalfToEven(float value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

std::unique_ptr<TReadResult> TQRCodeReader::decode(TBinaryBitmap& image, const TDecodeHints* hints) {
    const TBitMatrix* matrix = image.BlackMatrix();
    if (matrix == nullptr) {
        return nullptr;
    }
    std::unique_ptr<TDecoderResult> decoderResult;
    const bool pure = TDecodeHints::contains(hints, TDecodeHintType::PURE_BARCODE);
    if (pure) {
        std::optional<TBitMatrix> bits = cutPureGrid(*matrix);
        if (!bits) {
            return nullptr;
        }
        decoderResult = FDecoder.decode(*bits, hints);
    } else {
        qrcode::TDetector detector(*matrix, &FFinderCenters);
        if (!detector.detect(hints, FDetection)) {
            return nullptr;
        }
        // The decoder unmasks (and may transpose) the grid it is given: the
        // reader's own, sampled afresh by the next detection.
        decoderResult = FDecoder.decode(FDetection.bits, hints);
    }
    if (!decoderResult || (FRequireCorrectionMargin && !decoderResult->withinCorrectionMargin())) {
        return nullptr;
    }
    TResultPoints points;
    if (!pure) {
        points = FDetection.points;
    }
    return resultFrom(*decoderResult, std::move(points));
}

std::unique_ptr<TReadResult> TQRCodeReader::resultFrom(const TDecoderResult& decoded, TResultPoints points) {
    // A mirrored symbol was read from the transposed grid: swap bottom-left and
    // top-right so that they name the symbol's own corners.
    if (decoded.Mirrored) {
        TQRCodeDecoderMetaData(true).applyMirroredCorrection(points);
    }
    auto result =
        std::make_unique<TReadResult>(decoded.Text, decoded.RawBytes, std::move(points), TBarcodeFormat::QR_CODE);
    result->putDecoderMetadata(decoded);
    if (decoded.StructuredAppend()) {
        result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE, decoded.StructuredAppendSequenceNumber);
        result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_PARITY, decoded.StructuredAppendParity);
    }
    return result;
}

std::optional<float> TQRCodeReader::pureModuleSize(int32_t firstX, int32_t firstY, const TBitMatrix& image) {
    // Walk down the diagonal from the top-left dark pixel through the top-left
    // finder pattern (dark 1, light 1, dark 3, light 1, dark 1 modules); the
    // fifth colour change lies 7 modules from the start.
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    int32_t x = firstX;
    int32_t y = firstY;
    bool inBlack = true;
    int32_t transitions = 0;
    while (x < width && y < height) {
        if (inBlack != image.getBit(x, y)) {
            if (transitions == 4) {
                break;
            }
            inBlack = !inBlack;
            ++transitions;
        }
        ++x;
        ++y;
    }
    if (x == width || y == height) {
        return std::nullopt;
    }
    return static_cast<float>(x - firstX) / 7.0f;
}

std::optional<TBitMatrix> TQRCodeReader::cutPureGrid(const TBitMatrix& image) {
    const std::vector<int32_t> leftTopBlack = image.getTopLeftOnBit();
    const std::vector<int32_t> rightBottomBlack = image.getBottomRightOnBit();
    if (leftTopBlack.empty() || rightBottomBlack.empty()) {
        return std::nullopt;
    }
    const std::optional<float> moduleSize = pureModuleSize(leftTopBlack[0], leftTopBlack[1], image);
    if (!moduleSize) {
        return std::nullopt;
    }
    int32_t top = leftTopBlack[1];
    const int32_t bottom = rightBottomBlack[1];
    int32_t left = leftTopBlack[0];
    int32_t right = rightBottomBlack[0];
    if (left >= right || top >= bottom) {
        return std::nullopt;
    }
    if (bottom - top != right - left) {
        // A QR symbol is square: trust its height.
        right = left + (bottom - top);
        if (right >= image.Width()) {
            return std::nullopt;
        }
    }

    const int32_t matrixWidth = roundHalfToEven(static_cast<float>(right - left + 1) / *moduleSize);
    const int32_t matrixHeight = roundHalfToEven(static_cast<float>(bottom - top + 1) / *moduleSize);
    if (matrixWidth <= 0 || matrixHeight <= 0 || matrixHeight != matrixWidth) {
        return std::nullopt;
    }

    // Read each module at its centre: start half a module in, and pull back
    // when the last module's centre would fall past the dark area's edge.
    const auto nudge = static_cast<int32_t>(*moduleSize / 2.0f);
    top += nudge;
    left += nudge;
    const int32_t nudgedTooFarRight =
        left + static_cast<int32_t>(static_cast<float>(matrixWidth - 1) * *moduleSize) - right;
    if (nudgedTooFarRight > 0) {
        if (nudgedTooFarRight > nudge) {
            return std::nullopt;
        }
        left -= nudgedTooFarRight;
    }
    const int32_t nudgedTooFarDown =
        top + static_cast<int32_t>(static_cast<float>(matrixHeight - 1) * *moduleSize) - bottom;
    if (nudgedTooFarDown > 0) {
        if (nudgedTooFarDown > nudge) {
            return std::nullopt;
        }
        top -= nudgedTooFarDown;
    }

    TBitMatrix bits(matrixWidth, matrixHeight);
    for (int32_t y = 0; y < matrixHeight; ++y) {
        const int32_t iOffset = top + static_cast<int32_t>(static_cast<float>(y) * *moduleSize);
        for (int32_t x = 0; x < matrixWidth; ++x) {
            if (image.getBit(left + static_cast<int32_t>(static_cast<float>(x) * *moduleSize), iOffset)) {
                bits.setBit(x, y, true);
            }
        }
    }
    return bits;
}

} // namespace pavonis
