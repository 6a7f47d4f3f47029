// Grid sampling through a perspective transform, with the border clamp.
#include "engine/common/grid_sampler.h"

#include <cmath>
#include <limits>

namespace pavonis::DefaultGridSampler {
namespace {

// floor(v) as a pixel index. A value that no int32 can hold (infinite, NaN or
// huge, as from a zero projective denominator) becomes INT32_MIN, which every
// caller treats as outside the image.
int32_t floorToPixel(float v) {
    const float f = std::floor(v);
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(f);
}

// One step of the clamp: false when the point lies more than one pixel out;
// `nudged` tells whether a coordinate was moved onto the border.
bool clampPoint(int32_t width, int32_t height, std::vector<float>& points, size_t offset, bool& nudged) {
    const int32_t x = floorToPixel(points[offset]);
    const int32_t y = floorToPixel(points[offset + 1]);
    if (x < -1 || x > width || y < -1 || y > height) {
        return false;
    }
    nudged = false;
    if (x == -1) {
        points[offset] = 0.0f;
        nudged = true;
    } else if (x == width) {
        points[offset] = static_cast<float>(width - 1);
        nudged = true;
    }
    if (y == -1) {
        points[offset + 1] = 0.0f;
        nudged = true;
    } else if (y == height) {
        points[offset + 1] = static_cast<float>(height - 1);
        nudged = true;
    }
    return true;
}

} // namespace

bool clampEdgePoints(const TBitMatrix& image, std::vector<float>& points) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const size_t pairs = points.size() / 2;
    // From the front, while points keep needing a nudge.
    bool nudged = true;
    for (size_t pair = 0; pair < pairs && nudged; ++pair) {
        if (!clampPoint(width, height, points, 2 * pair, nudged)) {
            return false;
        }
    }
    // The same from the back.
    nudged = true;
    for (size_t pair = pairs; pair > 0 && nudged; --pair) {
        if (!clampPoint(width, height, points, 2 * (pair - 1), nudged)) {
            return false;
        }
    }
    return true;
}

bool sampleModuleGrid(const TBitMatrix& image, int32_t dimensionX, int32_t dimensionY,
                      const TPerspectiveTransform& transform, TBitMatrix& bits, std::vector<float>& points) {
    if (dimensionX <= 0 || dimensionY <= 0) {
        return false;
    }
    bits.reset(dimensionX, dimensionY);
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    // One buffer of module centres, refilled and mapped once per row.
    points.resize(2 * static_cast<size_t>(dimensionX));
    for (int32_t y = 0; y < dimensionY; ++y) {
        const float centreY = static_cast<float>(y) + 0.5f;
        for (int32_t x = 0; x < dimensionX; ++x) {
            points[2 * static_cast<size_t>(x)] = static_cast<float>(x) + 0.5f;
            points[2 * static_cast<size_t>(x) + 1] = centreY;
        }
        transform.transformPoints(points);
        if (!clampEdgePoints(image, points)) {
            return false;
        }
        for (int32_t x = 0; x < dimensionX; ++x) {
            const int32_t px = floorToPixel(points[2 * static_cast<size_t>(x)]);
            const int32_t py = floorToPixel(points[2 * static_cast<size_t>(x) + 1]);
            if (px < 0 || px >= width || py < 0 || py >= height) {
                return false;
            }
            if (image.getBit(px, py)) {
                bits.setBit(x, y, true);
            }
        }
    }
    return true;
}

std::optional<TBitMatrix> sampleModuleGrid(const TBitMatrix& image, int32_t dimensionX, int32_t dimensionY,
                                           const TPerspectiveTransform& transform) {
    if (dimensionX <= 0 || dimensionY <= 0) {
        return std::nullopt;
    }
    TBitMatrix bits(dimensionX, dimensionY);
    std::vector<float> points;
    if (!sampleModuleGrid(image, dimensionX, dimensionY, transform, bits, points)) {
        return std::nullopt;
    }
    return bits;
}

std::optional<TBitMatrix> sampleModuleGrid(const TBitMatrix& image, int32_t dimensionX, int32_t dimensionY,
                                           float gridX1, float gridY1, float gridX2, float gridY2,
                                           float gridX3, float gridY3, float gridX4, float gridY4,
                                           float imageX1, float imageY1, float imageX2, float imageY2,
                                           float imageX3, float imageY3, float imageX4, float imageY4) {
    const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
        gridX1, gridY1, gridX2, gridY2, gridX3, gridY3, gridX4, gridY4, imageX1, imageY1, imageX2, imageY2,
        imageX3, imageY3, imageX4, imageY4);
    return sampleModuleGrid(image, dimensionX, dimensionY, transform);
}

} // namespace pavonis::DefaultGridSampler
