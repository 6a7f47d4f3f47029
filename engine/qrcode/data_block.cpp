// De-interleaving the codewords of a QR Code symbol into its blocks.
#include "engine/qrcode/data_block.h"

#include <stdexcept>

namespace pavonis::qrcode {

// Creates the blocks at their final sizes, then deals the codeword stream out to them in three
// passes that share one running offset: the data positions all blocks have, the extra data
// codeword of the longer blocks, and the error correction. The passes must stay in this order,
// because each starts where the last one stopped. Two blocks with 15 data codewords and two with
// 16, each with 18 for correction, take 60 + 2 + 72 = 134 codewords.
std::vector<TDataBlock> TDataBlock::getDataBlocks(const std::vector<uint8_t>& rawCodewords,
                                                  const TVersion& version,
                                                  const TErrorCorrectionLevel& ecLevel) {
    if (static_cast<int64_t>(rawCodewords.size()) != version.TotalCodewords()) {
        throw std::invalid_argument("Invalid arguments");
    }
    const TVersion::TECBlocks& ecBlocks = version.getECBlocksForLevel(ecLevel);
    const int32_t ecCodewords = ecBlocks.ecCodewordsPerBlock();

    std::vector<TDataBlock> result;
    result.reserve(static_cast<size_t>(ecBlocks.NumBlocks()));
    for (const TVersion::TECB& group : ecBlocks.getECBlocks()) {
        for (int32_t i = 0; i < group.count; ++i) {
            result.emplace_back(group.dataCodewords,
                                std::vector<uint8_t>(static_cast<size_t>(group.dataCodewords + ecCodewords)));
        }
    }

    // The groups are ordered short blocks first; longer ones have one more
    // data codeword.
    const size_t shorterTotal = result.front().codewords().size();
    size_t longerStart = result.size();
    // When all blocks are the same length the loop does not run, longerStart stays at the block
    // count and the second pass copies nothing.
    while (result[longerStart - 1].codewords().size() != shorterTotal) {
        --longerStart; // stops at the latest: block 0 is short
    }
    const size_t shorterData = shorterTotal - static_cast<size_t>(ecCodewords);

    size_t offset = 0;
    for (size_t i = 0; i < shorterData; ++i) {
        for (TDataBlock& block : result) {
            block.FCodewords[i] = rawCodewords[offset++];
        }
    }
    for (size_t b = longerStart; b < result.size(); ++b) {
        result[b].FCodewords[shorterData] = rawCodewords[offset++];
    }
    for (size_t i = shorterData; i < shorterTotal; ++i) {
        for (size_t b = 0; b < result.size(); ++b) {
            // Longer blocks already hold data at index shorterData, so their error correction
            // starts one place later: at 16 instead of 15 in the example.
            const size_t index = b < longerStart ? i : i + 1;
            result[b].FCodewords[index] = rawCodewords[offset++];
        }
    }
    return result;
}

} // namespace pavonis::qrcode
