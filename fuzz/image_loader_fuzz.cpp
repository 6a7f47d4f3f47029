// Fuzz target: arbitrary bytes as an image file through pavonis-scan's loader
// (header checks, then decoding). It must never crash, read outside its
// input, or answer an empty reason; a frame it answers must have the size
// within the pixel limit.
//
// Input: the file's bytes. The pixel limit is 4 megapixels, so that each run
// stays quick and the limit itself is reached by small headers.
#include "tools/scan/image_loader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pavonis::scan;
    constexpr int64_t LIMIT = 4'000'000;
    const auto loaded = decodeImage(std::span<const unsigned char>(data, size), LIMIT);
    if (const auto* error = std::get_if<TLoadError>(&loaded)) {
        if (error->reason.empty()) {
            std::abort();
        }
        return 0;
    }
    const auto& frame = std::get<pavonis::TBitmap>(loaded);
    const int64_t pixels = int64_t{frame.Width()} * frame.Height();
    if (pixels <= 0 || pixels > LIMIT ||
        frame.Pixels().size() != static_cast<size_t>(pixels) * 3) {
        std::abort();
    }
    return 0;
}
