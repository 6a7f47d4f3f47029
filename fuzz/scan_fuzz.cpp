// Fuzz target: arbitrary bytes as a grey camera frame through the whole scan
// (every reader of the default set). Crashes, sanitizer reports and hangs are
// findings; any result or none is fine.
//
// Input: byte 0 = options (bit 0 try harder, bit 1 inversion, bit 2 pure
// barcode), byte 1 = width, byte 2 = height (0-255 each); then one grey byte
// per pixel, row after row (missing pixels are white).
#include "engine/common/decode_hints.h"
#include "engine/scan/scan_manager.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pavonis;
    if (size < 3) {
        return 0;
    }
    const uint8_t options = data[0];
    const int32_t width = data[1];
    const int32_t height = data[2];
    TBitmap frame(width, height);
    size_t next = 3;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* pixel = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x, pixel += 3) {
            const uint8_t grey = next < size ? data[next++] : 255;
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
