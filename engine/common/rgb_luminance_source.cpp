// Colour to grey: the frame conversion and the raw pixel layouts. Integer
// multiply-add and shift per pixel, no floating point.
#include "engine/common/rgb_luminance_source.h"

#include <algorithm>
#include <stdexcept>

namespace pavonis {
namespace {

// Grey of a raw pixel: weights 19562, 38550, 7424 summing to 65536.
uint32_t rawGray(uint32_t r, uint32_t g, uint32_t b) {
    return (19562u * r + 38550u * g + 7424u * b) >> 16;
}

// Mixes grey l with white by transparency: alpha 0 gives (65025 >> 8) = 254.
uint32_t blend(uint32_t a, uint32_t l) {
    return ((a * l) >> 8) + ((65025u - 255u * a) >> 8);
}

// Widen the 5- and 6-bit channels of RGB565 to 8 bits (0 stays 0, the
// largest value becomes 255, the steps between are rounded).
uint32_t widen5(uint32_t c) {
    return (c * 527u + 23u) >> 6;
}
uint32_t widen6(uint32_t c) {
    return (c * 259u + 33u) >> 6;
}

int32_t bytesPerPixel(TBitmapFormat format) {
    switch (format) {
    case TBitmapFormat::Gray8:
        return 1;
    case TBitmapFormat::RGB565:
        return 2;
    case TBitmapFormat::RGB24:
    case TBitmapFormat::BGR24:
        return 3;
    case TBitmapFormat::RGB32:
    case TBitmapFormat::ARGB32:
    case TBitmapFormat::BGR32:
    case TBitmapFormat::BGRA32:
    case TBitmapFormat::RGBA32:
        return 4;
    case TBitmapFormat::Unknown:
        break;
    }
    return 0;
}

TBitmapFormat formatForBytesPerPixel(size_t byteCount, int64_t area) {
    // Without pixels there is no bytes-per-pixel to go by.
    const int64_t perPixel = area > 0 ? static_cast<int64_t>(byteCount) / area : 0;
    switch (perPixel) {
    case 1:
        return TBitmapFormat::Gray8;
    case 2:
        return TBitmapFormat::RGB565;
    case 3:
        return TBitmapFormat::RGB24;
    case 4:
        return TBitmapFormat::RGB32;
    default:
        throw std::invalid_argument(
            "The bitmap format could not be determined. Please specify the correct value.");
    }
}

// Grey value of one pixel in the given layout.
uint8_t pixelGray(TBitmapFormat format, const uint8_t* p) {
    switch (format) {
    case TBitmapFormat::Gray8:
        return p[0];
    case TBitmapFormat::RGB24:
    case TBitmapFormat::RGB32:
        return static_cast<uint8_t>(rawGray(p[0], p[1], p[2]));
    case TBitmapFormat::ARGB32:
        return static_cast<uint8_t>(blend(p[0], rawGray(p[1], p[2], p[3])));
    case TBitmapFormat::BGR24:
    case TBitmapFormat::BGR32:
        return static_cast<uint8_t>(rawGray(p[2], p[1], p[0]));
    case TBitmapFormat::BGRA32:
        return static_cast<uint8_t>(blend(p[3], rawGray(p[2], p[1], p[0])));
    case TBitmapFormat::RGBA32:
        return static_cast<uint8_t>(blend(p[3], rawGray(p[0], p[1], p[2])));
    case TBitmapFormat::RGB565: {
        // Little-endian 16-bit pixel: blue in bits 0-4, green in bits 5-10,
        // red in bits 11-15. Green keeps all six of its bits.
        const uint32_t low = p[0];
        const uint32_t high = p[1];
        const uint32_t b5 = low & 0x1Fu;
        const uint32_t g6 = ((low & 0xE0u) >> 5) | ((high & 0x07u) << 3);
        const uint32_t r5 = (high >> 3) & 0x1Fu;
        return static_cast<uint8_t>(rawGray(widen5(r5), widen6(g6), widen5(b5)));
    }
    case TBitmapFormat::Unknown:
        break;
    }
    return 0;
}

// One row of a blue-green-red frame to grey; the weights 1181, 11721 and
// 3482 sum to 16384. No branch per pixel and no aliasing between the two
// arrays, so the compiler turns the loop into vector code wherever the
// instruction set can gather every third byte.
inline void convertRowBody(const uint8_t* __restrict pixel, uint8_t* __restrict out, int32_t columns) {
    for (int32_t i = 0; i < columns; ++i) {
        const uint32_t blue = pixel[3 * i];
        const uint32_t green = pixel[3 * i + 1];
        const uint32_t red = pixel[3 * i + 2];
        out[i] = static_cast<uint8_t>((3482u * red + 11721u * green + 1181u * blue) >> 14);
    }
}

using TConvertRow = void (*)(const uint8_t*, uint8_t*, int32_t);

void convertRowPlain(const uint8_t* pixel, uint8_t* out, int32_t columns) {
    convertRowBody(pixel, out, columns);
}

// The x86-64 baseline (SSE2) has no byte shuffle, so the plain loop stays
// scalar there. Copies of the same loop compiled for SSSE3 and AVX2 are chosen
// at run time when the processor has them: the same integer arithmetic, so
// the same bytes, on any processor. (Not AVX2 on Windows, whose stack is not
// aligned for 32-byte spills.)
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define PAVONIS_GREY_DISPATCH 1
__attribute__((target("ssse3"))) void convertRowSsse3(const uint8_t* pixel, uint8_t* out, int32_t columns) {
    convertRowBody(pixel, out, columns);
}
#if !defined(_WIN32)
__attribute__((target("avx2"))) void convertRowAvx2(const uint8_t* pixel, uint8_t* out, int32_t columns) {
    convertRowBody(pixel, out, columns);
}
#endif
#endif

// The fastest row conversion this processor runs, chosen once.
TConvertRow rowConversion() {
#if defined(PAVONIS_GREY_DISPATCH)
    static const TConvertRow chosen = [] {
        __builtin_cpu_init();
#if !defined(_WIN32)
        if (__builtin_cpu_supports("avx2")) {
            return &convertRowAvx2;
        }
#endif
        if (__builtin_cpu_supports("ssse3")) {
            return &convertRowSsse3;
        }
        return &convertRowPlain;
    }();
    return chosen;
#else
    return &convertRowPlain;
#endif
}

} // namespace

TRGBLuminanceSource::TRGBLuminanceSource(int32_t width, int32_t height)
    : TBaseLuminanceSource(width, height) {}

TRGBLuminanceSource::TRGBLuminanceSource(const std::vector<uint8_t>& rgbRawBytes, int32_t width,
                                         int32_t height, TBitmapFormat bitmapFormat)
    : TBaseLuminanceSource(width, height) {
    const TBitmapFormat format =
        bitmapFormat == TBitmapFormat::Unknown
            ? formatForBytesPerPixel(rgbRawBytes.size(), static_cast<int64_t>(width) * height)
            : bitmapFormat;
    const size_t step = static_cast<size_t>(bytesPerPixel(format));
    // Stop when either the input pixels or the grey bytes run out.
    const size_t count = std::min(rgbRawBytes.size() / step, luminances.size());
    if (format == TBitmapFormat::Gray8) {
        std::copy_n(rgbRawBytes.begin(), count, luminances.begin());
        return;
    }
    const uint8_t* pixel = rgbRawBytes.data();
    for (size_t i = 0; i < count; ++i, pixel += step) {
        luminances[i] = pixelGray(format, pixel);
    }
}

std::unique_ptr<TRGBLuminanceSource> TRGBLuminanceSource::CreateFromBitmap(const TBitmap& sourceBitmap,
                                                                           int32_t width, int32_t height) {
    auto source = std::make_unique<TRGBLuminanceSource>(width, height);
    ConvertBitmap(sourceBitmap, width, height, source->luminances.data());
    return source;
}

void TRGBLuminanceSource::ConvertBitmap(const TBitmap& sourceBitmap, int32_t width, int32_t height,
                                        uint8_t* grey) {
    // Only the part covered by both the frame and the requested size is
    // converted, so a size that differs from the frame cannot write past the
    // grey array or read past the frame.
    const int32_t rows = std::min(sourceBitmap.Height(), height);
    const int32_t columns = std::min(sourceBitmap.Width(), width);
    const TConvertRow convertRow = rowConversion();
    for (int32_t r = 0; r < rows; ++r) {
        convertRow(sourceBitmap.ScanLine(r), grey + static_cast<size_t>(r) * static_cast<size_t>(width),
                   columns);
    }
}

std::unique_ptr<TBaseLuminanceSource>
TRGBLuminanceSource::CreateLuminanceSource(std::vector<uint8_t> grey, int32_t width, int32_t height) const {
    return std::unique_ptr<TRGBLuminanceSource>(
        new TRGBLuminanceSource(TAdoptTag{}, std::move(grey), width, height));
}

} // namespace pavonis
