// Fuzz target: arbitrary data codewords through the QR bit-stream parser, and
// arbitrary module grids through the QR decoder. Neither may throw or touch
// memory outside its buffers; an exception escaping aborts the run.
//
// Input: byte 0 selects the path (bit 7 clear: bit stream, set: grid) and the
// version (low bits mod 40, plus 1); the rest are the codewords, or the grid's
// modules eight to a byte, row after row (missing bytes are light).
#include "engine/qrcode/decoded_bit_stream_parser.h"
#include "engine/qrcode/decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int32_t versionNumber = 1 + (data[0] & 0x7F) % 40;
    const pavonis::qrcode::TVersion& version = pavonis::qrcode::TVersion::getVersionForNumber(versionNumber);
    if ((data[0] & 0x80) == 0) {
        const std::vector<uint8_t> codewords(data + 1, data + size);
        const auto result = pavonis::qrcode::TDecodedBitStreamParser::decode(
            codewords, version, &pavonis::TErrorCorrectionLevel::Q(), nullptr);
        (void)result;
        return 0;
    }
    const int32_t dimension = version.DimensionForVersion();
    pavonis::TBitMatrix grid(dimension);
    size_t bit = 0;
    for (int32_t y = 0; y < dimension; ++y) {
        for (int32_t x = 0; x < dimension; ++x, ++bit) {
            const size_t index = 1 + bit / 8;
            if (index < size && ((data[index] >> (bit % 8)) & 1) != 0) {
                grid.setBit(x, y);
            }
        }
    }
    const auto result = pavonis::TQRDecoder().decode(grid, nullptr);
    (void)result;
    return 0;
}
