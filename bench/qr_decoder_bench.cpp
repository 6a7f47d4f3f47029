// Speed of the QR data path: decoding a sampled version 10 grid (format,
// unmasking, codeword extraction, Reed-Solomon, bit stream with ECI, byte,
// numeric and alphanumeric segments), the mirrored second attempt, and the
// character-set guess.
#include "engine/qrcode/decoder.h"
#include "engine/qrcode/string_utils.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A version 10-M symbol rendered by zint (--dump: each row as hexadecimal
// digits, the first module in the highest bit; a lone digit is 4 modules)
// holding "Pavonis 0123456789012345 ABCDEFGHIJKLMN caf\u00E9
// \u65E5\u672C\u8A9E https://example.org/a?b=c" with ECI 26.
const char* const VERSION_10_ROWS[] = {
    "FE 71 9B 41 3B FF 3F 8", "82 DB 95 CE 11 3D 20 8", "BA 2C D7 28 D0 C7 2E 8", "BA 75 DC 12 F4 F9 2E 8",
    "BA F6 E6 BE 56 59 2E 8", "82 52 C2 62 D6 DE 20 8", "FE AA AA AA AA AA BF 8", "00 2E 8F 62 44 44 80 0",
    "AA 69 55 7E E4 E9 89 0", "4C 5B 75 2C 40 45 42 8", "42 F9 53 06 F8 EB E8 8", "E4 D2 50 35 73 35 32 8",
    "7B EE 3B B7 50 14 93 0", "80 7F 01 5D DA BE BD 0", "03 E1 4D F7 32 30 36 8", "B8 7E 91 43 E5 64 85 0",
    "32 E5 40 E9 6E EE 1E 8", "24 36 D2 E2 05 65 A2 0", "46 A8 14 4A CE 4F 58 8", "A0 12 28 D4 33 6B 1A 0",
    "67 19 AB D6 91 59 3A 8", "95 A5 89 5D BB C3 2D 0", "C7 55 9D F7 33 0B 5B 0", "4D 93 9B 44 40 44 47 8",
    "72 60 A2 EA E6 FF EB 0", "48 1F 0A A4 4A 45 40 0", "5F 87 E6 7E E0 EF FA 8", "B8 BA A6 E3 25 35 8A 0",
    "EA AF 7A EB 15 16 A8 8", "A8 86 DF 23 A5 BD 8D 8", "4F AF 7B BF 39 32 FE 8", "FC A2 9D D4 25 C5 94 0",
    "57 EB 86 B8 CF ED CF 0", "4C 60 26 F4 04 C6 EB 0", "66 9D 34 32 8E 6B 41 8", "08 77 A0 BC 73 73 4B 8",
    "36 FE 4F DC D1 B0 3A 0", "ED D9 6D 16 DA 1B 15 0", "1F 61 A9 9C 32 72 BF 0", "A9 92 51 54 44 65 95 8",
    "83 63 86 CA EE D6 6F 0", "80 32 0E C8 C4 24 60 0", "C3 99 B8 23 6E A6 56 8", "D1 63 0C A9 2D 2B 64 0",
    "BB A0 83 DD 1D 09 BA 8", "E9 04 61 17 AB B2 91 0", "A7 2E E7 9D 2D 2A A7 0", "F9 E6 CB 54 46 45 C1 8",
    "02 CE 6C BE E6 EF F9 0", "00 AB 36 62 58 45 8A 8", "FE 45 D7 EA FC EB A8 0", "82 2E A8 E3 33 34 8B 0",
    "BA 94 9D BF 70 95 FB 8", "BA 46 3D 15 9A BE 34 0", "BA E9 CF D7 12 B6 96 8", "82 65 9B 78 E5 C4 3C 8",
    "FE 9F FA D3 6E 4E B7 8",
};

constexpr int32_t DIMENSION = 57;

pavonis::TBitMatrix version10Grid(bool transposed) {
    pavonis::TBitMatrix bits(DIMENSION);
    for (int32_t y = 0; y < DIMENSION; ++y) {
        std::istringstream row(VERSION_10_ROWS[y]);
        std::string token;
        int32_t x = 0;
        while (row >> token) {
            const auto value = std::stoul(token, nullptr, 16);
            for (auto b = static_cast<int32_t>(4 * token.size()) - 1; b >= 0 && x < DIMENSION; --b, ++x) {
                if ((value >> b) & 1) {
                    bits.setBit(transposed ? y : x, transposed ? x : y);
                }
            }
        }
    }
    return bits;
}

void decodeLoop(benchmark::State& state, bool transposed) {
    const pavonis::TBitMatrix grid = version10Grid(transposed);
    const pavonis::TQRDecoder decoder;
    for (auto _ : state) {
        pavonis::TBitMatrix bits = grid; // the decoder unmasks in place
        auto result = decoder.decode(bits, nullptr);
        if (!result) {
            state.SkipWithError("grid did not decode");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_DecodeVersion10Grid(benchmark::State& state) {
    decodeLoop(state, false);
}
BENCHMARK(BM_DecodeVersion10Grid);

void BM_DecodeMirroredVersion10Grid(benchmark::State& state) {
    decodeLoop(state, true);
}
BENCHMARK(BM_DecodeMirroredVersion10Grid);

void BM_GuessEncoding100Bytes(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < 100; ++i) {
        bytes.push_back(static_cast<uint8_t>(i % 2 == 0 ? 'a' + i % 26 : 0xE9));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(pavonis::TStringUtils::guessEncoding(bytes, nullptr));
    }
}
BENCHMARK(BM_GuessEncoding100Bytes);

} // namespace
