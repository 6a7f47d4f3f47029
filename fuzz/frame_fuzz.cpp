// Fuzz target: arbitrary bytes as a camera frame (and as raw pixel bytes)
// through grey conversion, inversion, crop, rotation, black rows and the black
// matrix. Any crash, sanitizer report or broken size invariant is a finding.
//
// Input: byte 0 = width, byte 1 = height (0-127 each), byte 2 = a raw pixel
// layout; the rest fills the frame's pixels (missing pixels stay black).
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/inverted_luminance_source.h"
#include "engine/common/rgb_luminance_source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

using namespace pavonis;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every black row and the black matrix of one source, with size checks.
void binarize(TLuminanceSource& source) {
    THybridBinarizer binarizer(&source);
    TBinaryBitmap bitmap(&binarizer);
    std::shared_ptr<TBitArray> row;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        auto black = bitmap.GetBlackRow(y, row);
        if (black) {
            check(black->Size() >= bitmap.Width());
            check(!black->getBit(0) && !black->getBit(bitmap.Width() - 1));
            row = std::move(black);
        }
    }
    const TBitMatrix* matrix = bitmap.BlackMatrix();
    const bool large = bitmap.Width() >= 40 && bitmap.Height() >= 40;
    check((matrix != nullptr) == large);
    if (matrix) {
        check(matrix->Width() == bitmap.Width() && matrix->Height() == bitmap.Height());
        check(matrix->Equals(*matrix->Clone()));
        const std::vector<int32_t> box = matrix->getEnclosingRectangle();
        check(box.empty() || (box[0] + box[2] < matrix->Width() && box[1] + box[3] < matrix->Height()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    // Sizes stay small so that each run is quick; 40 and more reach the block thresholds.
    const int32_t width = data[0] % 128;
    const int32_t height = data[1] % 128;
    const auto format = static_cast<TBitmapFormat>(data[2] % 10);
    const std::vector<uint8_t> payload(data + 3, data + size);

    TBitmap frame(width, height);
    if (!frame.Empty()) {
        const size_t frameBytes = static_cast<size_t>(frame.Stride()) * static_cast<size_t>(height);
        std::vector<uint8_t> pixels(frameBytes, 0);
        std::copy_n(payload.begin(), std::min(payload.size(), frameBytes), pixels.begin());
        for (int32_t y = 0; y < height; ++y) {
            std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * frame.Stride(), frame.Stride(),
                        frame.ScanLine(y));
        }
    }
    auto source = TRGBLuminanceSource::CreateFromBitmap(frame, width, height);
    check(source->Matrix().size() == static_cast<size_t>(width) * static_cast<size_t>(height));
    binarize(*source);

    auto inverted = source->invert();
    binarize(*inverted);
    check(inverted->invert().get() == source.get());
    if (width > 1 && height > 1) {
        auto cropped = inverted->crop(1, 1, width - 1, height - 1);
        binarize(*cropped);
    }
    auto rotated = source->rotateCounterClockwise();
    check(rotated->Width() == height && rotated->Height() == width);
    binarize(*rotated);

    try {
        TRGBLuminanceSource raw(payload, width, height, format);
        binarize(raw);
    } catch (const std::invalid_argument&) {
        // Unknown layout with a byte count that fits none: a documented error.
    }
    return 0;
}
