// The debug view of pavonis-scan --debug-image: what the engine saw.
//
// The trace's binarized image is drawn at frame size (black and white as the
// attempt decided them, mid-grey where it decided nothing), the scan lines it
// visited tinted blue, and the result's points as red crosses. Written as PNG.
//
//   TScanTrace trace; manager.setTrace(&trace); auto result = manager.Scan(frame);
//   writeDebugImage("out.png", trace, frame.Width(), frame.Height(), result.get());
#pragma once

#include "engine/common/read_result.h"
#include "engine/scan/scan_attempt.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pavonis::scan {

// The view as 24-bit red-green-blue pixels, width x height (the frame's size).
std::vector<uint8_t> renderDebugImage(const TScanTrace& trace, int32_t width, int32_t height,
                                      const TReadResult* result);

// Renders and writes the view; the reason when the file cannot be written.
std::optional<std::string> writeDebugImage(const std::string& path, const TScanTrace& trace, int32_t width,
                                           int32_t height, const TReadResult* result);

} // namespace pavonis::scan
