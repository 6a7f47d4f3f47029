// Locates a Data Matrix symbol in a binary image and samples its module grid.
//
// The white-rectangle detector gives four extreme points of the dark object at
// the image centre. The two sides between them with the fewest black/white
// transitions form the solid L of the finder pattern; their shared corner is
// bottom-left. The transitions along the other two sides (the dotted timing
// pattern) give the module counts. The top-right corner, which the L does not
// mark, is then corrected, and the grid is sampled through a perspective
// transform.
//
// detect() answers the sampled grid with the points [top-left, bottom-left,
// bottom-right, top-right], or nullptr; it never throws for image content.
// The detector only refers to the image (not owned) and serves one image.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/detector_result.h"
#include "engine/common/result_point.h"
#include "engine/common/white_rectangle_detector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pavonis::datamatrix {

// What a detection fills in place of a new TDetectorResult: the grid, the
// points and the sampler's row buffer. A reader keeps one and passes it to
// every detection, so the storage is made once and reused.
struct TDataMatrixDetection {
    TBitMatrix bits{1};
    TResultPoints points;
    std::vector<float> samplePoints;
};

class TDataMatrixDetector {
public:
    // One side of the quadrilateral and the transitions counted along it.
    // FromCorner and ToCorner number the ends among the four detected corners
    // (-1 for a point that is not one of them): two sides share an end when
    // they share a corner number, whatever the coordinates.
    struct TResultPointsAndTransitions {
        TResultPoint From;
        TResultPoint To;
        int32_t Transitions;
        int32_t FromCorner = -1;
        int32_t ToCorner = -1;
        std::u16string ToString() const;
    };

    explicit TDataMatrixDetector(const TBitMatrix& image);

    std::unique_ptr<TDetectorResult> detect() const;
    // The same into `detection`: true with the grid and the points there,
    // false where detect gives nullptr.
    bool detect(TDataMatrixDetection& detection) const;

    // Black/white transitions met walking from Afrom to Ato (Ato excluded).
    TResultPointsAndTransitions transitionsBetween(const TResultPoint& Afrom, const TResultPoint& Ato) const;
    // 0 <= x < width and 0 < y < height.
    bool isValid(const TResultPoint& p) const;
    // Euclidean distance rounded half away from zero.
    static int32_t distance(const TResultPoint& a, const TResultPoint& b);

    // A corrected top-right corner, or nothing (zero side length, or neither
    // candidate inside the image).
    std::optional<TResultPoint> correctTopRight(const TResultPoint& bottomLeft,
                                                const TResultPoint& bottomRight, const TResultPoint& topLeft,
                                                const TResultPoint& topRight, int32_t dimension) const;
    std::optional<TResultPoint> correctTopRightRectangular(const TResultPoint& bottomLeft,
                                                           const TResultPoint& bottomRight,
                                                           const TResultPoint& topLeft,
                                                           const TResultPoint& topRight, int32_t dimensionTop,
                                                           int32_t dimensionRight) const;
    std::optional<TBitMatrix> sampleGrid(const TBitMatrix& image, const TResultPoint& topLeft,
                                         const TResultPoint& bottomLeft, const TResultPoint& bottomRight,
                                         const TResultPoint& topRight, int32_t dimensionX,
                                         int32_t dimensionY) const;
    bool sampleGrid(const TBitMatrix& image, const TResultPoint& topLeft, const TResultPoint& bottomLeft,
                    const TResultPoint& bottomRight, const TResultPoint& topRight, int32_t dimensionX,
                    int32_t dimensionY, TDataMatrixDetection& detection) const;

private:
    int32_t countTransitions(const TResultPoint& from, const TResultPoint& to) const;

    const TBitMatrix& Fimage;
    std::optional<TWhiteRectangleDetector> FRectangleDetector;
};

} // namespace pavonis::datamatrix
