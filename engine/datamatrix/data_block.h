// One Reed-Solomon block of a Data Matrix symbol, and the de-interleaving of
// a symbol's codewords into its blocks.
//
// The codewords of a symbol are interleaved byte by byte over its blocks:
// first the data codewords, then the error-correction codewords.
#pragma once

#include "engine/datamatrix/version.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace pavonis::datamatrix {

class TDataBlock {
public:
    TDataBlock(int32_t numDataCodewords, std::vector<uint8_t> codewords)
        : Fcodewords(std::move(codewords)), FNumDataCodewords(numDataCodewords) {}

    // Data codewords first, then the block's error-correction codewords.
    std::vector<uint8_t>& codewords() { return Fcodewords; }
    const std::vector<uint8_t>& codewords() const { return Fcodewords; }
    int32_t NumDataCodewords() const { return FNumDataCodewords; }

    // Splits the version's totalCodewords() codewords into its blocks, group
    // by group in table order. Throws std::invalid_argument ("Arguments
    // error") when rawCodewords does not have exactly that length.
    static std::vector<TDataBlock> getDataBlocks(const std::vector<uint8_t>& rawCodewords,
                                                 const TVersion& version);

private:
    std::vector<uint8_t> Fcodewords;
    int32_t FNumDataCodewords;
};

} // namespace pavonis::datamatrix
