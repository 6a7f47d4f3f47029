// DefaultGridSampler: reads a symbol's module grid out of a binarized image.
//
// The centre (x + 0.5, y + 0.5) of every module of a dimensionX x dimensionY
// grid is mapped through a perspective transform into the image, and the
// pixel found there (floor of the mapped coordinates) becomes bit (x, y) of a
// new matrix. Sampling fails (empty result) for a non-positive dimension, for
// a row whose end points lie more than one pixel outside the image, and for
// any sample point outside the image (an infinite or NaN coordinate included).
// Stateless: every call works only on its arguments and the matrix it makes
// or fills.
//
//   auto bits = DefaultGridSampler::sampleModuleGrid(image, 21, 21,
//       3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f,     // grid corners
//       x1, y1, x2, y2, x3, y3, x4, y4);                         // image corners
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/perspective_transform.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pavonis::DefaultGridSampler {

// Samples with the transform that maps the four grid corners (gridX1, gridY1)
// ... (gridX4, gridY4) onto the four image corners (imageX1, imageY1) ...
std::optional<TBitMatrix> sampleModuleGrid(const TBitMatrix& image, int32_t dimensionX, int32_t dimensionY,
                                           float gridX1, float gridY1, float gridX2, float gridY2,
                                           float gridX3, float gridY3, float gridX4, float gridY4,
                                           float imageX1, float imageY1, float imageX2, float imageY2,
                                           float imageX3, float imageY3, float imageX4, float imageY4);

// Samples with a transform from grid coordinates to image coordinates.
std::optional<TBitMatrix> sampleModuleGrid(const TBitMatrix& image, int32_t dimensionX, int32_t dimensionY,
                                           const TPerspectiveTransform& transform);

// The same into the caller's matrix, which is reset to the grid's size (its
// storage kept); `points` is the caller's buffer for the module centres of a
// row. Both are kept between calls, so a caller that samples grid after grid
// allocates only when a grid is larger than any before. False when sampling
// fails (the matrix then holds no meaningful grid).
bool sampleModuleGrid(const TBitMatrix& image, int32_t dimensionX, int32_t dimensionY,
                      const TPerspectiveTransform& transform, TBitMatrix& bits, std::vector<float>& points);

// Pulls points at most one pixel outside the image onto its border, looking
// only at the ends of the list (from each end up to the first point that needs
// no nudge). False when one of the examined points lies further out.
bool clampEdgePoints(const TBitMatrix& image, std::vector<float>& points);

} // namespace pavonis::DefaultGridSampler
