// TGreyRowEdges: a scan line read from its grey profile instead of a
// black-and-white row.
//
// Blur and modules of one or two pixels leave narrow bars that never reach
// the black level and narrow spaces that never reach white, so a threshold
// loses them; their edges are still in the grey profile. The profile (a band
// of rows summed, then smoothed with [1 2 1]) is walked for alternating local
// extremes that differ by at least a fraction of the line's contrast
// (hysteresis, so noise smaller than that makes no extreme). Between each
// light extreme and the next dark one lies one edge: where the profile
// crosses the level halfway between the two, found to a fraction of a pixel
// by linear interpolation. Halfway levels follow the local contrast, so
// uneven lighting moves them along instead of swallowing bars.
//
// The edges are written into a bit row SUBPIXELS times as wide as the image
// (set bit = dark), so the bar and space widths keep their sub-pixel part and
// every row reader reads them unchanged: the readers judge widths relative to
// each other. Pixel x of a reader's result is x / SUBPIXELS in the image.
//
//   TGreyRowEdges edges;
//   if (edges.readRow(grey, width, height, y, 3, *bits)) reader.decodeRow(y, *bits, hints);
//
// The profile and edge arrays belong to the instance and are reused while
// the width stays the same; one instance serves one thread at a time.
#pragma once

#include "engine/common/bit_array.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pavonis {

class TGreyRowEdges {
public:
    // Bit-row pixels per image pixel.
    static constexpr int32_t SUBPIXELS = 4;

    // Reads the band of `band` rows centred on row y (clipped to the image)
    // of a width x height grey image (row after row, no padding) into `bits`,
    // which must be width * SUBPIXELS wide (std::invalid_argument otherwise).
    // False, with `bits` cleared, when the line has too little contrast to
    // hold a symbol.
    bool readRow(const uint8_t* grey, int32_t width, int32_t height, int32_t y, int32_t band,
                 TBitArray& bits);

    // The same from a profile already summed (any scale: the contrast rules
    // are relative, with `unit` the profile value of one grey level).
    bool readProfile(std::span<const int32_t> profile, int32_t unit, TBitArray& bits);

    // The edges found by the last read, in image pixels, dark-starting edges
    // (light to dark, left to right) at even indices when the first edge is
    // one, for inspection and tests.
    const std::vector<float>& Edges() const { return FEdges; }
    bool FirstEdgeStartsDark() const { return FFirstEdgeStartsDark; }

private:
    std::vector<int32_t> FBand;
    std::vector<int32_t> FProfile;
    std::vector<int32_t> FExtremes;
    std::vector<float> FEdges;
    bool FFirstEdgeStartsDark = true;
};

} // namespace pavonis
