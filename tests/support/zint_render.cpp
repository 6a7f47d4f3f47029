// Renders symbols with libzint for the reader tests (see zint_render.h).
#include "tests/support/zint_render.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <zint.h>

namespace pavonis::test {

namespace {

// Has zint encode and draw a symbol, then copies its raster into a TBitmap that outlives it, with
// red and blue swapped. The zint_symbol sits in a unique_ptr whose deleter calls ZBarcode_Delete,
// so it is released on the throwing paths too. Separately, padBitmap sets a finished frame into a
// larger white one.
struct TZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

TBitmap renderZint(int symbology, std::string_view data, const TZintOptions& options) {
    std::unique_ptr<zint_symbol, TZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        throw std::runtime_error("zint: out of memory");
    }
    symbol->symbology = symbology;
    // zint's raster draws 2 pixels per module at scale 1.
    symbol->scale = static_cast<float>(options.pixelsPerModule) / 2.0f;
    symbol->whitespace_width = options.quietModules;
    symbol->whitespace_height = options.quietRows;
    symbol->height = static_cast<float>(options.height);
    symbol->show_hrt = 0;
    symbol->option_1 = options.option1;
    symbol->option_2 = options.option2;
    symbol->option_3 = options.option3;
    const int rc = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and still leave a usable symbol, so they pass. The
    // message is copied into the exception before unwinding frees the symbol that holds it.
    if (rc >= ZINT_ERROR) {
        throw std::runtime_error(std::string("zint: ") + symbol->errtxt);
    }
    const int32_t width = symbol->bitmap_width;
    const int32_t height = symbol->bitmap_height;
    TBitmap frame(width, height);
    // zint's bitmap is RGB, the frame is BGR.
    for (int32_t y = 0; y < height; ++y) {
        // Rows in zint's buffer follow each other without padding, so row y starts at y * width *
        // 3.
        const unsigned char* src = symbol->bitmap + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        uint8_t* dst = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return frame;
}

TBitmap padBitmap(const TBitmap& frame, int32_t margin) {
    TBitmap padded(frame.Width() + 2 * margin, frame.Height() + 2 * margin);
    for (int32_t y = 0; y < padded.Height(); ++y) {
        std::memset(padded.ScanLine(y), 0xFF, static_cast<size_t>(padded.Stride()));
    }
    for (int32_t y = 0; y < frame.Height(); ++y) {
        // Each row lands margin rows down and margin pixels in, which leaves the white fill as the
        // border. A 20 x 10 frame with margin 5 becomes 30 x 20.
        std::memcpy(padded.ScanLine(y + margin) + margin * TBitmap::BytesPerPixel, frame.ScanLine(y),
                    static_cast<size_t>(frame.Stride()));
    }
    return padded;
}

} // namespace pavonis::test
