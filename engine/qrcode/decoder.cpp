// Decoding a QR Code module grid: codewords, correction, bit stream, and the
// second, mirrored attempt.
#include "engine/qrcode/decoder.h"

#include "engine/common/generic_gf.h"
#include "engine/qrcode/bit_matrix_parser.h"
#include "engine/qrcode/data_block.h"
#include "engine/qrcode/decoded_bit_stream_parser.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace pavonis {

void TQRCodeDecoderMetaData::applyMirroredCorrection(TResultPoints& points) const {
    if (!Fmirrored || points.size() < 3) {
        return;
    }
    std::swap(points[0], points[2]);
}

TQRDecoder::TQRDecoder() : rsDecoder(QRCodeGF256()) {}

std::unique_ptr<TDecoderResult> TQRDecoder::decode(const std::vector<std::vector<bool>>& image,
                                                   const TDecodeHints* hints) const {
    const auto dimension = static_cast<int32_t>(image.size());
    if (dimension == 0) {
        return nullptr;
    }
    TBitMatrix bits(dimension);
    for (int32_t i = 0; i < dimension; ++i) {
        const std::vector<bool>& row = image[static_cast<size_t>(i)];
        for (int32_t j = 0; j < dimension && j < static_cast<int32_t>(row.size()); ++j) {
            if (row[static_cast<size_t>(j)]) {
                bits.setBit(j, i);
            }
        }
    }
    return decode(bits, hints);
}

std::unique_ptr<TDecoderResult> TQRDecoder::decode(TBitMatrix& bits, const TDecodeHints* hints) const {
    const auto parser = qrcode::TBitMatrixParser::createBitMatrixParser(bits);
    if (!parser) {
        return nullptr;
    }
    if (auto result = decodeWithParser(*parser, hints)) {
        return result;
    }

    // Second attempt: the symbol may be printed mirrored. Put the mask back,
    // read format and version with x and y swapped, then transpose the grid
    // so the codewords come out in their normal order.
    parser->remask();
    parser->setMirror(true);
    if (parser->readVersion() == nullptr || !parser->readFormatInformation()) {
        return nullptr;
    }
    parser->mirror();
    auto result = decodeWithParser(*parser, hints);
    if (result) {
        result->Mirrored = true;
    }
    return result;
}

std::unique_ptr<TDecoderResult> TQRDecoder::decodeWithParser(qrcode::TBitMatrixParser& parser,
                                                             const TDecodeHints* hints) const {
    const qrcode::TVersion* version = parser.readVersion();
    if (version == nullptr) {
        return nullptr;
    }
    const auto formatInfo = parser.readFormatInformation();
    if (!formatInfo) {
        return nullptr;
    }
    const TErrorCorrectionLevel& ecLevel = formatInfo->ErrorCorrectionLevel();

    const std::vector<uint8_t> codewords = parser.readCodewords();
    if (codewords.empty()) {
        return nullptr;
    }
    std::vector<qrcode::TDataBlock> dataBlocks =
        qrcode::TDataBlock::getDataBlocks(codewords, *version, ecLevel);

    size_t total = 0;
    for (const qrcode::TDataBlock& block : dataBlocks) {
        total += static_cast<size_t>(block.numDataCodewords());
    }
    int32_t errorsCorrected = 0;
    int32_t errorCapacity = 0;
    for (qrcode::TDataBlock& block : dataBlocks) {
        int32_t corrected = 0;
        if (!correctBlock(block.codewords(), block.numDataCodewords(), corrected)) {
            return nullptr;
        }
        errorsCorrected += corrected;
        errorCapacity += (static_cast<int32_t>(block.codewords().size()) - block.numDataCodewords()) / 2;
    }
    // Gathered only once every block is corrected: a grid that fails costs no buffer.
    std::vector<uint8_t> data;
    data.reserve(total);
    for (const qrcode::TDataBlock& block : dataBlocks) {
        data.insert(data.end(), block.codewords().begin(),
                    block.codewords().begin() + block.numDataCodewords());
    }
    auto result = qrcode::TDecodedBitStreamParser::decode(data, *version, &ecLevel, hints);
    if (result) {
        result->ErrorsCorrected = errorsCorrected;
        result->ErrorCapacity = errorCapacity;
    }
    return result;
}

bool TQRDecoder::correctBlock(std::vector<uint8_t>& codewords, int32_t numDataCodewords,
                              int32_t& corrected) const {
    // QR blocks are far shorter than 256 codewords; the heap copy is only a guard.
    std::array<int32_t, 256> onStack;
    std::vector<int32_t> onHeap;
    std::span<int32_t> values(onStack.data(), std::min(codewords.size(), onStack.size()));
    if (codewords.size() > onStack.size()) {
        onHeap.resize(codewords.size());
        values = onHeap;
    }
    std::copy(codewords.begin(), codewords.end(), values.begin());
    if (!rsDecoder.decode(values, static_cast<int32_t>(codewords.size()) - numDataCodewords)) {
        return false;
    }
    corrected = 0;
    for (size_t i = 0; i < codewords.size(); ++i) {
        corrected += values[i] != codewords[i] ? 1 : 0;
    }
    // Only the data codewords are needed from here on.
    for (int32_t i = 0; i < numDataCodewords; ++i) {
        codewords[static_cast<size_t>(i)] = static_cast<uint8_t>(values[static_cast<size_t>(i)] & 0xFF);
    }
    return true;
}

} // namespace pavonis
