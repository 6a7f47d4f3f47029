// Drives placement, de-interleaving, correction and bit-stream decoding.
#include "engine/datamatrix/decoder.h"

#include "engine/common/generic_gf.h"
#include "engine/datamatrix/bit_matrix_parser.h"
#include "engine/datamatrix/data_block.h"
#include "engine/datamatrix/decoded_bit_stream_parser.h"

#include <algorithm>
#include <array>
#include <span>

namespace pavonis::datamatrix {

// Takes a module grid to decoded text through a chain of steps that share the decoder's working
// buffers. The parser fills the codeword buffer, the block splitter deals it out, Reed-Solomon
// correction repairs the blocks in place, and their data codewords are gathered for the bit-stream
// parser. The order matters, since the later buffers are built from the earlier ones. The overload
// for rows of booleans builds a bit matrix and joins the same path.
TDataMatrixDecoder::TDataMatrixDecoder() : rsDecoder(DataMatrixGF256()) {}

std::unique_ptr<TDecoderResult>
TDataMatrixDecoder::decode(const std::vector<std::vector<bool>>& image) const {
    const int32_t dimension = static_cast<int32_t>(image.size());
    if (dimension == 0) {
        return nullptr;
    }
    TBitMatrix bits(dimension);
    for (int32_t i = 0; i < dimension; ++i) {
        const std::vector<bool>& row = image[static_cast<size_t>(i)];
        // The grid is as wide as it has rows: a shorter row leaves its missing modules light, and
        // a longer one is cut off.
        for (int32_t j = 0; j < dimension && j < static_cast<int32_t>(row.size()); ++j) {
            if (row[static_cast<size_t>(j)]) {
                bits.setBit(j, i, true);
            }
        }
    }
    return decode(bits);
}

std::unique_ptr<TDecoderResult> TDataMatrixDecoder::decode(const TBitMatrix& bits) const {
    TBitMatrixParser parser(bits, FMappingMatrix, FReadMatrix);
    const TVersion* version = parser.Version();
    if (version == nullptr) {
        return nullptr;
    }
    if (!parser.readCodewords(FCodewords)) {
        return nullptr;
    }
    // A successful read gives exactly TotalCodewords() codewords, which is the length
    // getDataBlocks insists on. Loops below must stop at the returned count, because FDataBlocks
    // may still hold blocks of a larger symbol behind it.
    const size_t dataBlocksCount = TDataBlock::getDataBlocks(FCodewords, *version, FDataBlocks);

    size_t totalBytes = 0;
    for (size_t j = 0; j < dataBlocksCount; ++j) {
        totalBytes += static_cast<size_t>(FDataBlocks[j].numDataCodewords());
    }
    std::vector<uint8_t>& resultBytes = FResultBytes;
    resultBytes.assign(totalBytes, 0);

    // The data codewords are interleaved again in the result: block j's byte i
    // goes to i * blocks + j, the order the encoder wrote them in.
    int32_t errorsCorrected = 0;
    int32_t errorCapacity = 0;
    for (size_t j = 0; j < dataBlocksCount; ++j) {
        TDataBlock& dataBlock = FDataBlocks[j];
        const int32_t numDataCodewords = dataBlock.numDataCodewords();
        int32_t corrected = 0;
        if (!correctErrors(dataBlock.codewords(), numDataCodewords, &corrected)) {
            return nullptr;
        }
        errorsCorrected += corrected;
        // Correcting one unknown error takes two error-correction codewords, hence the half: a
        // block with 10 of them can repair 5.
        errorCapacity += (static_cast<int32_t>(dataBlock.codewords().size()) - numDataCodewords) / 2;
        for (size_t i = 0; i < static_cast<size_t>(numDataCodewords); ++i) {
            // With blocks of two lengths this still leaves no gap. In the 144x144 symbol byte 155
            // exists in blocks 0 to 7 and lands at 1550 to 1557, the end of the 1558 data
            // codewords.
            resultBytes[i * dataBlocksCount + j] = dataBlock.codewords()[i];
        }
    }
    std::unique_ptr<TDecoderResult> result = TDecodedBitStreamParser::decode(resultBytes);
    if (result) {
        result->ErrorsCorrected = errorsCorrected;
        result->ErrorCapacity = errorCapacity;
    }
    return result;
}

bool TDataMatrixDecoder::correctErrors(std::vector<uint8_t>& codewordBytes, int32_t numDataCodewords,
                                       int32_t* corrected) const {
    // Data Matrix blocks hold at most 255 codewords; the heap copy is only a guard.
    std::array<int32_t, 256> onStack;
    std::vector<int32_t> onHeap;
    std::span<int32_t> codewordsInts(onStack.data(), std::min(codewordBytes.size(), onStack.size()));
    if (codewordBytes.size() > onStack.size()) {
        onHeap.resize(codewordBytes.size());
        codewordsInts = onHeap;
    }
    std::copy(codewordBytes.begin(), codewordBytes.end(), codewordsInts.begin());
    const int32_t numECCodewords = static_cast<int32_t>(codewordBytes.size()) - numDataCodewords;
    // Correction works on the integer copy, so a block that fails keeps its received codewords.
    if (!rsDecoder.decode(codewordsInts, numECCodewords)) {
        return false;
    }
    if (corrected != nullptr) {
        *corrected = 0;
        // Counting must come before the write-back, while codewordBytes still holds what was read.
        // Repaired error-correction codewords count too.
        for (size_t i = 0; i < codewordBytes.size(); ++i) {
            *corrected += codewordsInts[i] != codewordBytes[i] ? 1 : 0;
        }
    }
    for (size_t i = 0; i < static_cast<size_t>(numDataCodewords); ++i) {
        codewordBytes[i] = static_cast<uint8_t>(codewordsInts[i]);
    }
    return true;
}

} // namespace pavonis::datamatrix
