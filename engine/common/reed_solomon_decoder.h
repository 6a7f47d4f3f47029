// TReedSolomonDecoder: corrects one Reed-Solomon block in place.
//
// The block holds the data codewords first and the twoS error-correction
// codewords last, one codeword per integer, each in 0 ... field.size() - 1.
// decode() finds and repairs up to twoS / 2 wrong codewords and answers true
// with the corrected block in `received`. It answers false for a block it
// cannot correct; `received` may then already hold some corrections, and the
// caller discards the whole block. It never throws for block contents.
//
// The decoder only refers to its field (not owned) and keeps no other state,
// so one decoder serves any number of blocks.
//
//   pavonis::TReedSolomonDecoder rs(pavonis::QRCodeGF256());
//   if (!rs.decode(codewords, ecCodewords)) { /* the symbol is unreadable */ }
#pragma once

#include "engine/common/generic_gf.h"
#include "engine/common/generic_gf_poly.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pavonis {

class TReedSolomonDecoder {
public:
    explicit TReedSolomonDecoder(const TGenericGF& gf) : field(gf) {}

    bool decode(std::vector<int32_t>& received, int32_t twoS) const;

private:
    // Solves the key equation by the Euclidean algorithm on x^R and the syndrome
    // polynomial: {error locator sigma, error evaluator omega}, or nothing.
    std::optional<std::pair<TGenericGFPoly, TGenericGFPoly>>
    euclideanReduce(TGenericGFPoly a, TGenericGFPoly b, int32_t R) const;
    // The error locations X_k (inverses of sigma's roots), or nothing when sigma
    // does not have as many distinct roots as its degree.
    std::optional<std::vector<int32_t>> chienSearch(const TGenericGFPoly& errorLocator) const;
    // Forney's formula: the error value at each location, in the same order.
    std::vector<int32_t> forneyMagnitudes(const TGenericGFPoly& errorEvaluator,
                                          const std::vector<int32_t>& errorLocations) const;

    const TGenericGF& field;
};

} // namespace pavonis
