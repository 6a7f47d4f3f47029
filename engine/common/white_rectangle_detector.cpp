// Growing a white rectangle around a dark object, then probing its corners.
#include "engine/common/white_rectangle_detector.h"

#include "engine/common/math_utils.h"

namespace pavonis {

namespace {
// Finds four extreme dark points of an object by growing a rectangle and then cutting its corners
// with diagonals. The factories build a detector first and hand it out only if its start square
// lies inside the image. detectCorners does the search: containsBlackPoint decides when a side may
// stop, firstBlackOnSegment probes the corners, and nudgeCorners shifts and orders the points.
// Both searches read pixels through isBlack, which takes positions outside the image as white. The
// fields hold only the start state, and detect merely repacks the result as a vector.
constexpr int32_t INIT_SIZE = 10;
} // namespace

std::unique_ptr<TWhiteRectangleDetector> TWhiteRectangleDetector::New(const TBitMatrix* image) {
    if (image == nullptr) {
        return nullptr;
    }
    return New(image, INIT_SIZE, image->Width() / 2, image->Height() / 2);
}

std::unique_ptr<TWhiteRectangleDetector>
TWhiteRectangleDetector::New(const TBitMatrix* image, int32_t initSize, int32_t x, int32_t y) {
    if (image == nullptr) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // with new here.
    std::unique_ptr<TWhiteRectangleDetector> detector(new TWhiteRectangleDetector(*image, initSize, x, y));
    // The bounds are inclusive pixel positions. With the default size, a width of 11 gives columns
    // 0 to 10 and fits, while a width of 10 gives right = 10 and is refused.
    if (detector->upInit < 0 || detector->leftInit < 0 || detector->downInit >= detector->height ||
        detector->rightInit >= detector->width) {
        return nullptr;
    }
    return detector;
}

std::optional<TWhiteRectangleDetector> TWhiteRectangleDetector::Make(const TBitMatrix& image) {
    // The returned copy still refers to the caller's image, so that image must outlive it.
    const TWhiteRectangleDetector detector(image, INIT_SIZE, image.Width() / 2, image.Height() / 2);
    if (detector.upInit < 0 || detector.leftInit < 0 || detector.downInit >= detector.height ||
        detector.rightInit >= detector.width) {
        return std::nullopt;
    }
    return detector;
}

// Integer halving makes the square symmetric about (x, y): sizes 10 and 11 both reach 5 pixels
// each way and cover 11 pixels per side.
TWhiteRectangleDetector::TWhiteRectangleDetector(const TBitMatrix& image_, int32_t initSize, int32_t x,
                                                 int32_t y)
    : downInit(y + initSize / 2), height(image_.Height()), image(image_), leftInit(x - initSize / 2),
      rightInit(x + initSize / 2), upInit(y - initSize / 2), width(image_.Width()) {}

// The range tests come before getBit because probes can leave the image: their length is bounded
// by the rectangle's width, so in a wide, low rectangle d - i or u + i may pass the top or bottom
// edge.
bool TWhiteRectangleDetector::isBlack(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height && image.getBit(x, y);
}

bool TWhiteRectangleDetector::containsBlackPoint(int32_t a, int32_t b, int32_t fixed, bool horizontal) const {
    for (int32_t i = a; i <= b; ++i) {
        if (horizontal ? isBlack(i, fixed) : isBlack(fixed, i)) {
            return true;
        }
    }
    return false;
}

std::vector<TResultPoint> TWhiteRectangleDetector::detect() const {
    const std::optional<std::array<TResultPoint, 4>> corners = detectCorners();
    if (!corners) {
        return {};
    }
    return {corners->begin(), corners->end()};
}

std::optional<std::array<TResultPoint, 4>> TWhiteRectangleDetector::detectCorners() const {
    int32_t left = leftInit;
    int32_t right = rightInit;
    int32_t up = upInit;
    int32_t down = downInit;
    bool sizeExceeded = false;
    bool aBlackPointFoundOnBorder = true;
    bool atLeastOneBlackPointFoundOnBorder = false;
    // These four flags last over all rounds. Until a side's flag is set, the side may cross white
    // lines; afterwards it stops at the first white line it scans.
    bool atLeastOneBlackPointFoundOnRight = false;
    bool atLeastOneBlackPointFoundOnBottom = false;
    bool atLeastOneBlackPointFoundOnLeft = false;
    bool atLeastOneBlackPointFoundOnTop = false;

    // Each side first moves outward through white until it meets the object,
    // then keeps moving while its line cuts the object, and stops on the first
    // all-white line after that. Repeat until no side moved over dark pixels.
    while (aBlackPointFoundOnBorder) {
        // Another round is needed because moving one side lengthens the lines scanned for its
        // neighbours, which may then cut dark pixels that were outside their span before.
        aBlackPointFoundOnBorder = false;

        // Starting from true forces at least one scan in each round. With false, a side that had
        // already met the object would never be checked against the longer span.
        bool rightBorderNotWhite = true;
        while ((rightBorderNotWhite || !atLeastOneBlackPointFoundOnRight) && right < width) {
            // If right starts at 15 and the scanned rows are dark in columns 18 to 30, it steps
            // over 15 to 17 as white, over 18 to 30 as dark, and rests on 31.
            rightBorderNotWhite = containsBlackPoint(up, down, right, false);
            if (rightBorderNotWhite) {
                ++right;
                aBlackPointFoundOnBorder = true;
                atLeastOneBlackPointFoundOnRight = true;
            } else if (!atLeastOneBlackPointFoundOnRight) {
                ++right;
            }
        }
        // No white line was found before the image edge, so the object has no closed white frame
        // and the search gives up.
        if (right >= width) {
            sizeExceeded = true;
            break;
        }

        bool bottomBorderNotWhite = true;
        // This scan already uses the new right side; the left and top scans below likewise use the
        // sides moved before them.
        while ((bottomBorderNotWhite || !atLeastOneBlackPointFoundOnBottom) && down < height) {
            bottomBorderNotWhite = containsBlackPoint(left, right, down, true);
            if (bottomBorderNotWhite) {
                ++down;
                aBlackPointFoundOnBorder = true;
                atLeastOneBlackPointFoundOnBottom = true;
            } else if (!atLeastOneBlackPointFoundOnBottom) {
                ++down;
            }
        }
        if (down >= height) {
            sizeExceeded = true;
            break;
        }

        bool leftBorderNotWhite = true;
        while ((leftBorderNotWhite || !atLeastOneBlackPointFoundOnLeft) && left >= 0) {
            leftBorderNotWhite = containsBlackPoint(up, down, left, false);
            if (leftBorderNotWhite) {
                --left;
                aBlackPointFoundOnBorder = true;
                atLeastOneBlackPointFoundOnLeft = true;
            } else if (!atLeastOneBlackPointFoundOnLeft) {
                --left;
            }
        }
        if (left < 0) {
            sizeExceeded = true;
            break;
        }

        bool topBorderNotWhite = true;
        while ((topBorderNotWhite || !atLeastOneBlackPointFoundOnTop) && up >= 0) {
            topBorderNotWhite = containsBlackPoint(left, right, up, true);
            if (topBorderNotWhite) {
                --up;
                aBlackPointFoundOnBorder = true;
                atLeastOneBlackPointFoundOnTop = true;
            } else if (!atLeastOneBlackPointFoundOnTop) {
                --up;
            }
        }
        if (up < 0) {
            sizeExceeded = true;
            break;
        }

        if (aBlackPointFoundOnBorder) {
            atLeastOneBlackPointFoundOnBorder = true;
        }
    }
    if (sizeExceeded || !atLeastOneBlackPointFoundOnBorder) {
        return std::nullopt;
    }

    // Probe ever longer diagonals cutting each corner of the rectangle; the
    // first dark pixel met is the object's extreme point towards that corner.
    const int32_t maxSize = right - left;
    // Tries lengths from 1 to maxSize - 1 and keeps the first hit, which is the one nearest the
    // corner. Length 0 is left out because both ends would coincide. With left = 5 and right = 25,
    // the lengths run from 1 to 19.
    const auto probe = [&](auto segmentFor) -> std::optional<TResultPoint> {
        for (int32_t i = 1; i < maxSize; ++i) {
            if (std::optional<TResultPoint> point = segmentFor(static_cast<float>(i))) {
                return point;
            }
        }
        return std::nullopt;
    };
    const float l = static_cast<float>(left);
    const float r = static_cast<float>(right);
    const float u = static_cast<float>(up);
    const float d = static_cast<float>(down);
    // The segment runs from the left side to the bottom side. For l = 10, d = 50 and i = 3 it
    // joins (10, 47) to (13, 50). The other three probes mirror this for top-left, top-right and
    // bottom-right.
    const std::optional<TResultPoint> z =
        probe([&](float i) { return firstBlackOnSegment(l, d - i, l + i, d); });
    if (!z) {
        return std::nullopt;
    }
    const std::optional<TResultPoint> t =
        probe([&](float i) { return firstBlackOnSegment(l, u + i, l + i, u); });
    if (!t) {
        return std::nullopt;
    }
    const std::optional<TResultPoint> x =
        probe([&](float i) { return firstBlackOnSegment(r, u + i, r - i, u); });
    if (!x) {
        return std::nullopt;
    }
    const std::optional<TResultPoint> y =
        probe([&](float i) { return firstBlackOnSegment(r, d - i, r - i, d); });
    if (!y) {
        return std::nullopt;
    }
    return nudgeCorners(*y, *z, *x, *t);
}

std::optional<TResultPoint> TWhiteRectangleDetector::firstBlackOnSegment(float aX, float aY, float bX,
                                                                         float bY) const {
    const int32_t dist = MathUtils::roundAway(MathUtils::distance(aX, aY, bX, bY));
    // This also keeps the step computation below from dividing by zero.
    if (dist <= 0) {
        return std::nullopt;
    }
    const float xStep = (bX - aX) / static_cast<float>(dist);
    const float yStep = (bY - aY) / static_cast<float>(dist);
    // The far end is not sampled: with dist = 3, the samples lie at 0, 1/3 and 2/3 of the way. In
    // the corner probes that end lies on the top or bottom side, which the growth left white.
    for (int32_t i = 0; i < dist; ++i) {
        const int32_t x = MathUtils::roundAway(aX + static_cast<float>(i) * xStep);
        const int32_t y = MathUtils::roundAway(aY + static_cast<float>(i) * yStep);
        if (isBlack(x, y)) {
            return TResultPoint(static_cast<float>(x), static_cast<float>(y));
        }
    }
    return std::nullopt;
}

// Moves each extreme point one pixel towards the inside of the object, so
// that lines between them run over the symbol's edge modules.
std::array<TResultPoint, 4> TWhiteRectangleDetector::nudgeCorners(const TResultPoint& y,
                                                                  const TResultPoint& z,
                                                                  const TResultPoint& x,
                                                                  const TResultPoint& t) const {
    const auto at = [](const TResultPoint& p, float dx, float dy) {
        return TResultPoint(p.x() + dx, p.y() + dy);
    };
    // The bottom-right probe landing in the left half indicates a tilted object, so t and y move
    // the other way horizontally and z and x the other way vertically. With width 100, y = (40,
    // 90) becomes (41, 89); y = (80, 90) becomes (79, 89). Both branches return the order t, z, x,
    // y.
    if (y.x() < static_cast<float>(width / 2)) {
        return {{at(t, -1, 1), at(z, 1, 1), at(x, -1, -1), at(y, 1, -1)}};
    }
    return {{at(t, 1, 1), at(z, 1, -1), at(x, -1, 1), at(y, -1, -1)}};
}

} // namespace pavonis
