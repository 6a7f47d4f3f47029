// Fuzz target: arbitrary data codewords through the Data Matrix bit-stream
// parser, and arbitrary module grids through the Data Matrix decoder. Neither
// may throw or touch memory outside its buffers; an exception escaping aborts
// the run.
//
// Input: byte 0 selects the path. Bit 7 clear: the rest are data codewords
// for the bit-stream parser. Bit 7 set: a module grid for the decoder, of the
// size of version 1 + byte 1 mod 30 when bit 6 is set, otherwise of byte 1
// rows by byte 2 columns (mostly no symbol size at all); the remaining bytes
// are the grid's modules eight to a byte, row after row (missing bytes are
// light).
#include "engine/datamatrix/decoded_bit_stream_parser.h"
#include "engine/datamatrix/decoder.h"
#include "engine/datamatrix/version.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pavonis;
    if (size < 1) {
        return 0;
    }
    if ((data[0] & 0x80) == 0) {
        const std::vector<uint8_t> codewords(data + 1, data + size);
        const auto result = datamatrix::TDecodedBitStreamParser::decode(codewords);
        (void)result;
        return 0;
    }
    if (size < 3) {
        return 0;
    }
    int32_t rows = data[1];
    int32_t columns = data[2];
    size_t next = 3;
    if ((data[0] & 0x40) != 0) {
        const auto& versions = datamatrix::TVersion::versions();
        const datamatrix::TVersion& version = versions[data[1] % versions.size()];
        rows = version.symbolSizeRows();
        columns = version.symbolSizeColumns();
        next = 2;
    }
    if (rows < 1 || columns < 1) {
        return 0;
    }
    TBitMatrix grid(columns, rows);
    size_t bit = 0;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x, ++bit) {
            const size_t index = next + bit / 8;
            if (index < size && ((data[index] >> (bit % 8)) & 1) != 0) {
                grid.setBit(x, y);
            }
        }
    }
    static const datamatrix::TDataMatrixDecoder decoder;
    const auto result = decoder.decode(grid);
    (void)result;
    return 0;
}
