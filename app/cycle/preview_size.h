// The preview's size for a camera's frame size.
//
// The preview is 300 pixels wide and keeps the frame's aspect ratio:
// height * 300 div width, in 32-bit integer arithmetic rounding towards zero
// (640 x 480 gives 225, 1280 x 720 gives 168). A device that reports a width
// of 0 (or less) gets the 4:3 height, 225.
#pragma once

#include <cstdint>

namespace pavonis {

constexpr int32_t PREVIEW_WIDTH = 300;
constexpr int32_t FALLBACK_PREVIEW_HEIGHT = 225;

constexpr int32_t PreviewHeight(int32_t frameWidth, int32_t frameHeight) {
    if (frameWidth <= 0) {
        return FALLBACK_PREVIEW_HEIGHT;
    }
    // The product stays within 32 bits for any frame height below 7 million rows.
    return frameHeight * PREVIEW_WIDTH / frameWidth;
}

} // namespace pavonis
