// TEdgeFinderSearch: finder pattern centres of QR symbols whose rings the
// binarizer did not keep at their true widths.
//
// Ink spread, blur and small modules widen the dark rings of a finder pattern
// at the expense of the light ring between them: a pattern printed at three
// pixels a module may read 5:1:11:1:5 instead of 3:3:9:3:3, and at two
// pixels a module a blurred one reads 3:1:7:1:3. Both fail the run-width test
// of TFinderPatternFinder. Spread moves every dark-to-light edge one way and
// every light-to-dark edge the other way, so the distance between two edges of
// the same kind does not change: across the pattern the starts of the outer
// ring and of the centre lie 2 modules apart, the end of the outer ring and
// the end of the centre 4 modules, and so on (2:4:4:2). This search tests
// those sums instead of the runs, and asks that the centre be the widest run
// and each light ring at least one pixel wide. Candidates are cross-checked
// vertically, horizontally again and along a diagonal the same way; repeated
// sightings merge into one centre whose module size is the mean of the edge
// measurements (free of the spread).
//
//   qrcode::TEdgeFinderSearch search;
//   const TFinderPatterns& centres = search.find(blackMatrix);
//
// Work is bounded: every second row is scanned, at most MAX_CENTRES distinct
// centres are kept and at most MAX_CROSS_CHECKS candidates are cross-checked
// per image, so a frame full of finder-like squares costs about what a frame
// with a symbol does. The search keeps its list between calls (one thread at a
// time); the image is not owned.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/qrcode/finder_pattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pavonis::qrcode {

class TEdgeFinderSearch {
public:
    static constexpr size_t MAX_CENTRES = 48;
    // The busiest frames of the test corpus with a QR Code (Gaussian noise
    // over the whole frame) cross-check about 1,600 candidates.
    static constexpr int32_t MAX_CROSS_CHECKS = 2000;

    // Every distinct centre found in `image`, in order of discovery (valid
    // until the next call).
    const TFinderPatterns& find(const TBitMatrix& image);
    // How many candidates the last find() cross-checked.
    int32_t CrossChecks() const { return FCrossChecks; }

    // Whether five runs dark, light, dark, light, dark (pixels) read as a
    // finder pattern by their same-kind edge distances; the module size in
    // pixels when they do.
    static std::optional<float> edgeRatioModuleSize(const std::array<int32_t, 5>& runs);

private:
    struct TCrossing {
        float moduleSize;
        float centre; // along the line, in pixels from the line's start point
    };
    // The five runs through (x, y) along (dx, dy), each ring at most `limit`
    // pixels; nothing when they do not read as a finder pattern.
    std::optional<TCrossing> crossing(const TBitMatrix& image, int32_t x, int32_t y, int32_t dx, int32_t dy,
                                      int32_t limit) const;
    void examine(const TBitMatrix& image, const std::array<int32_t, 5>& runs, int32_t end, int32_t y);

    TFinderPatterns FCentres;
    int32_t FCrossChecks = 0;
};

} // namespace pavonis::qrcode
