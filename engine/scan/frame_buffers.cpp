// TBufferLuminanceSource (see frame_buffers.h).
#include "engine/scan/frame_buffers.h"

namespace pavonis {

// Grey arrays are moved, not copied, into the base class, so a buffer lent for one attempt can
// keep its allocation until release() hands it back.
TBufferLuminanceSource::TBufferLuminanceSource(std::vector<uint8_t> grey, int32_t width, int32_t height)
    : TBaseLuminanceSource(TAdoptTag{}, std::move(grey), width, height) {}

// The new source holds the array passed in, not this one's, so release() on either leaves the
// other's pixels alone.
std::unique_ptr<TBaseLuminanceSource> TBufferLuminanceSource::CreateLuminanceSource(std::vector<uint8_t> grey,
                                                                                    int32_t width,
                                                                                    int32_t height) const {
    return std::make_unique<TBufferLuminanceSource>(std::move(grey), width, height);
}

} // namespace pavonis
