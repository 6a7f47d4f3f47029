// Data Matrix reader: detection or pure extraction, decoding, result.
#include "engine/datamatrix/data_matrix_reader.h"

#include "engine/common/barcode_format.h"
#include "engine/common/binary_bitmap.h"
#include "engine/common/decode_hints.h"
#include "engine/common/math_utils.h"
#include "engine/common/read_result.h"
#include "engine/common/result_metadata.h"
#include "engine/datamatrix/detector.h"

namespace pavonis::datamatrix {

// Turns a black-and-white image into a Data Matrix result. In pure mode the module grid is read
// straight from the pixels, with the module size taken from the first dark run; otherwise the
// detector finds the symbol and samples it into a detection object kept between calls. Either grid
// goes to the same decoder, and a failure at any of these stages ends in nullptr.
std::unique_ptr<TReadResult> TDataMatrixReader::decode(TBinaryBitmap& image, const TDecodeHints* hints) {
    const TBitMatrix* blackMatrix = image.BlackMatrix();
    if (blackMatrix == nullptr) {
        return nullptr;
    }
    std::unique_ptr<TDecoderResult> decoderResult;
    const bool pure = TDecodeHints::contains(hints, TDecodeHintType::PURE_BARCODE);
    if (pure) {
        const std::optional<TBitMatrix> bits = readPureModules(*blackMatrix);
        if (!bits) {
            return nullptr;
        }
        decoderResult = decoder.decode(*bits);
    } else {
        if (!TDataMatrixDetector(*blackMatrix).detect(FDetection)) {
            return nullptr;
        }
        decoderResult = decoder.decode(FDetection.bits);
    }
    if (!decoderResult || (FRequireCorrectionMargin && !decoderResult->withinCorrectionMargin())) {
        return nullptr;
    }
    // FDetection may still hold the corners of an earlier image, so pure mode must not take its
    // points from there. The points are copied, which leaves the kept buffer intact for the next
    // call.
    TResultPoints points = pure ? NO_POINTS : FDetection.points;
    auto result = std::make_unique<TReadResult>(decoderResult->Text, decoderResult->RawBytes,
                                                std::move(points), TBarcodeFormat::DATA_MATRIX);
    result->putDecoderMetadata(*decoderResult);
    return result;
}

std::optional<int32_t> TDataMatrixReader::pureModuleSize(const std::vector<int32_t>& leftTopBlack,
                                                         const TBitMatrix& image) {
    const int32_t width = image.Width();
    int32_t x = leftTopBlack[0];
    const int32_t y = leftTopBlack[1];
    // The width test comes first so that getBit is not asked for a pixel beyond the row.
    while (x < width && image.getBit(x, y)) {
        ++x;
    }
    // A run that reaches the image edge has no light pixel to end it, so it gives no module size.
    if (x == width) {
        return std::nullopt;
    }
    const int32_t moduleSize = x - leftTopBlack[0];
    // readPureModules divides by this size, so zero must not get through.
    if (moduleSize == 0) {
        return std::nullopt;
    }
    return moduleSize;
}

// The symbol's top-left module is dark (the corner of the L), so the dark run
// from the first dark pixel is one module wide; sample every module centre.
std::optional<TBitMatrix> TDataMatrixReader::readPureModules(const TBitMatrix& image) {
    const std::vector<int32_t> leftTopBlack = image.getTopLeftOnBit();
    const std::vector<int32_t> rightBottomBlack = image.getBottomRightOnBit();
    if (leftTopBlack.empty() || rightBottomBlack.empty()) {
        return std::nullopt;
    }
    const std::optional<int32_t> moduleSize = pureModuleSize(leftTopBlack, image);
    if (!moduleSize) {
        return std::nullopt;
    }
    int32_t top = leftTopBlack[1];
    const int32_t bottom = rightBottomBlack[1];
    int32_t left = leftTopBlack[0];
    const int32_t right = rightBottomBlack[0];

    // The bottom row of the symbol is solid, so its last dark pixel marks the full width and
    // height. Dark pixels from x = 10 to 59 with 5-pixel modules give 50 / 5 = 10 modules; a
    // remainder is dropped.
    const int32_t matrixWidth = (right - left + 1) / *moduleSize;
    const int32_t matrixHeight = (bottom - top + 1) / *moduleSize;
    if (matrixWidth <= 0 || matrixHeight <= 0) {
        return std::nullopt;
    }
    // Move to the centre of the first module.
    const int32_t nudge = static_cast<int32_t>(MathUtils::shiftRight(*moduleSize, 1));
    // For 5-pixel modules the nudge is 2, the middle pixel. It is less than a module, so the last
    // sample still falls inside the measured rectangle.
    top += nudge;
    left += nudge;

    TBitMatrix bits(matrixWidth, matrixHeight);
    for (int32_t y = 0; y < matrixHeight; ++y) {
        const int32_t iOffset = top + y * *moduleSize;
        for (int32_t x = 0; x < matrixWidth; ++x) {
            if (image.getBit(left + x * *moduleSize, iOffset)) {
                bits.setBit(x, y, true);
            }
        }
    }
    return bits;
}

} // namespace pavonis::datamatrix
