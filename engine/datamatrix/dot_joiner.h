// TDotJoiner: turns a symbol printed as separate dots into one the frame
// locator can outline.
//
// Label and inkjet printers put each dark module down as a round dot with
// light gaps around it: the L of the finder is a row of dots, not an edge, and
// every module is a region of its own. The joiner takes the dots the locator
// met (TFrameLocator::dotRegions), groups dots of one size that lie close
// together, and for each group of at least MIN_CLUSTER_DOTS dots
//   1. measures the dot pitch (the median distance to the nearest dot) and
//      the grid's direction (from the steps between neighbouring dots),
//   2. cuts the group out of the grey frame with a wide margin and
//      thresholds the crop on its own, between the grey of the ink (at the
//      dots' centres) and of the ground (the crop's median), at each level of
//      THRESHOLD_LEVELS in turn: a frame-wide binarizer can run the outer
//      dots into the ground, and blur can run neighbouring dots together,
//   3. finds the crop's dots again and draws a square of the pitch (plus a
//      pixel), turned to the grid's direction, over each: neighbouring
//      modules touch as in a solidly printed symbol, one-module gaps (the
//      timing pattern's) stay open,
// and hands the joined crop, together with the thresholded crop, to the
// caller, who locates there and samples either.
//
//   pavonis::datamatrix::TDotJoiner joiner;      // keep it: it reuses its buffers
//   joiner.join(blackMatrix, greyPixels, false, locator.dotRegions(),
//               [&](const pavonis::datamatrix::TDotPatch& patch) {
//                   return tryPatch(patch);      // true stops
//               });
//
// The work is bounded: at most MAX_PATCHES crops per call, of at most
// MAX_PATCH_PIXELS pixels together, each thresholded and joined
// THRESHOLD_LEVELS.size() times. Without MIN_CLUSTER_DOTS dots in the list
// it costs nothing. One joiner serves one thread at a time.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/datamatrix/frame_locator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace pavonis::datamatrix {

// A crop of the image around one group of dots.
struct TDotPatch {
    const TBitMatrix& Joined;   // the dots grown into touching modules
    const TBitMatrix& Original; // the crop thresholded, dots set, not joined
    int32_t Left;               // where the crop's top-left pixel sits in the image
    int32_t Top;
    float Pitch; // measured centre distance of neighbouring dots, pixels
    float Angle; // the grid's direction, radians in [-pi/4, pi/4)
};

class TDotJoiner {
public:
    static constexpr int32_t MIN_CLUSTER_DOTS = 24;        // a 10 x 10 symbol's L alone has 19
    static constexpr int32_t MAX_PATCHES = 4;              // groups examined per call
    static constexpr int64_t MAX_PATCH_PIXELS = 640 * 480; // crop pixels per call, all groups together
    static constexpr float MIN_REGULAR_SHARE = 0.5f;       // dots whose nearest dot lies one pitch away
    static constexpr int32_t MIN_PATCH_CONTRAST = 24;      // grey levels between ink and ground, else
                                                           // the crop of `image` is used as it is
    // Where each crop is thresholded, in turn: the share of the way from the
    // ink's grey to the ground's. Halfway first; then nearer the ink, where
    // dots that blur runs together come apart again.
    static constexpr std::array<float, 2> THRESHOLD_LEVELS{0.5f, 0.3f};

    // Calls `visit` with each joined crop until it answers true; answers
    // whether it did. `image` is a binary image of the grey frame `grey` (row
    // after row, as wide and high) in which the dots are set: dark dots, or
    // light ones when `lightDots`; `dots` are its dot regions (dotRegions()).
    bool join(const TBitMatrix& image, std::span<const uint8_t> grey, bool lightDots,
              std::span<const TFrameBox> dots, const std::function<bool(const TDotPatch&)>& visit);

private:
    struct TDot {
        float X, Y;   // centre
        float Size;   // the larger side of its box
        int32_t Cell; // index into the clustering grid
    };
    struct TCluster {
        int32_t First; // into FMembers
        int32_t Count;
        int32_t Left, Top, Right, Bottom;
    };

    void clusterDots(std::span<const TFrameBox> dots, float minSize, float maxSize, int32_t width,
                     int32_t height);
    bool measure(const TCluster& cluster, float& pitch, float& angle, float& dotSize);
    std::array<int32_t, 2> greyLevels(std::span<const uint8_t> grey, int32_t imageWidth,
                                      const TCluster& cluster, int32_t left, int32_t top, int32_t width,
                                      int32_t height) const;
    void makePatch(const TBitMatrix& image, std::span<const uint8_t> grey, bool lightDots, int32_t ink,
                   int32_t ground, float level, int32_t left, int32_t top, int32_t width, int32_t height);
    void findPatchDots(float dotSize);
    void joinPatch(float pitch, float angle);

    std::vector<TDot> FDots;
    std::vector<int32_t> FCellStart; // dots sorted by cell: each cell's first, plus one past the end
    std::vector<int32_t> FByCell;
    std::vector<int32_t> FCellLabel;
    std::vector<int32_t> FStack;
    std::vector<int32_t> FMembers;
    std::vector<TCluster> FClusters;
    std::vector<float> FNearest;
    std::vector<std::array<float, 2>> FSteps;
    std::vector<float> FSizes;
    int32_t FColumns = 1; // the clustering grid
    int32_t FRows = 1;
    std::vector<std::array<int32_t, 4>> FVisited; // crops already handed over
    std::vector<uint8_t> FWork;
    std::vector<std::array<float, 2>> FPatchDots; // centres of the crop's dots
    TFrameLocator FPatchLocator;                  // finds them
    TBitMatrix FOriginal{1, 1};
    TBitMatrix FJoined{1, 1};
};

} // namespace pavonis::datamatrix
