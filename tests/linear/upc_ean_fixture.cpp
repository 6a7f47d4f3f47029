// Fixtures for the EAN/UPC reader tests (see upc_ean_fixture.h).
#include "tests/linear/upc_ean_fixture.h"

#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"
#include "tests/support/zint_render.h"

#include <stdexcept>

namespace pavonis::test {

// Source, binarizer and bitmap are linked by raw pointers, so all three stay local here and
// outlive the decode call.
std::unique_ptr<TReadResult> decodeFrame(IReader& reader, const TBitmap& frame, const TDecodeHints* hints) {
    auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
    THybridBinarizer binarizer(source.get());
    TBinaryBitmap image(&binarizer);
    return reader.decode(image, hints);
}

std::vector<bool> renderedBars(int symbology, std::string_view data, int32_t pixelsPerModule) {
    TZintOptions options;
    options.pixelsPerModule = pixelsPerModule;
    const TBitmap frame = renderZint(symbology, data, options);
    const uint8_t* line = frame.ScanLine(frame.Height() * 3 / 4);
    std::vector<bool> pixels(static_cast<size_t>(frame.Width()));
    for (int32_t x = 0; x < frame.Width(); ++x) {
        // Pixels take three bytes each; the first one alone decides, and values below 128 count as
        // black.
        pixels[static_cast<size_t>(x)] = line[3 * x] < 128;
    }
    size_t first = 0;
    while (first < pixels.size() && !pixels[first]) {
        ++first;
    }
    // `last` is one past the final black pixel. An all-white row leaves both indices at the row's
    // size, which the check below turns into an exception instead of an empty result.
    size_t last = pixels.size();
    while (last > first && !pixels[last - 1]) {
        --last;
    }
    if (first == last) {
        throw std::runtime_error("rendered row has no bars");
    }
    return {pixels.begin() + static_cast<std::ptrdiff_t>(first),
            pixels.begin() + static_cast<std::ptrdiff_t>(last)};
}

// Bar i lands at pixel left + i: 190 bars with margins of 20 give a 230-pixel row with bars from
// 20 to 209.
std::shared_ptr<TBitArray> makeRow(const std::vector<bool>& bars, int32_t left, int32_t right) {
    auto row = TBitArrayHelpers::CreateBitArray(left + static_cast<int32_t>(bars.size()) + right);
    for (size_t i = 0; i < bars.size(); ++i) {
        if (bars[i]) {
            row->setBit(left + static_cast<int32_t>(i), true);
        }
    }
    return row;
}

// Widens char by char without decoding UTF-8, so it holds for ASCII alone.
std::u16string u16(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

std::optional<std::u16string> metadataText(const TReadResult& result, TResultMetadataType key) {
    const TResultMetaData* metadata = result.ResultMetaData();
    if (metadata == nullptr || !metadata->contains(key)) {
        return std::nullopt;
    }
    // An entry of another type throws, so a test expecting no entry cannot pass by mistake.
    const auto* text = metadata->getIf<std::u16string>(key);
    if (text == nullptr) {
        throw std::runtime_error("metadata entry is not text");
    }
    return *text;
}

} // namespace pavonis::test
