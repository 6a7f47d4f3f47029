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
        std::uniform_int_distribution<int32_t> value(0, gf.Size() - 1);
        // Long blocks are slow to correct under the sanitizers: fewer trials there.
        const int trials = c.total > 100 ? 2 : 4;
        for (int32_t errors = 0; errors <= c.ecCount / 2; ++errors) {
            for (int trial = 0; trial < trials; ++trial) {
                std::vector<int32_t> data(static_cast<size_t>(c.total - c.ecCount));
                for (int32_t& d : data) {
                    d = value(random);
                }
                const std::vector<int32_t> original = encode(gf, data, c.ecCount);
                std::vector<int32_t> received = original;
                corrupt(received, errors, gf.Size(), random);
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
        std::uniform_int_distribution<int32_t> value(0, gf.Size() - 1);
        const int32_t maxErrors = std::min(c.total, c.ecCount + 4);
        const int trials = c.total > 100 ? 2 : 8;
        for (int32_t errors = c.ecCount / 2 + 1; errors <= maxErrors; ++errors) {
            for (int trial = 0; trial < trials; ++trial) {
                std::vector<int32_t> data(static_cast<size_t>(c.total - c.ecCount));
                for (int32_t& d : data) {
                    d = value(random);
                }
                std::vector<int32_t> received = encode(gf, data, c.ecCount);
                corrupt(received, errors, gf.Size(), random);
                if (decoder.decode(received, c.ecCount)) {
                    EXPECT_TRUE(isCodeword(gf, received, c.ecCount))
                        << c.fieldName << " " << c.total << "/" << c.ecCount << " errors " << errors;
                }
            }
        }
    }
}

TEST(ReedSolomonDecoder, CleanBlocksAndNoCheckCodewordsAreLeftAlone) {
    const TGenericGF& gf = QRCodeGF256();
    const TReedSolomonDecoder decoder(gf);
    const std::vector<int32_t> clean =
        encode(gf, {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236}, 13);
    std::vector<int32_t> received = clean;
    EXPECT_TRUE(decoder.decode(received, 13));
    EXPECT_EQ(received, clean);
    // twoS = 0: nothing can be checked, so nothing changes, even a wrong block.
    std::vector<int32_t> arbitrary{1, 2, 3, 4};
    EXPECT_TRUE(decoder.decode(arbitrary, 0));
    EXPECT_EQ(arbitrary, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(ReedSolomonDecoder, SingleErrorAtEveryPositionOfAFullLengthBlock) {
    // A single error gives a locator of degree 1, whose location is read
    // straight from its x coefficient.
    for (const auto field : {QRCodeGF256, DataMatrixGF256}) {
        const TGenericGF& gf = field();
        const TReedSolomonDecoder decoder(gf);
        std::vector<int32_t> data(245);
        for (size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<int32_t>((i * 7 + 3) % 256);
        }
        const std::vector<int32_t> original = encode(gf, data, 10);
        for (size_t position = 0; position < original.size(); ++position) {
            std::vector<int32_t> received = original;
            received[position] ^= 0xA5;
            ASSERT_TRUE(decoder.decode(received, 10)) << position;
            ASSERT_EQ(received, original) << position;
        }
    }
}

TEST(ReedSolomonDecoder, ErrorsOutsideAShortenedBlockAreRefused) {
    // A 10-codeword block whose syndromes are those of a single error at x^10,
    // one place before the block: the locator finds that one location, which
    // no entry of the block holds.
    const TGenericGF& gf = QRCodeGF256();
    const TReedSolomonDecoder decoder(gf);
    const std::vector<int32_t> original = encode(gf, {1, 2, 3, 4, 5, 6}, 4);
    // 0x33 x^10 + r(x) is a codeword, so r(x) has the syndromes of 0x33 x^10.
    const std::vector<int32_t> shifted = encode(gf, {0x33, 0, 0, 0, 0, 0, 0}, 4);
    std::vector<int32_t> received = original;
    for (size_t i = 0; i < 4; ++i) {
        received[6 + i] ^= shifted[7 + i];
    }
    EXPECT_FALSE(decoder.decode(received, 4));
}

TEST(ReedSolomonDecoder, NonZeroSyndromesWithALocatorOfDegreeZeroFail) {
    // Three errors at positions 0, 1, 2 with magnitudes chosen so that the
    // syndromes S_2 and S_3 vanish: the syndrome polynomial then has degree
    // below twoS / 2, the locator stays the constant 1, and no location is
    // found although the block is not a codeword.
    const TGenericGF& gf = QRCodeGF256();
    const TReedSolomonDecoder decoder(gf);
    const std::vector<int32_t> original = encode(gf, {9, 8, 7, 6, 5, 4}, 4);
    bool found = false;
    for (int32_t m2 = 1; m2 < 256 && !found; ++m2) {
        for (int32_t m3 = 1; m3 < 256 && !found; ++m3) {
            std::vector<int32_t> received = original;
            received[0] ^= 1;
            received[1] ^= m2;
            received[2] ^= m3;
            const TGenericGFPoly poly(gf, received);
            if (poly.evaluateAt(gf.exp(2)) != 0 || poly.evaluateAt(gf.exp(3)) != 0) {
                continue;
            }
            found = true;
            ASSERT_FALSE(isCodeword(gf, received, 4));
            EXPECT_FALSE(decoder.decode(received, 4));
        }
    }
    ASSERT_TRUE(found);
}

} // namespace
} // namespace pavonis
