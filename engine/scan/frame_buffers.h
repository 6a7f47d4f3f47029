// TFrameBuffers: the grey images the fallback cascade derives from a frame,
// kept by the scanner from frame to frame so that a frame of the same size
// needs no new grey arrays.
//
// TBufferLuminanceSource lends such an array to the binarizers and readers
// for the length of one attempt and gives it back afterwards:
//
//   TBufferLuminanceSource source(buffers.take(TFrameBuffers::SCALED), width, height);
//   ... fill source.Pixels(), binarize, read ...
//   buffers.give(TFrameBuffers::SCALED, source.release());
#pragma once

#include "engine/common/luminance_source.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis {

// A grey source over an array it holds until release().
class TBufferLuminanceSource final : public TBaseLuminanceSource {
public:
    // Takes `grey`, resized to width * height (its bytes are kept as they are).
    TBufferLuminanceSource(std::vector<uint8_t> grey, int32_t width, int32_t height);

    // The grey bytes, to fill or change in place.
    std::vector<uint8_t>& Pixels() { return luminances; }
    // Hands the array back; the source is empty afterwards.
    std::vector<uint8_t> release() { return std::move(luminances); }

    std::unique_ptr<TBaseLuminanceSource> CreateLuminanceSource(std::vector<uint8_t> grey, int32_t width,
                                                                int32_t height) const override;
};

// Named grey arrays, kept between frames.
class TFrameBuffers {
public:
    enum TSlot : size_t { SCALED, SHEARED, SLOT_COUNT };

    std::vector<uint8_t> take(TSlot slot) { return std::move(FSlots[slot]); }
    void give(TSlot slot, std::vector<uint8_t> buffer) { FSlots[slot] = std::move(buffer); }

private:
    std::array<std::vector<uint8_t>, SLOT_COUNT> FSlots;
};

} // namespace pavonis
