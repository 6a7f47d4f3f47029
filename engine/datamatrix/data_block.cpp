// De-interleaving of Data Matrix codewords. Only the 144x144 symbol has blocks
// of two lengths: 8 blocks of 156 data codewords, then 2 of 155.
#include "engine/datamatrix/data_block.h"

#include <span>
#include <stdexcept>
#include <utility>

namespace pavonis::datamatrix {

// Deals a symbol's interleaved codewords out to its Reed-Solomon blocks. The overload that returns
// a list starts from an empty one and leaves the work to the overload that refills the caller's
// list. That one first sizes the blocks from the version's table, then moves a single read offset
// through the raw codewords in three passes: the data codewords the blocks have in common, the
// last data codeword of the longer blocks, and the error-correction codewords.
std::vector<TDataBlock> TDataBlock::getDataBlocks(const std::vector<uint8_t>& rawCodewords,
                                                  const TVersion& version) {
    std::vector<TDataBlock> result;
    getDataBlocks(rawCodewords, version, result);
    return result;
}

size_t TDataBlock::getDataBlocks(const std::vector<uint8_t>& rawCodewords, const TVersion& version,
                                 std::vector<TDataBlock>& blocks) {
    const TVersion::TECBlocks& ecBlocks = version.ecBlocks();
    const int32_t ecCodewords = ecBlocks.ECCodewords();

    size_t count = 0;
    for (const TVersion::TECB& ecBlock : ecBlocks.ECBBlocksValue()) {
        for (int32_t i = 0; i < ecBlock.Count(); ++i) {
            const int32_t numDataCodewords = ecBlock.dataCodewords();
            const auto length = static_cast<size_t>(ecCodewords + numDataCodewords);
            // An entry left from an earlier symbol is resized and zeroed in place, so its vector
            // can keep its storage.
            if (count == blocks.size()) {
                blocks.emplace_back(numDataCodewords, std::vector<uint8_t>(length));
            } else {
                blocks[count].FNumDataCodewords = numDataCodewords;
                blocks[count].FCodewords.assign(length, 0);
            }
            ++count;
        }
    }
    // The list may hold more entries than this symbol has blocks, so the passes below work on the
    // first count entries. The span is taken after the loop because emplace_back can move the
    // entries.
    const std::span<TDataBlock> result(blocks.data(), count);
    const int32_t numResultBlocks = static_cast<int32_t>(result.size());
    const int32_t totalLength = static_cast<int32_t>(result[0].codewords().size());
    const int32_t longerBlocksNumDataCodewords = totalLength - ecCodewords;
    const bool specialVersion = version.versionNumber() == 24;

    // This check keeps the reads below inside rawCodewords. It runs after the blocks were resized,
    // so a throw leaves the list already changed.
    if (static_cast<int32_t>(rawCodewords.size()) != version.TotalCodewords()) {
        throw std::invalid_argument("Arguments error");
    }
    size_t rawCodewordsOffset = 0;
    // The data codewords every block has.
    for (int32_t i = 0; i < longerBlocksNumDataCodewords - 1; ++i) {
        for (TDataBlock& block : result) {
            block.codewords()[static_cast<size_t>(i)] = rawCodewords[rawCodewordsOffset++];
        }
    }
    // The last data codeword, held only by the longer blocks.
    const int32_t numLongerBlocks = specialVersion ? 8 : numResultBlocks;
    for (int32_t j = 0; j < numLongerBlocks; ++j) {
        result[static_cast<size_t>(j)].codewords()[static_cast<size_t>(longerBlocksNumDataCodewords - 1)] =
            rawCodewords[rawCodewordsOffset++];
    }
    // The error-correction codewords. In the 144x144 symbol their interleaving
    // starts with block 8, and the shorter blocks hold them one place earlier.
    for (int32_t i = longerBlocksNumDataCodewords; i < totalLength; ++i) {
        for (int32_t j = 0; j < numResultBlocks; ++j) {
            // In the 144x144 symbol j = 0, 1, 2 go to blocks 8, 9, 0. At i = 156, blocks 8 and 9
            // write to index 155, right behind their 155 data codewords.
            const int32_t jOffset = specialVersion ? (j + 8) % numResultBlocks : j;
            const int32_t iOffset = specialVersion && jOffset > 7 ? i - 1 : i;
            result[static_cast<size_t>(jOffset)].codewords()[static_cast<size_t>(iOffset)] =
                rawCodewords[rawCodewordsOffset++];
        }
    }
    if (rawCodewordsOffset != rawCodewords.size()) {
        throw std::invalid_argument("Arguments error");
    }
    return count;
}

} // namespace pavonis::datamatrix
