// Data Matrix detection: finder L from transition counts, corner correction,
// grid sampling.
#include "engine/datamatrix/detector.h"

#include "engine/common/grid_sampler.h"
#include "engine/common/math_utils.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

namespace pavonis::datamatrix {

namespace {
using TPoint = TResultPoint;

// A top-right candidate: `to` moved on along the line from `from` by one
// module of the opposite side (`sideStart` to `sideEnd` over `modules`);
// nothing when `from` and `to` coincide.
std::optional<TPoint> beyond(const TPoint& from, const TPoint& to, const TPoint& sideStart,
                             const TPoint& sideEnd, int32_t modules) {
    // The length of one module in pixels, measured on the opposite side: 100 pixels over 20
    // modules give 5.
    const float corr =
        static_cast<float>(TDataMatrixDetector::distance(sideStart, sideEnd)) / static_cast<float>(modules);
    const int32_t norm = TDataMatrixDetector::distance(from, to);
    // The distance is rounded to whole pixels, so points a small fraction of a pixel apart also
    // end here instead of dividing by zero.
    if (norm == 0) {
        return std::nullopt;
    }
    // Direction of the line from start to end. From (10, 10) to (110, 10) it is (1, 0), and a
    // module of 5 pixels puts the candidate at (115, 10).
    const float cos = (to.x() - from.x()) / static_cast<float>(norm);
    const float sin = (to.y() - from.y()) / static_cast<float>(norm);
    return TPoint(to.x() + corr * cos, to.y() + corr * sin);
}
} // namespace

std::u16string TDataMatrixDetector::TResultPointsAndTransitions::ToString() const {
    const std::string count = std::to_string(Transitions);
    return From.ToString() + u"/" + To.ToString() + u"/" + std::u16string(count.begin(), count.end());
}

// Make may yield no rectangle detector for an image; detect() tests for that before using it.
TDataMatrixDetector::TDataMatrixDetector(const TBitMatrix& image)
    : Fimage(image), FRectangleDetector(TWhiteRectangleDetector::Make(image)) {}

int32_t TDataMatrixDetector::distance(const TResultPoint& a, const TResultPoint& b) {
    return MathUtils::roundAway(TResultPointHelpers::distance(a, b));
}

// Tells whether a corner candidate may be used. Candidates are pushed outwards from the found
// corner and can leave the image; a coordinate equal to the width or height is already outside.
bool TDataMatrixDetector::isValid(const TResultPoint& p) const {
    return p.x() >= 0 && p.x() < static_cast<float>(Fimage.Width()) && p.y() > 0 &&
           p.y() < static_cast<float>(Fimage.Height());
}

// A Bresenham walk from one point to the other, counting colour changes.
TDataMatrixDetector::TResultPointsAndTransitions
TDataMatrixDetector::transitionsBetween(const TPoint& Afrom, const TPoint& Ato) const {
    return {Afrom, Ato, countTransitions(Afrom, Ato)};
}

// Measures a side of the symbol by the colour changes along it. A solid side gives about none and
// a timing pattern about one per module, which is how detect() tells them apart and estimates the
// dimensions.
int32_t TDataMatrixDetector::countTransitions(const TResultPoint& from, const TResultPoint& to) const {
    int32_t fromX = static_cast<int32_t>(from.x()); // truncation
    int32_t fromY = static_cast<int32_t>(from.y());
    int32_t toX = static_cast<int32_t>(to.x());
    int32_t toY = static_cast<int32_t>(to.y());
    // For a steep line the axes are swapped, so that x is the longer axis and the loop advances
    // one pixel per turn. The pixel lambda swaps them back before reading.
    const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
    if (steep) {
        std::swap(fromX, fromY);
        std::swap(toX, toY);
    }
    const int32_t dx = std::abs(toX - fromX);
    const int32_t dy = std::abs(toY - fromY);
    // Starting at minus half of dx spreads the y steps evenly. With dx = 4 and dy = 2 the error
    // runs -2, 0, 2, so y first moves in the second turn, and the error drops back to -2.
    int64_t error = MathUtils::shiftRight(-static_cast<int64_t>(dx), 1);
    const int32_t ystep = fromY < toY ? 1 : -1;
    const int32_t xstep = fromX < toX ? 1 : -1;
    const auto pixel = [&](int32_t x, int32_t y) {
        const int32_t px = steep ? y : x;
        const int32_t py = steep ? x : y;
        // A pixel outside the image counts as light, so a line may start or end beyond the border.
        return px >= 0 && py >= 0 && px < Fimage.Width() && py < Fimage.Height() && Fimage.getBit(px, py);
    };
    int32_t transitions = 0;
    // The starting colour is no transition. The loop stops before the end pixel, so a change on
    // that last pixel is not counted, and two points in the same pixel give 0.
    bool inBlack = pixel(fromX, fromY);
    for (int32_t x = fromX, y = fromY; x != toX; x += xstep) {
        const bool isBlack = pixel(x, y);
        if (isBlack != inBlack) {
            ++transitions;
            inBlack = isBlack;
        }
        error += dy;
        if (error > 0) {
            if (y == toY) {
                break;
            }
            y += ystep;
            error -= dx;
        }
    }
    return transitions;
}

// Runs the other overload on a local detection and moves the grid and points out of it.
std::unique_ptr<TDetectorResult> TDataMatrixDetector::detect() const {
    TDataMatrixDetection detection;
    if (!detect(detection)) {
        return nullptr;
    }
    return std::make_unique<TDetectorResult>(std::move(detection.bits), std::move(detection.points));
}

// Fills the caller's detection and returns true on success. On false its contents must not be
// used: the points are assigned last and may belong to an earlier image, while the grid may
// already be overwritten.
bool TDataMatrixDetector::detect(TDataMatrixDetection& detection) const {
    if (!FRectangleDetector) {
        return false;
    }
    const std::optional<std::array<TPoint, 4>> corners = FRectangleDetector->detectCorners();
    if (!corners) {
        return false;
    }
    const std::array<TPoint, 4>& cornerPoints = *corners;

    // The two sides with the fewest transitions are the solid L.
    const auto side = [&](int32_t from, int32_t to) {
        TResultPointsAndTransitions result = transitionsBetween(cornerPoints[static_cast<size_t>(from)],
                                                                cornerPoints[static_cast<size_t>(to)]);
        // The corner numbers travel with the counts through the sort, because the corners are told
        // apart by number later on.
        result.FromCorner = from;
        result.ToCorner = to;
        return result;
    };
    // These pairs are the four sides of the quadrilateral, so corners 0 and 3 lie diagonally
    // opposite, as do 1 and 2.
    std::array<TResultPointsAndTransitions, 4> transitions{side(0, 1), side(0, 2), side(1, 3), side(2, 3)};
    // Fewest first, equal counts in their order (a stable insertion sort:
    // std::stable_sort would ask the heap for a buffer).
    for (size_t i = 1; i < transitions.size(); ++i) {
        // The strict comparison keeps equal counts in order. Counts 10, 0, 9, 0 put sides 0-2 and
        // 2-3 in front.
        for (size_t j = i; j > 0 && transitions[j].Transitions < transitions[j - 1].Transitions; --j) {
            std::swap(transitions[j], transitions[j - 1]);
        }
    }
    const TResultPointsAndTransitions& lSideOne = transitions[0];
    const TResultPointsAndTransitions& lSideTwo = transitions[1];

    // Count the L's end points by corner number (two corners may have the same
    // coordinates); the shared one is the corner.
    std::array<std::pair<int32_t, int32_t>, 4> countedCorners{};
    size_t cornersCounted = 0;
    const auto increment = [&](int32_t corner) {
        for (size_t i = 0; i < cornersCounted; ++i) {
            if (countedCorners[i].first == corner) {
                ++countedCorners[i].second;
                return;
            }
        }
        // Four slots are enough, since increment is called four times and adds at most one entry
        // per call.
        countedCorners[cornersCounted++] = {corner, 1};
    };
    increment(lSideOne.FromCorner);
    increment(lSideOne.ToCorner);
    increment(lSideTwo.FromCorner);
    increment(lSideTwo.ToCorner);
    const std::span<const std::pair<int32_t, int32_t>> pointCount(countedCorners.data(), cornersCounted);
    int32_t maybeTopLeftCorner = -1;
    int32_t bottomLeftCorner = -1;
    int32_t maybeBottomRightCorner = -1;
    for (const auto& [corner, count] : pointCount) {
        // For the sides 0-2 and 2-3, corner 2 is counted twice and becomes the corner of the L; 0
        // and 3 are its free ends, and 1 is left for the top right.
        if (count == 2) {
            bottomLeftCorner = corner;
        } else if (maybeTopLeftCorner < 0) {
            maybeTopLeftCorner = corner;
        } else {
            maybeBottomRightCorner = corner;
        }
    }
    // Two opposite sides, such as 0-1 and 2-3, count four corners once each, so no corner of the L
    // was set.
    if (maybeTopLeftCorner < 0 || bottomLeftCorner < 0 || maybeBottomRightCorner < 0) {
        return false; // the two sides share no corner
    }

    const std::array<TPoint, 3> lCorners{cornerPoints[static_cast<size_t>(maybeTopLeftCorner)],
                                         cornerPoints[static_cast<size_t>(bottomLeftCorner)],
                                         cornerPoints[static_cast<size_t>(maybeBottomRightCorner)]};
    // The two free ends were told apart just by the order they were counted in. The returned
    // indices into lCorners settle which one is the bottom right and which the top left.
    const std::array<size_t, 3> order =
        TResultPointHelpers::bestPatternOrder(lCorners[0], lCorners[1], lCorners[2]);
    const TPoint bottomRight = lCorners[order[0]];
    const TPoint bottomLeft = lCorners[order[1]];
    const TPoint topLeft = lCorners[order[2]];

    const auto counted = [&](int32_t corner) {
        return std::any_of(pointCount.begin(), pointCount.end(),
                           [&](const auto& entry) { return entry.first == corner; });
    };
    // Three different corners are counted at this point, so exactly one is missing. If it is not
    // 0, 1 or 2, it is 3.
    int32_t topRightCorner = 3;
    for (int32_t corner = 0; corner < 3; ++corner) {
        if (!counted(corner)) {
            topRightCorner = corner;
            break;
        }
    }
    const TPoint topRight = cornerPoints[static_cast<size_t>(topRightCorner)];

    // The timing patterns alternate every module, so the transitions along the
    // top and right sides count the modules (rounded to even, plus the L).
    int32_t dimensionTop = countTransitions(topLeft, topRight);
    int32_t dimensionRight = countTransitions(bottomRight, topRight);
    // ECC 200 symbols have an even number of modules on each side, so an odd count is taken as one
    // short. Counts of 7 and 8 both lead to a dimension of 10.
    if ((dimensionTop & 1) == 1) {
        ++dimensionTop;
    }
    dimensionTop += 2;
    if ((dimensionRight & 1) == 1) {
        ++dimensionRight;
    }
    dimensionRight += 2;

    bool sampled = false;
    TPoint correctedTopRight;
    // Rectangular when one count is at least 7/4 of the other.
    if (4 * dimensionTop >= 7 * dimensionRight || 4 * dimensionRight >= 7 * dimensionTop) {
        // The 7/4 test is done in whole numbers: 36 by 16 modules give 144 >= 112 and come here,
        // while 20 by 18 give 80 < 126 and count as square. Without a usable candidate the found
        // corner stays.
        correctedTopRight = correctTopRightRectangular(bottomLeft, bottomRight, topLeft, topRight,
                                                       dimensionTop, dimensionRight)
                                .value_or(topRight);
        // The sides are counted again up to the corrected corner. It lies about a module further
        // out, so rounding to even is enough here and no 2 is added: 35 transitions across 36
        // modules give 36.
        dimensionTop = countTransitions(topLeft, correctedTopRight);
        dimensionRight = countTransitions(bottomRight, correctedTopRight);
        if ((dimensionTop & 1) == 1) {
            ++dimensionTop;
        }
        if ((dimensionRight & 1) == 1) {
            ++dimensionRight;
        }
        sampled = sampleGrid(Fimage, topLeft, bottomLeft, bottomRight, correctedTopRight, dimensionTop,
                             dimensionRight, detection);
    } else {
        // A square needs one dimension, so the smaller estimate serves as the module count of both
        // sides when the corner is corrected.
        const int32_t dimension = std::min(dimensionRight, dimensionTop);
        correctedTopRight =
            correctTopRight(bottomLeft, bottomRight, topLeft, topRight, dimension).value_or(topRight);
        int32_t dimensionCorrected = std::max(countTransitions(topLeft, correctedTopRight),
                                              countTransitions(bottomRight, correctedTopRight));
        // A timing pattern of n modules has n - 1 transitions, so one is added before rounding up
        // to even. A larger count of 17 gives 18, and 16 gives 17 and then also 18.
        ++dimensionCorrected;
        if ((dimensionCorrected & 1) == 1) {
            ++dimensionCorrected;
        }
        sampled = sampleGrid(Fimage, topLeft, bottomLeft, bottomRight, correctedTopRight, dimensionCorrected,
                             dimensionCorrected, detection);
    }
    if (!sampled) {
        return false;
    }
    // The reported top-right point is the corner used for sampling, which can differ from the one
    // the rectangle detector found.
    detection.points.assign({topLeft, bottomLeft, bottomRight, correctedTopRight});
    return true;
}

// Two candidates for the top-right corner, about one module beyond the
// found point along the top side (c1) and one along the right side (c2).
// topRight lies outside the L, so the found point is the symbol's outermost
// dark pixel there, which can be a module short of the true corner.
std::optional<TPoint> TDataMatrixDetector::correctTopRight(const TResultPoint& bottomLeft,
                                                           const TResultPoint& bottomRight,
                                                           const TResultPoint& topLeft,
                                                           const TResultPoint& topRight,
                                                           int32_t dimension) const {
    // Each step is measured on the side parallel to the one being extended: the bottom side for
    // c1, the left side for c2.
    const std::optional<TPoint> c1 = beyond(topLeft, topRight, bottomLeft, bottomRight, dimension);
    const std::optional<TPoint> c2 = beyond(bottomRight, topRight, bottomLeft, topLeft, dimension);
    // Without a direction for both lines there is nothing to compare, and the caller keeps the
    // found corner.
    if (!c1 || !c2) {
        return std::nullopt;
    }

    // A candidate outside the image is dropped without counting. If both are outside, the result
    // is empty and the caller falls back on the found corner.
    if (!isValid(*c1)) {
        return isValid(*c2) ? c2 : std::nullopt;
    }
    if (!isValid(*c2)) {
        return c1;
    }
    // In a square symbol both timing patterns have the same number of modules:
    // keep the candidate whose two sides agree best (ties keep c1).
    const int32_t l1 = std::abs(countTransitions(topLeft, *c1) - countTransitions(bottomRight, *c1));
    // Counts of 17 and 15 for c1 differ by 2, and 17 and 17 for c2 by 0, so c2 would win.
    const int32_t l2 = std::abs(countTransitions(topLeft, *c2) - countTransitions(bottomRight, *c2));
    return l2 < l1 ? c2 : c1;
}

// As correctTopRight for a rectangle, whose two timing patterns differ: each
// candidate is judged by how far its counts are from the expected ones.
std::optional<TPoint> TDataMatrixDetector::correctTopRightRectangular(
    const TResultPoint& bottomLeft, const TResultPoint& bottomRight, const TResultPoint& topLeft,
    const TResultPoint& topRight, int32_t dimensionTop, int32_t dimensionRight) const {
    // Unlike the square case, the two sides have their own module counts, so each step is divided
    // by the count of its own direction.
    const std::optional<TPoint> c1 = beyond(topLeft, topRight, bottomLeft, bottomRight, dimensionTop);
    const std::optional<TPoint> c2 = beyond(bottomRight, topRight, bottomLeft, topLeft, dimensionRight);
    if (!c1 || !c2) {
        return std::nullopt;
    }

    if (!isValid(*c1)) {
        return isValid(*c2) ? c2 : std::nullopt;
    }
    if (!isValid(*c2)) {
        return c1;
    }
    // The expected values are module counts, one more than the transitions of a full timing
    // pattern, so even a good candidate scores above 0. For 36 by 16, counts of 35 and 15 score 2,
    // while 33 and 15 score 4; the comparison alone matters.
    const int32_t l1 = std::abs(dimensionTop - countTransitions(topLeft, *c1)) +
                       std::abs(dimensionRight - countTransitions(bottomRight, *c1));
    const int32_t l2 = std::abs(dimensionTop - countTransitions(topLeft, *c2)) +
                       std::abs(dimensionRight - countTransitions(bottomRight, *c2));
    return l2 < l1 ? c2 : c1;
}

// Samples into a new matrix; the overload below does the same mapping with the buffers of a
// detection.
std::optional<TBitMatrix>
TDataMatrixDetector::sampleGrid(const TBitMatrix& image, const TResultPoint& topLeft,
                                const TResultPoint& bottomLeft, const TResultPoint& bottomRight,
                                const TResultPoint& topRight, int32_t dimensionX, int32_t dimensionY) const {
    const float dx = static_cast<float>(dimensionX);
    const float dy = static_cast<float>(dimensionY);
    // The four image points are matched to the centres of the corner modules, not to the outer
    // edges of the grid. For 10 modules the centres run from 0.5 to 9.5. Both corner lists go top
    // left, top right, bottom right, bottom left and must stay in step, or the grid comes out
    // turned or mirrored.
    return DefaultGridSampler::sampleModuleGrid(image, dimensionX, dimensionY, 0.5f, 0.5f, dx - 0.5f, 0.5f,
                                                dx - 0.5f, dy - 0.5f, 0.5f, dy - 0.5f, topLeft.x(),
                                                topLeft.y(), topRight.x(), topRight.y(), bottomRight.x(),
                                                bottomRight.y(), bottomLeft.x(), bottomLeft.y());
}

bool TDataMatrixDetector::sampleGrid(const TBitMatrix& image, const TResultPoint& topLeft,
                                     const TResultPoint& bottomLeft, const TResultPoint& bottomRight,
                                     const TResultPoint& topRight, int32_t dimensionX, int32_t dimensionY,
                                     TDataMatrixDetection& detection) const {
    const float dx = static_cast<float>(dimensionX);
    const float dy = static_cast<float>(dimensionY);
    // The grid corners come first and the image corners second, so the transform leads from module
    // positions to pixels, the direction sampling needs.
    const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
        0.5f, 0.5f, dx - 0.5f, 0.5f, dx - 0.5f, dy - 0.5f, 0.5f, dy - 0.5f, topLeft.x(), topLeft.y(),
        topRight.x(), topRight.y(), bottomRight.x(), bottomRight.y(), bottomLeft.x(), bottomLeft.y());
    // The grid and the sample points are written into the detection's own buffers, which a caller
    // can keep from image to image.
    return DefaultGridSampler::sampleModuleGrid(image, dimensionX, dimensionY, transform, detection.bits,
                                                detection.samplePoints);
}

} // namespace pavonis::datamatrix
