// QR detection: module size and dimension from the finder patterns, the
// alignment pattern search, and grid sampling.
#include "engine/qrcode/detector.h"

#include "engine/common/grid_sampler.h"
#include "engine/common/math_utils.h"
#include "engine/qrcode/alignment_pattern_finder.h"
#include "engine/qrcode/finder_pattern_finder.h"
#include "engine/qrcode/version.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <variant>

namespace pavonis::qrcode {
namespace {

// NaN marks a run that could not be measured. It carries through the sums in runLengthBothWays,
// moduleSizeOneWay tests for it with isnan, and if it is still there in the mean module size,
// detectFromPatterns rejects the symbol.
constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();

// Rounds down for negative positions too (-0.5 -> -1, where a plain cast gives 0). The value must
// be finite and fit int32_t, as the conversion is undefined otherwise.
int32_t floorToInt(float value) {
    return static_cast<int32_t>(std::floor(value));
}

// Nearest integer with ties to even (2.5 -> 2, 3.5 -> 4).
int32_t roundHalfToEven(float value) {
    // nearbyint follows the current floating-point rounding mode; ties go to even under the
    // default one.
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

std::unique_ptr<TDetectorResult> TDetector::detect(const TDecodeHints* hints) {
    TDetectorBuffers buffers;
    if (!detect(hints, buffers)) {
        return nullptr;
    }
    return std::make_unique<TDetectorResult>(std::move(buffers.bits), std::move(buffers.points));
}

// The callback is settled first because it is used twice: the finder pattern search gets it here,
// and findAlignmentNear later reads it from the member.
bool TDetector::detect(const TDecodeHints* hints, TDetectorBuffers& buffers) {
    const THintValue* callbackHint =
        hints != nullptr ? hints->get(TDecodeHintType::NEED_RESULT_POINT_CALLBACK) : nullptr;
    // Without the hint, a callback kept from an earlier detect on this object is dropped.
    if (callbackHint == nullptr) {
        FResultPointCallback = nullptr;
    } else if (const auto* object = std::get_if<std::shared_ptr<TResultPointEventObject>>(callbackHint);
               object != nullptr && *object) {
        FResultPointCallback = (*object)->Event();
    }
    // A value of another kind leaves the callback as it was.

    TFinderPatternFinder finder(FImage, FResultPointCallback);
    // The caller's list is lent to the finder for this search and taken back before the result is
    // tested, so its storage also survives a frame without a symbol.
    if (FCandidateStorage != nullptr) {
        finder.useStorage(std::move(*FCandidateStorage));
    }
    const std::optional<TFinderPatternInfo> info = finder.find(hints);
    if (FCandidateStorage != nullptr) {
        *FCandidateStorage = finder.takeStorage();
    }
    if (!info) {
        return false;
    }
    return detectFromPatterns(*info, buffers);
}

std::unique_ptr<TDetectorResult> TDetector::detectFromPatterns(const TFinderPatternInfo& info) const {
    TDetectorBuffers buffers;
    if (!detectFromPatterns(info, buffers)) {
        return nullptr;
    }
    return std::make_unique<TDetectorResult>(std::move(buffers.bits), std::move(buffers.points));
}

// Each step needs the one before: module size, dimension, alignment pattern, transform, sampling.
// buffers.points is written only after sampling succeeds, so after false it still holds what an
// earlier call left there.
bool TDetector::detectFromPatterns(const TFinderPatternInfo& info, TDetectorBuffers& buffers) const {
    const TResultPoint& topLeft = info.topLeft().point();
    const TResultPoint& topRight = info.topRight().point();
    const TResultPoint& bottomLeft = info.bottomLeft().point();

    const float moduleSize = estimateModuleSize(topLeft, topRight, bottomLeft);
    // Written as a negated >= so that NaN fails as well. A plain "< 1.0f" would let NaN through to
    // the integer rounding in dimensionFromPatterns.
    if (!(moduleSize >= 1.0f)) {
        return false;
    }
    const int32_t dimension = dimensionFromPatterns(topLeft, topRight, bottomLeft, moduleSize);
    // Stops sizes that no version has before any search or sampling: 23, for example, passes
    // through dimensionFromPatterns unchanged and ends here.
    if (TVersion::getProvisionalVersionForDimension(dimension) == nullptr) {
        return false;
    }
    // Finding nothing is not a failure: gridTransform then gets nullptr and uses the
    // parallelogram's fourth corner.
    const std::optional<TAlignmentPattern> alignmentPattern =
        findAlignment(info, dimension, moduleSize, buffers.alignmentCenters);

    const TPerspectiveTransform transform = gridTransform(
        topLeft, topRight, bottomLeft, alignmentPattern ? &alignmentPattern->point() : nullptr, dimension);
    if (!DefaultGridSampler::sampleModuleGrid(FImage, dimension, dimension, transform, buffers.bits,
                                              buffers.samplePoints)) {
        return false;
    }
    // The order is part of the result: TQRCodeDecoderMetaData::applyMirroredCorrection swaps
    // points[0] and points[2] by index. The optional alignment point must stay last.
    buffers.points.assign({bottomLeft, topLeft, topRight});
    if (alignmentPattern) {
        buffers.points.push_back(alignmentPattern->point());
    }
    return true;
}

std::optional<TAlignmentPattern> TDetector::findAlignment(const TFinderPatternInfo& info, int32_t dimension,
                                                          float moduleSize) const {
    std::vector<TAlignmentPattern> centerStorage;
    return findAlignment(info, dimension, moduleSize, centerStorage);
}

std::optional<TAlignmentPattern>
TDetector::findAlignment(const TFinderPatternInfo& info, int32_t dimension, float moduleSize,
                         std::vector<TAlignmentPattern>& centerStorage) const {
    const TVersion* provisionalVersion = TVersion::getProvisionalVersionForDimension(dimension);
    if (provisionalVersion == nullptr || provisionalVersion->alignmentPatternCenters().empty()) {
        return std::nullopt;
    }
    const TResultPoint& topLeft = info.topLeft().point();
    const TResultPoint& topRight = info.topRight().point();
    const TResultPoint& bottomLeft = info.bottomLeft().point();
    // Both finder centres lie 3.5 modules in from their edges, so the distance between them is 7
    // less than the dimension: 18 for a symbol of 25 modules.
    const int32_t modulesBetweenFPCenters = provisionalVersion->DimensionForVersion() - 7;
    // The bottom-right alignment centre lies 3 modules in from the
    // parallelogram's fourth corner, along the diagonal from the top-left.
    const float bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
    const float bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
    // With 18 modules between the centres the factor is 1 - 3/18, or 15/18. From a top-left centre
    // at 100 and a fourth corner at 172 (4 pixels a module) the guess falls at about 160.
    const float correctionToTopLeft = 1.0f - 3.0f / static_cast<float>(modulesBetweenFPCenters);
    const int32_t estAlignmentX =
        floorToInt(topLeft.x() + correctionToTopLeft * (bottomRightX - topLeft.x()));
    const int32_t estAlignmentY =
        floorToInt(topLeft.y() + correctionToTopLeft * (bottomRightY - topLeft.y()));
    // The smallest window goes first and the first hit wins, so a wider one, with more room for
    // false matches, is searched only after a miss. At 4 pixels a module the windows reach 16, 32
    // and 64 pixels to each side.
    for (const float reach : {4.0f, 8.0f, 16.0f}) {
        if (std::optional<TAlignmentPattern> found =
                findAlignmentNear(moduleSize, estAlignmentX, estAlignmentY, reach, centerStorage)) {
            return found;
        }
    }
    return std::nullopt;
}

TPerspectiveTransform TDetector::gridTransform(const TResultPoint& topLeft, const TResultPoint& topRight,
                                               const TResultPoint& bottomLeft,
                                               const TResultPoint* alignmentPattern, int32_t dimension) {
    // Finder centres lie 3.5 modules in from the symbol's edges; the alignment
    // centre 3 modules further in than the fourth finder position would be.
    const float farCentre = static_cast<float>(dimension) - 3.5f;
    float bottomRightX;
    float bottomRightY;
    float sourceBottomRight;
    if (alignmentPattern != nullptr) {
        bottomRightX = alignmentPattern->x();
        bottomRightY = alignmentPattern->y();
        // For dimension 25 the far finder centres are at 21.5 and the alignment centre at 18.5.
        sourceBottomRight = farCentre - 3.0f;
    } else {
        bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
        bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
        sourceBottomRight = farCentre;
    }
    // Both quadrilaterals list their corners in the same order: top-left, top-right, bottom-right,
    // bottom-left. Changing the order in one of them alone would twist the grid.
    return TPerspectiveTransform::quadrilateralToQuadrilateral(
        3.5f, 3.5f, farCentre, 3.5f, sourceBottomRight, sourceBottomRight, 3.5f, farCentre, topLeft.x(),
        topLeft.y(), topRight.x(), topRight.y(), bottomRightX, bottomRightY, bottomLeft.x(), bottomLeft.y());
}

// Averages the two sides in modules and adds the 7 outside the finder centres. Two distances of 72
// pixels at 4 pixels a module give 18 each, so 18 + 7 = 25. moduleSize must be positive and not
// NaN, which detectFromPatterns checks beforehand.
int32_t TDetector::dimensionFromPatterns(const TResultPoint& topLeft, const TResultPoint& topRight,
                                         const TResultPoint& bottomLeft, float moduleSize) {
    const int32_t tltrCentersDimension =
        roundHalfToEven(TResultPointHelpers::distance(topLeft, topRight) / moduleSize);
    const int32_t tlblCentersDimension =
        roundHalfToEven(TResultPointHelpers::distance(topLeft, bottomLeft) / moduleSize);
    int32_t dimension =
        static_cast<int32_t>(MathUtils::shiftRight(tltrCentersDimension + tlblCentersDimension, 1)) + 7;
    // Measuring errors of one module are repaired here: 24 becomes 25 and 26 becomes 25, while 27
    // stays.
    switch (dimension & 0x03) {
    case 0:
        ++dimension;
        break;
    case 2:
        --dimension;
        break;
    default:
        break;
    }
    return dimension;
}

float TDetector::estimateModuleSize(const TResultPoint& topLeft, const TResultPoint& topRight,
                                    const TResultPoint& bottomLeft) const {
    // NaN from either side makes the mean NaN, so the top and the left side each need at least one
    // measured run.
    return (moduleSizeOneWay(topLeft, topRight) + moduleSizeOneWay(topLeft, bottomLeft)) / 2.0f;
}

// Measures the same side at both of its finder patterns, each along the line towards the other.
// One failed measurement is replaced by the other; two runs of 28 pixels give 56 / 14 = 4.
float TDetector::moduleSizeOneWay(const TResultPoint& pattern, const TResultPoint& otherPattern) const {
    const float moduleSizeEst1 =
        runLengthBothWays(floorToInt(pattern.x()), floorToInt(pattern.y()), floorToInt(otherPattern.x()),
                          floorToInt(otherPattern.y()));
    const float moduleSizeEst2 = runLengthBothWays(floorToInt(otherPattern.x()), floorToInt(otherPattern.y()),
                                                   floorToInt(pattern.x()), floorToInt(pattern.y()));
    // Each run crosses a finder pattern from its centre through both sides: 7 modules.
    if (std::isnan(moduleSizeEst1)) {
        // If the second measurement failed too, this is still NaN and tells the caller so.
        return moduleSizeEst2 / 7.0f;
    }
    if (std::isnan(moduleSizeEst2)) {
        return moduleSizeEst1 / 7.0f;
    }
    return (moduleSizeEst1 + moduleSizeEst2) / 14.0f;
}

// Adds the run towards the other pattern and the run in the opposite direction, which together
// span the whole finder pattern. If either is NaN, so is the sum.
float TDetector::runLengthBothWays(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
    float result = runLength(fromX, fromY, toX, toY);
    const int32_t width = FImage.Width();
    const int32_t height = FImage.Height();

    // Now the other way: the end point mirrored through the start, pulled back
    // along the same line onto the image where it falls outside.
    float scale = 1.0f;
    // From x = 10 towards 50 the mirrored end is -30. It is pulled back to 0 with scale 10 / 40 =
    // 0.25, and the y offset below shrinks by the same factor to keep the slope.
    int32_t otherToX = fromX - (toX - fromX);
    if (otherToX < 0) {
        scale = static_cast<float>(fromX) / static_cast<float>(fromX - otherToX);
        otherToX = 0;
    } else if (otherToX >= width) {
        scale = static_cast<float>(width - 1 - fromX) / static_cast<float>(otherToX - fromX);
        otherToX = width - 1;
    }
    int32_t otherToY =
        static_cast<int32_t>(static_cast<float>(fromY) - static_cast<float>(toY - fromY) * scale);

    // x is already clipped, so the scale starts again at 1 and then holds only what clipping y
    // adds. Keeping the old value would shorten x twice.
    scale = 1.0f;
    if (otherToY < 0) {
        scale = static_cast<float>(fromY) / static_cast<float>(fromY - otherToY);
        otherToY = 0;
    } else if (otherToY >= height) {
        scale = static_cast<float>(height - 1 - fromY) / static_cast<float>(otherToY - fromY);
        otherToY = height - 1;
    }
    otherToX = static_cast<int32_t>(static_cast<float>(fromX) + static_cast<float>(otherToX - fromX) * scale);

    result += runLength(fromX, fromY, otherToX, otherToY);
    // The centre pixel was counted by both runs.
    return result - 1.0f;
}

// Returns the distance from the start to the first light pixel behind the outer dark ring. With 6
// dark, 4 light and 4 dark pixels from the centre on, that is 14, or 3.5 modules of 4 pixels.
float TDetector::runLength(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
    // Bresenham walk along the main axis of the line; steep lines run along y.
    const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
    // After the swap the loop can step along x for any slope; realX and realY undo it for the
    // image access.
    if (steep) {
        std::swap(fromX, fromY);
        std::swap(toX, toY);
    }
    const int32_t dx = std::abs(toX - fromX);
    const int32_t dy = std::abs(toY - fromY);
    // Starting at minus half of dx puts the y steps mid-way: for dx = 8 and dy = 2, y moves on
    // after x offsets 2 and 6.
    int32_t error = static_cast<int32_t>(MathUtils::shiftRight(-dx, 1));
    const int32_t xstep = fromX < toX ? 1 : -1;
    const int32_t ystep = fromY < toY ? 1 : -1;

    // 0: in the centre's dark run, 1: in the light ring, 2: in the outer dark ring.
    int32_t state = 0;
    // One step past the end, so that the end pixel itself is examined in either direction.
    const int32_t xLimit = toX + xstep;
    for (int32_t x = fromX, y = fromY; x != xLimit; x += xstep) {
        const int32_t realX = steep ? y : x;
        const int32_t realY = steep ? x : y;
        // True when the pixel ends the current run: a dark one in the light ring (state 1), a
        // light one in either dark run (states 0 and 2).
        if ((state == 1) == FImage.getBit(realX, realY)) {
            if (state == 2) {
                return MathUtils::distance(x, y, fromX, fromY);
            }
            ++state;
        }
        error += dy;
        if (error > 0) {
            // y has reached the end row, and another step would leave the line.
            if (y == toY) {
                break;
            }
            y += ystep;
            error -= dx;
        }
    }
    // Ran to the end point while in the outer dark ring: it ends just beyond.
    if (state == 2) {
        return MathUtils::distance(toX + xstep, toY, fromX, fromY);
    }
    // The line ended before it reached the outer dark ring, so there is no width to report.
    return kMissing;
}

std::optional<TAlignmentPattern>
TDetector::findAlignmentNear(float expectedSize, int32_t guessX, int32_t guessY, float reach,
                             std::vector<TAlignmentPattern>& centerStorage) const {
    // The window extends this many pixels to each side of the guess and is then cut at the image
    // border.
    const int32_t allowance = floorToInt(reach * expectedSize);
    const int32_t left = std::max(0, guessX - allowance);
    const int32_t right = std::min(FImage.Width() - 1, guessX + allowance);
    // Cutting can leave a narrow window, or a negative width when the guess lies far outside the
    // image. At 4 pixels a module, anything under 12 pixels wide is given up.
    if (static_cast<float>(right - left) < expectedSize * 3.0f) {
        return std::nullopt;
    }
    const int32_t top = std::max(0, guessY - allowance);
    const int32_t bottom = std::min(FImage.Height() - 1, guessY + allowance);
    TAlignmentPatternFinder finder(FImage, left, top, right - left, bottom - top, expectedSize,
                                   FResultPointCallback, centerStorage);
    return finder.find();
}

} // namespace pavonis::qrcode
