// Reed-Solomon decoding of one full-length 255-codeword block of the QR field
// (223 data + 32 check codewords): clean, and with 16 wrong codewords, the
// most the block can repair.
#include "engine/common/generic_gf.h"
#include "engine/common/reed_solomon_decoder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using pavonis::TGenericGF;

constexpr int32_t kTotal = 255;
constexpr int32_t kCheck = 32;

// Systematic encoding: the check codewords are data(x) x^kCheck mod g(x).
std::vector<int32_t> encodedBlock(const TGenericGF& gf) {
    // Multiplies out the factors (x + root), highest power first; adding and subtracting are both
    // XOR here. It ends with kCheck + 1 coefficients, the first of them 1.
    std::vector<int32_t> generator{1};
    for (int32_t i = 0; i < kCheck; ++i) {
        const int32_t root = gf.exp(i + gf.GeneratorBase());
        std::vector<int32_t> next(generator.size() + 1, 0);
        for (size_t j = 0; j < generator.size(); ++j) {
            next[j] ^= generator[j];
            next[j + 1] ^= gf.multiply(generator[j], root);
        }
        generator = std::move(next);
    }
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> value(0, 255);
    std::vector<int32_t> block(kTotal - kCheck);
    for (int32_t& d : block) {
        d = value(random);
    }
    std::vector<int32_t> remainder(kCheck, 0);
    for (const int32_t d : block) {
        // One step of long division. The generator's leading 1 would just cancel factor, so the
        // loop below starts at generator[j + 1]; the old front value that rotate brings to the
        // back must be cleared first.
        const int32_t factor = d ^ remainder[0];
        std::rotate(remainder.begin(), remainder.begin() + 1, remainder.end());
        remainder.back() = 0;
        for (size_t j = 0; j < remainder.size(); ++j) {
            remainder[j] ^= gf.multiply(generator[j + 1], factor);
        }
    }
    block.insert(block.end(), remainder.begin(), remainder.end());
    return block;
}

void BM_DecodeBlock(benchmark::State& state) {
    const TGenericGF& gf = pavonis::QRCodeGF256();
    const pavonis::TReedSolomonDecoder decoder(gf);
    std::vector<int32_t> corrupted = encodedBlock(gf);
    const auto errors = static_cast<size_t>(state.range(0));
    for (size_t k = 0; k < errors; ++k) {
        // Positions lie 15 apart, so no codeword is hit twice, and k + 1 is not zero, so each hit
        // is a real change. With 16 errors the last index is 15 * 15 + 3 = 228, inside the block
        // of 255.
        corrupted[k * 15 + 3] ^= static_cast<int32_t>(k + 1);
    }
    std::vector<int32_t> received;
    for (auto _ : state) {
        // Restores the damaged block, so that a repair made in place cannot carry over; the copy
        // counts towards the measured time.
        received = corrupted;
        const bool ok = decoder.decode(received, kCheck);
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("block not corrected");
            break;
        }
    }
}
BENCHMARK(BM_DecodeBlock)->Arg(0)->Arg(16);

} // namespace
