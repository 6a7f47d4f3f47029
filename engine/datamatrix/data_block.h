// One Reed-Solomon block of a Data Matrix symbol, and the de-interleaving of
// a symbol's codewords into its blocks.
//
// The codewords of a symbol are interleaved byte by byte over its blocks:
// first the data codewords, then the error-correction codewords.
#pragma once

#include "engine/datamatrix/version.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pavonis::datamatrix {

class TDataBlock {
public:
    TDataBlock(int32_t numDataCodewords, std::vector<uint8_t> codewords)
        : FCodewords(std::move(codewords)), FNumDataCodewords(numDataCodewords) {}

    // Data codewords first, then the block's error-correction codewords.
    std::vector<uint8_t>& codewords() { return FCodewords; }
    const std::vector<uint8_t>& codewords() const { return FCodewords; }
    int32_t numDataCodewords() const { return FNumDataCodewords; }

    // Splits the version's TotalCodewords() codewords into its blocks, group
    // by group in table order. Throws std::invalid_argument ("Arguments
    // error") when rawCodewords does not have exactly that length.
    static std::vector<TDataBlock> getDataBlocks(const std::vector<uint8_t>& rawCodewords,
                                                 const TVersion& version);
    // The same into the first n entries of `blocks`, n returned: the list
    // grows when it has fewer, and entries past n are left alone, so a list
    // kept between symbols keeps every block's storage. Same error.
    static size_t getDataBlocks(const std::vector<uint8_t>& rawCodewords, const TVersion& version,
                                std::vector<TDataBlock>& blocks);

private:
    std::vector<uint8_t> FCodewords;
    int32_t FNumDataCodewords;
};

} // namespace pavonis::datamatrix
