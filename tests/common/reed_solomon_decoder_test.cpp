#include "engine/common/generic_gf.h"
#include "engine/common/generic_gf_poly.h"
#include "engine/common/reed_solomon_decoder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pavonis {
namespace {

// A systematic Reed-Solomon encoder written independently of the decoder: the
// check codewords are the remainder of data(x) * x^ecCount divided by the
// generator polynomial prod_{i < ecCount} (x - alpha^(i + base)).
std::vector<int32_t> encode(const TGenericGF& gf, const std::vector<int32_t>& data, int32_t ecCount) {
    std::vector<int32_t> generator{1};
    for (int32_t i = 0; i < ecCount; ++i) {
        const int32_t root = gf.exp(i + gf.GeneratorBase());
        std::vector<int32_t> next(generator.size() + 1, 0);
        for (size_t j = 0; j < generator.size(); ++j) {
            next[j] ^= generator[j];
            next[j + 1] ^= gf.multiply(generator[j], root);
        }
        generator = std::move(next);
    }
    std::vector<int32_t> remainder(static_cast<size_t>(ecCount), 0);
    for (const int32_t d : data) {
        const int32_t factor = d ^ remainder[0];
        std::rotate(remainder.begin(), remainder.begin() + 1, remainder.end());
        remainder.back() = 0;
        for (size_t j = 0; j < remainder.size(); ++j) {
            remainder[j] ^= gf.multiply(generator[j + 1], factor);
        }
    }
    std::vector<int32_t> block(data);
    block.insert(block.end(), remainder.begin(), remainder.end());
    return block;
}

bool isCodeword(const TGenericGF& gf, const std::vector<int32_t>& block, int32_t ecCount) {
    const TGenericGFPoly poly(gf, block);
    for (int32_t i = 0; i < ecCount; ++i) {
        if (poly.evaluateAt(gf.exp(i + gf.GeneratorBase())) != 0) {
            return false;
        }
    }
    return true;
}

// Changes `count` distinct codewords of the block to different values.
void corrupt(std::vector<int32_t>& block, int32_t count, int32_t fieldSize, std::mt19937& random) {
    std::vector<size_t> positions(block.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        positions[i] = i;
    }
    std::shuffle(positions.begin(), positions.end(), random);
    std::uniform_int_distribution<int32_t> delta(1, fieldSize - 1);
    for (int32_t k = 0; k < count; ++k) {
        block[positions[static_cast<size_t>(k)]] ^= delta(random);
    }
}

struct BlockCase {
    const char* fieldName;
    const TGenericGF& (*field)();
    int32_t total;
    int32_t ecCount;
};

const BlockCase kBlockCases[] = {
    {"QR", QRCodeGF256, 26, 7},
    {"QR", QRCodeGF256, 26, 10},
    {"QR", QRCodeGF256, 44, 26},
    {"QR", QRCodeGF256, 255, 30},
    {"QR", QRCodeGF256, 255, 32},
    {"QR", QRCodeGF256, 8, 5},
    {"DataMatrix", DataMatrixGF256, 8, 5},
    {"DataMatrix", DataMatrixGF256, 30, 12},
    {"DataMatrix", DataMatrixGF256, 218, 62},
    {"DataMatrix", DataMatrixGF256, 255, 28},
};

TEST(ReedSolomonDecoder, RestoresBlocksWithUpToHalfTheCheckCodewordsWrong) {
    std::mt19937 random(20261215);
    for (const BlockCase& c : kBlockCases) {
        const TGenericGF& gf = c.field();
        const TReedSolomonDecoder decoder(gf);
        std::uniform_int_distribution<int32_t> value(0, gf.size() - 1);
        for (int32_t errors = 0; errors <= c.ecCount / 2; ++errors) {
            for (int trial = 0; trial < 4; ++trial) {
                std::vector<int32_t> data(static_cast<size_t>(c.total - c.ecCount));
                for (int32_t& d : data) {
                    d = value(random);
                }
                const std::vector<int32_t> original = encode(gf, data, c.ecCount);
                std::vector<int32_t> received = original;
                corrupt(received, errors, gf.size(), random);
                ASSERT_TRUE(decoder.decode(received, c.ecCount))
                    << c.fieldName << " " << c.total << "/" << c.ecCount << " errors " << errors;
                ASSERT_EQ(received, original)
                    << c.fieldName << " " << c.total << "/" << c.ecCount << " errors " << errors;
            }
        }
    }
}

TEST(ReedSolomonDecoder, TooManyErrorsFailOrGiveAValidCodeword) {
    std::mt19937 random(77);
    for (const BlockCase& c : kBlockCases) {
        const TGenericGF& gf = c.field();
        const TReedSolomonDecoder decoder(gf);
        std::uniform_int_distribution<int32_t> value(0, gf.size() - 1);
        const int32_t maxErrors = std::min(c.total, c.ecCount + 4);
        for (int32_t errors = c.ecCount / 2 + 1; errors <= maxErrors; ++errors) {
            for (int trial = 0; trial < 8; ++trial) {
                std::vector<int32_t> data(static_cast<size_t>(c.total - c.ecCount));
                for (int32_t& d : data) {
                    d = value(random);
                }
                std::vector<int32_t> received = encode(gf, data, c.ecCount);
                corrupt(received, errors, gf.size(), random);
                if (decoder.decode(received, c.ecCount)) {
                    EXPECT_TRUE(isCodeword(gf, received, c.ecCount))
                        << c.fieldName << " " << c.total << "/" << c.ecCount << " errors " << errors;
                }
            }
        }
    }
}

} // namespace
} // namespace pavonis
