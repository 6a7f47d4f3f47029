// TFrameLocator: finds Data Matrix symbols anywhere in a binary image.
//
// The centre-out detector (detector.h) sees only the dark object at the image
// centre. This locator looks at every dark connected region of the image
// instead: a symbol with its quiet zone is one region (the solid L of the
// finder joins the modules), and its outline is a quadrilateral. For each
// region of plausible size it
//   1. takes the convex hull of the region and the largest quadrilateral on
//      the hull's corners,
//   2. refits each side as a straight line through the region's outermost
//      pixels along it (on a dashed timing side only the dark modules reach the
//      line), and intersects neighbouring lines for the four corners,
//   3. tries each corner as the corner of the L and each symbol size whose
//      proportions fit, scoring how well the module centres along the four
//      sides match the finder (all dark) and the timing pattern (alternating),
//   4. samples the module grid of the best-scoring layouts.
// Rotation and perspective do not matter to any step; an inverted symbol is
// found by locating on the inverted image (see invertInto).
//
//   pavonis::datamatrix::TFrameLocator locator;     // keep it: it reuses its buffers
//   locator.locate(blackMatrix, [&](const pavonis::datamatrix::TFrameCandidate& c) {
//       return tryDecode(c.Bits);                     // true stops the search
//   });
//
// locate() never throws for image content. One locator serves one thread at a
// time; its buffers grow to the largest image seen and are then reused.
#pragma once

#include "engine/common/bit_matrix.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pavonis::datamatrix {

struct TFramePoint {
    float X = 0;
    float Y = 0;
};

// One located layout: the sampled grid (finder and timing included) and the
// outer corners [top-left, bottom-left, bottom-right, top-right] in the
// symbol's own orientation (the L runs from top-left to bottom-left to
// bottom-right).
struct TFrameCandidate {
    TBitMatrix Bits;
    std::array<TFramePoint, 4> Corners;
};

// The pixel bounds (inclusive) of a dark region whose outline is a
// quadrilateral: a 2-D symbol, readable or not.
struct TFrameBox {
    int32_t Left, Top, Right, Bottom;
    int32_t Pixels;
};

class TFrameLocator {
public:
    // Limits that keep the search bounded on cluttered frames.
    static constexpr int32_t MIN_REGION_SIDE = 12;        // pixels: 10 modules of at least 1.2 px
    static constexpr int32_t MAX_REGIONS = 48;            // largest regions examined per image
    static constexpr int32_t LAYOUTS_PER_REGION = 2;      // best layouts sampled per region
    static constexpr float MIN_BORDER_SCORE = 0.8f;       // share of border modules that must match
    static constexpr float MIN_EDGE_COVERAGE = 0.75f;     // share of an L side that must be straight and dark
    static constexpr float SOLID_EDGE_COVERAGE = 0.9f;    // a side this straight and dark is no timing side
    // Small round regions kept as dots (dotRegions): sides in pixels, count per image.
    static constexpr int32_t MIN_DOT_SIDE = 3;
    static constexpr int32_t MAX_DOT_SIDE = 40;
    static constexpr int32_t MAX_DOTS = 8192;

    // Calls `visit` with each candidate, most promising first within a
    // region, until `visit` answers true; answers whether it did.
    bool locate(const TBitMatrix& image, const std::function<bool(const TFrameCandidate&)>& visit);

    // The regions of the last locate() whose outline was a quadrilateral,
    // largest first: where a symbol too fine for this image may sit.
    const std::vector<TFrameBox>& quadrilateralRegions() const { return FBoxes; }

    // The small, round, separate regions of the last locate() or findDots()
    // (about as wide as tall, filled like a disk), in row order, at most
    // MAX_DOTS: the modules of a symbol printed as dots (dot_joiner.h).
    const std::vector<TFrameBox>& dotRegions() const { return FDots; }

    // Only finds the dots of `image` (dotRegions()), locating nothing.
    void findDots(const TBitMatrix& image);

    // Writes the inverse of `image` into `inverted` (resized when needed).
    static void invertInto(const TBitMatrix& image, TBitMatrix& inverted);

private:
    struct TRun {
        int32_t Y;
        int32_t X0; // first dark pixel
        int32_t X1; // one past the last dark pixel
    };
    struct TRegion {
        int32_t Left, Top, Right, Bottom; // inclusive pixel bounds
        int32_t Pixels;
        int32_t Root;     // the union-find root of its runs
        int32_t FirstRun; // into FRegionRuns
        int32_t RunCount;
    };

    void collectRuns(const TBitMatrix& image);
    void collectRegions(int32_t imageWidth, int32_t imageHeight);
    bool examineRegion(const TBitMatrix& image, const TRegion& region,
                       const std::function<bool(const TFrameCandidate&)>& visit);
    int32_t findRoot(int32_t run);

    std::vector<TRun> FRuns;
    std::vector<int32_t> FRowStart; // index of each row's first run, plus one past the end
    std::vector<int32_t> FParent;
    std::vector<TRegion> FRegions;
    std::vector<int32_t> FRegionOfRoot;
    std::vector<int32_t> FRegionRuns;
    std::vector<TFramePoint> FPoints;
    std::vector<TFramePoint> FHull;
    std::vector<float> FOffsets;
    std::vector<float> FSorted;
    std::vector<TFrameBox> FBoxes;
    // The candidate handed to the visitor and the sampler's row buffer, kept
    // for their storage (each candidate is sampled afresh).
    TFrameCandidate FCandidate{TBitMatrix(1), {}};
    std::vector<float> FSamplePoints;
    std::vector<TFrameBox> FDots;
};

} // namespace pavonis::datamatrix
