// Data Matrix decoder: a sampled module grid -> corrected data -> text.
//
// decode() finds the version from the grid's size, reads and de-interleaves
// the codewords, corrects each block with Reed-Solomon and hands the data
// codewords to the bit-stream parser. It answers nullptr when the grid is no
// valid symbol size, a block cannot be corrected or the data is malformed.
// The result's ErrorsCorrected and ErrorCapacity tell how much of the
// correction capacity the grid used.
// One decoder serves any number of grids in turn, one thread at a time: it
// keeps its working buffers (the placement matrices, codewords, blocks and
// data bytes) for their storage, and nothing else, between calls.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/decoder_result.h"
#include "engine/common/reed_solomon_decoder.h"
#include "engine/datamatrix/data_block.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis::datamatrix {

class TDataMatrixDecoder {
public:
    TDataMatrixDecoder();

    std::unique_ptr<TDecoderResult> decode(const TBitMatrix& bits) const;

    // A square grid given as rows of booleans (true = dark module).
    std::unique_ptr<TDecoderResult> decode(const std::vector<std::vector<bool>>& image) const;

    // Corrects one block in place; only the data codewords are written back.
    // `corrected` (when given) receives the number of codewords changed.
    bool correctErrors(std::vector<uint8_t>& codewordBytes, int32_t numDataCodewords,
                       int32_t* corrected = nullptr) const;

private:
    TReedSolomonDecoder rsDecoder;
    // Working buffers, refilled by every decode.
    mutable TBitMatrix FMappingMatrix{1};
    mutable TBitMatrix FReadMatrix{1};
    mutable std::vector<uint8_t> FCodewords;
    mutable std::vector<TDataBlock> FDataBlocks;
    mutable std::vector<uint8_t> FResultBytes;
};

} // namespace pavonis::datamatrix
