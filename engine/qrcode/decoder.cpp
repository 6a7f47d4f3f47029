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
    if (!FMirrored || points.size() < 3) {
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
    if (!qrcode::TBitMatrixParser::acceptsGrid(bits)) {
        return nullptr;
    }
    qrcode::TBitMatrixParser parser(bits);
    if (auto result = decodeWithParser(parser, hints)) {
        return result;
    }

    // Second attempt: the symbol may be printed mirrored. Put the mask back,
    // read format and version with x and y swapped, then transpose the grid
    // so the codewords come out in their normal order.
    parser.remask();
    parser.setMirror(true);
    if (parser.readVersion() == nullptr || !parser.readFormatInformation()) {
        return nullptr;
    }
    parser.mirror();
    auto result = decodeWithParser(parser, hints);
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

    std::vector<uint8_t>& codewords = FCodewords;
    if (!parser.readCodewords(codewords)) {
        return nullptr;
    }
    // The blocks are corrected where they lie in the interleaved stream (the
    // layout TDataBlock::getDataBlocks splits out): data codeword k of every
    // block, then the extra data codeword of the longer blocks, then error-
    // correction codeword j of every block.
    const qrcode::TVersion::TECBlocks& ecBlocks = version->getECBlocksForLevel(ecLevel);
    const auto ecCodewords = static_cast<size_t>(ecBlocks.ecCodewordsPerBlock());
    const auto numBlocks = static_cast<size_t>(ecBlocks.NumBlocks());
    const std::vector<qrcode::TVersion::TECB>& groups = ecBlocks.getECBlocks();
    // Groups run short blocks first; a second group has one more data codeword.
    const auto shorterData = static_cast<size_t>(groups.front().dataCodewords);
    size_t shorterBlocks = 0;
    size_t total = 0;
    for (const qrcode::TVersion::TECB& group : groups) {
        if (static_cast<size_t>(group.dataCodewords) == shorterData) {
            shorterBlocks += static_cast<size_t>(group.count);
        }
        total += static_cast<size_t>(group.count) * static_cast<size_t>(group.dataCodewords);
    }
    const size_t longerBlocks = numBlocks - shorterBlocks;
    const size_t ecStart = shorterData * numBlocks + longerBlocks;
    if (ecStart + ecCodewords * numBlocks != codewords.size()) {
        return nullptr;
    }

    std::vector<uint8_t>& data = FData;
    data.resize(total);
    size_t dataOffset = 0;
    int32_t errorsCorrected = 0;
    int32_t errorCapacity = 0;
    // QR blocks hold at most 30 error-correction and well under 256 codewords
    // in all; the size check below only guards against a wrong table.
    std::array<int32_t, 256> onStack;
    std::array<uint8_t, 256> received;
    for (size_t b = 0; b < numBlocks; ++b) {
        const bool longer = b >= shorterBlocks;
        const size_t numData = shorterData + (longer ? 1 : 0);
        const size_t blockSize = numData + ecCodewords;
        if (blockSize > onStack.size()) {
            return nullptr;
        }
        for (size_t k = 0; k < shorterData; ++k) {
            received[k] = codewords[k * numBlocks + b];
        }
        if (longer) {
            received[shorterData] = codewords[shorterData * numBlocks + (b - shorterBlocks)];
        }
        for (size_t e = 0; e < ecCodewords; ++e) {
            received[numData + e] = codewords[ecStart + e * numBlocks + b];
        }
        std::copy(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(blockSize), onStack.begin());
        if (!rsDecoder.decode(std::span<int32_t>(onStack.data(), blockSize), static_cast<int32_t>(ecCodewords))) {
            return nullptr;
        }
        for (size_t i = 0; i < blockSize; ++i) {
            errorsCorrected += onStack[i] != received[i] ? 1 : 0;
        }
        errorCapacity += static_cast<int32_t>(ecCodewords) / 2;
        // Only the data codewords are needed from here on.
        for (size_t i = 0; i < numData; ++i) {
            data[dataOffset++] = static_cast<uint8_t>(onStack[i] & 0xFF);
        }
    }
    auto result = qrcode::TDecodedBitStreamParser::decode(data, *version, &ecLevel, hints);
    if (result) {
        result->ErrorsCorrected = errorsCorrected;
        result->ErrorCapacity = errorCapacity;
    }
    return result;
}

} // namespace pavonis
