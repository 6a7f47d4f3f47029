// Fuzz target: arbitrary bytes as a grey camera frame through the whole scan
// (every reader of the default set). Crashes, sanitizer reports and hangs are
// findings; any result or none is fine.
//
// Input: byte 0 = options (bit 0 try harder, bit 1 inversion, bit 2 pure
// barcode); bytes 1-2 = width and 3-4 = height, little-endian, taken modulo
// 1921 and 1081 (frames up to 1920 x 1080); byte 5 = block size (1 + byte
// mod 8 pixels); byte 6 = tile width (1 + byte blocks). The remaining bytes
// are one grey value per block, row after row, forming a tile of that width
// (its height is as many rows as the bytes fill; a missing last block is
// white); the tile repeats over the whole frame. A few bytes thus make a
// large frame full of one pattern (a grid of finder-like squares, a
// textile), and a tile as wide as the frame with one-pixel blocks gives a
// frame of arbitrary pixels.
#include "engine/common/decode_hints.h"
#include "engine/scan/scan_manager.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pavonis;
    constexpr size_t HEADER = 7;
    if (size < HEADER) {
        return 0;
    }
    const uint8_t options = data[0];
    const int32_t width = (data[1] | (data[2] << 8)) % 1921;
    const int32_t height = (data[3] | (data[4] << 8)) % 1081;
    const int32_t block = 1 + data[5] % 8;
    const size_t tileWidth = 1 + size_t{data[6]};
    const uint8_t* tile = data + HEADER;
    const size_t tileBytes = size - HEADER;
    const size_t tileHeight = tileBytes == 0 ? 1 : (tileBytes + tileWidth - 1) / tileWidth;

    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* pixel = frame.ScanLine(y);
        const size_t tileRow = (static_cast<size_t>(y / block) % tileHeight) * tileWidth;
        for (int32_t x = 0; x < width; ++x, pixel += 3) {
            const size_t index = tileRow + static_cast<size_t>(x / block) % tileWidth;
            const uint8_t grey = index < tileBytes ? tile[index] : 255;
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
    auto hints = std::make_unique<TDecodeHints>();
    if (options & 1) {
        hints->put(TDecodeHintType::TRY_HARDER);
    }
    if (options & 2) {
        hints->put(TDecodeHintType::ENABLE_INVERSION);
    }
    if (options & 4) {
        hints->put(TDecodeHintType::PURE_BARCODE);
    }
    // A new scan manager per input keeps runs reproducible (the reader order
    // adapts to the last success).
    TScanManager scanner(TBarcodeFormat::CODABAR, std::move(hints));
    const std::unique_ptr<TReadResult> result = scanner.Scan(frame);
    if (result && result->text().size() > (1u << 20)) {
        __builtin_trap(); // a text longer than any symbol can hold
    }
    return 0;
}
