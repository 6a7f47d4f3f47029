// TReedSolomonDecoder: corrects one Reed-Solomon block in place.
//
// The block holds the data codewords first and the twoS error-correction
// codewords last, one codeword per integer, each in 0 ... field.Size() - 1.
// decode() finds and repairs up to twoS / 2 wrong codewords and answers true
// with the corrected block in `received`. It answers false for a block it
// cannot correct; `received` may then already hold some corrections, and the
// caller discards the whole block. It never throws for block contents.
//
// The decoder only refers to its field (not owned) and keeps no other state,
// so one decoder serves any number of blocks. Blocks of up to 255 check
// codewords are decoded without a heap allocation.
//
//   pavonis::TReedSolomonDecoder rs(pavonis::QRCodeGF256());
//   if (!rs.decode(codewords, ecCodewords)) { /* the symbol is unreadable */ }
#pragma once

#include "engine/common/generic_gf.h"
#include "engine/common/generic_gf_poly.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pavonis {

class TReedSolomonDecoder {
public:
    explicit TReedSolomonDecoder(const TGenericGF& gf) : field(gf) {}

    bool decode(std::vector<int32_t>& received, int32_t twoS) const;
    // The same on a block the caller keeps elsewhere (for example on the stack).
    bool decode(std::span<int32_t> received, int32_t twoS) const;

private:
    const TGenericGF& field;
};

} // namespace pavonis
