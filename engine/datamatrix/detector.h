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

class TDataMatrixDetector {
public:
    // One side of the quadrilateral and the transitions counted along it.
    struct TResultPointsAndTransitions {
        std::shared_ptr<IResultPoint> From;
        std::shared_ptr<IResultPoint> To_;
        int32_t Transitions;
        std::u16string ToString() const;
    };

    explicit TDataMatrixDetector(const TBitMatrix& image);

    std::unique_ptr<TDetectorResult> detect() const;

    // Black/white transitions met walking from Afrom to Ato (Ato excluded).
    TResultPointsAndTransitions transitionsBetween(const std::shared_ptr<IResultPoint>& Afrom,
                                                   const std::shared_ptr<IResultPoint>& Ato) const;
    // 0 <= x < width and 0 < y < height.
    bool isValid(const IResultPoint& p) const;
    // Euclidean distance rounded half away from zero.
    static int32_t distance(const IResultPoint& a, const IResultPoint& b);

    // A corrected top-right corner, or nullptr (zero side length, or neither
    // candidate inside the image).
    std::shared_ptr<IResultPoint> correctTopRight(const IResultPoint& bottomLeft,
                                                  const IResultPoint& bottomRight,
                                                  const IResultPoint& topLeft, const IResultPoint& topRight,
                                                  int32_t dimension) const;
    std::shared_ptr<IResultPoint>
    correctTopRightRectangular(const IResultPoint& bottomLeft, const IResultPoint& bottomRight,
                               const IResultPoint& topLeft, const IResultPoint& topRight,
                               int32_t dimensionTop, int32_t dimensionRight) const;
    std::optional<TBitMatrix> sampleGrid(const TBitMatrix& image, const IResultPoint& topLeft,
                                         const IResultPoint& bottomLeft, const IResultPoint& bottomRight,
                                         const IResultPoint& topRight, int32_t dimensionX,
                                         int32_t dimensionY) const;

private:
    int32_t countTransitions(const IResultPoint& from, const IResultPoint& to) const;

    const TBitMatrix& Fimage;
    std::unique_ptr<TWhiteRectangleDetector> FrectangleDetector;
};

} // namespace pavonis::datamatrix
