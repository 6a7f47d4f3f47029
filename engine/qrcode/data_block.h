// qrcode::TDataBlock: one error-correction block of a QR Code symbol, split
// out of the interleaved codeword stream.
//
// The symbol writes the first data codeword of every block, then the second,
// and so on; blocks of the second group hold one more data codeword, which
// follows once the shorter blocks are full; the error-correction codewords
// are interleaved the same way after all data.
#pragma once

#include "engine/qrcode/error_correction_level.h"
#include "engine/qrcode/version.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace pavonis::qrcode {

class TDataBlock {
public:
    TDataBlock(int32_t numDataCodewords, std::vector<uint8_t> codewords)
        : FNumDataCodewords(numDataCodewords), FCodewords(std::move(codewords)) {}

    // The blocks of a symbol, in order. Throws std::invalid_argument
    // ("Invalid arguments") unless rawCodewords holds exactly the version's
    // TotalCodewords codewords.
    static std::vector<TDataBlock> getDataBlocks(const std::vector<uint8_t>& rawCodewords,
                                                 const TVersion& version,
                                                 const TErrorCorrectionLevel& ecLevel);

    int32_t numDataCodewords() const { return FNumDataCodewords; }
    // Data codewords followed by error-correction codewords.
    const std::vector<uint8_t>& codewords() const { return FCodewords; }
    std::vector<uint8_t>& codewords() { return FCodewords; }

private:
    int32_t FNumDataCodewords;
    std::vector<uint8_t> FCodewords;
};

} // namespace pavonis::qrcode
