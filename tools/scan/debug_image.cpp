// Rendering and writing the debug view (see debug_image.h).
#include "tools/scan/debug_image.h"

#include <algorithm>
#include <cmath>
#include <stb/stb_image_write.h>

namespace pavonis::scan {

std::vector<uint8_t> renderDebugImage(const TScanTrace& trace, int32_t width, int32_t height,
                                      const TReadResult* result) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 128);
    // Frame coordinates are divided by the scale to reach trace coordinates: at scale 2, frame
    // column 7 reads trace column 3. A scale of zero or less counts as 1, which avoids dividing by
    // zero.
    const float scale = trace.scale > 0.0f ? trace.scale : 1.0f;
    // One flag per trace row makes the lookup per pixel cheap and repeated rows harmless. A
    // negative height is raised to 0 before the cast, which would otherwise yield a huge size.
    std::vector<bool> scanned(static_cast<size_t>(std::max(trace.height, 0)), false);
    for (const int32_t row : trace.rows) {
        if (row >= 0 && row < trace.height) {
            scanned[static_cast<size_t>(row)] = true;
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        const auto ty = static_cast<int32_t>(static_cast<float>(y) / scale);
        for (int32_t x = 0; x < width; ++x) {
            const auto tx = static_cast<int32_t>(static_cast<float>(x) / scale);
            uint8_t* pixel =
                &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            // Frame pixels that fall outside the trace keep the grey fill.
            if (tx >= trace.width || ty >= trace.height || trace.pixels.empty()) {
                continue;
            }
            const uint8_t value = trace.pixels[static_cast<size_t>(ty * trace.width + tx)];
            pixel[0] = pixel[1] = pixel[2] = value;
            if (scanned[static_cast<size_t>(ty)]) {
                // Halving the value and lifting blue keeps black and white apart under the tint:
                // 255 becomes 127, 127, 255 and 0 becomes 0, 0, 128.
                pixel[0] = static_cast<uint8_t>(value / 2);
                pixel[1] = static_cast<uint8_t>(value / 2);
                pixel[2] = static_cast<uint8_t>(std::min(255, value / 2 + 128));
            }
        }
    }
    if (result != nullptr) {
        for (const TResultPoint& point : result->resultPoints()) {
            // Points are used as frame coordinates, without the scale applied to the trace.
            const auto px = static_cast<int32_t>(std::lround(point.x()));
            const auto py = static_cast<int32_t>(std::lround(point.y()));
            // Each arm runs 13 pixels through the point, clipped at the frame's edges. Crosses are
            // drawn last so the trace cannot cover them.
            for (int32_t d = -6; d <= 6; ++d) {
                for (const auto& [x, y] : {std::pair{px + d, py}, std::pair{px, py + d}}) {
                    if (x >= 0 && x < width && y >= 0 && y < height) {
                        uint8_t* pixel = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                               static_cast<size_t>(x)) *
                                              3];
                        pixel[0] = 255;
                        pixel[1] = 0;
                        pixel[2] = 0;
                    }
                }
            }
        }
    }
    return rgb;
}

std::optional<std::string> writeDebugImage(const std::string& path, const TScanTrace& trace, int32_t width,
                                           int32_t height, const TReadResult* result) {
    // Must come before rendering, whose buffer size is computed from unsigned casts of both
    // dimensions.
    if (width < 1 || height < 1) {
        return "the image has no pixels";
    }
    const std::vector<uint8_t> rgb = renderDebugImage(trace, width, height, result);
    // Rows are packed without padding, hence a stride of width * 3 bytes; stb returns 0 on
    // failure.
    if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        return "cannot write " + path;
    }
    return std::nullopt;
}

} // namespace pavonis::scan
