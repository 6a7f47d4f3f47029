// TResultPoint and the point helpers.
#include "engine/common/result_point.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace pavonis {

namespace {

// Keeps the bytes of v in little-endian order, whatever the machine's order.
void storeBytes(float v, uint8_t (&bytes)[4]) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

// The stored bytes b0 b1 b2 b3 read back as b0·2^24 + b1·2^16 + b2·2^8 + b3,
// i.e. the IEEE bits with their byte order reversed.
uint32_t reversedBytes(const uint8_t (&bytes)[4]) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

} // namespace

TResultPoint::TResultPoint(float pX, float pY) : Fx(pX), Fy(pY) {
    storeBytes(Fx, bytesX);
    storeBytes(Fy, bytesY);
}

void TResultPoint::setX(float value) {
    if (value != Fx || std::isnan(value) || std::isnan(Fx)) {
        Fx = value;
        storeBytes(Fx, bytesX);
    }
}

void TResultPoint::setY(float value) {
    if (value != Fy || std::isnan(value) || std::isnan(Fy)) {
        Fy = value;
        storeBytes(Fy, bytesY);
    }
}

bool TResultPoint::Equals(const IResultPoint* other) const {
    if (other == nullptr) {
        return false;
    }
    const auto& point = dynamic_cast<const TResultPoint&>(*other); // throws std::bad_cast for a foreign kind
    return Fx == point.Fx && Fy == point.Fy;
}

int32_t TResultPoint::GetHashCode() const {
    // Wrapping 32-bit arithmetic, done unsigned to stay defined.
    const uint32_t hash = 31u * reversedBytes(bytesX) + reversedBytes(bytesY);
    return static_cast<int32_t>(hash);
}

std::u16string TResultPoint::ToString() const {
    if (FToString.empty()) {
        char buffer[80];
        const int length = std::snprintf(buffer, sizeof buffer, "(%.15g),(%.15g)", static_cast<double>(Fx),
                                         static_cast<double>(Fy));
        FToString.assign(buffer, buffer + length); // ASCII only
    }
    return FToString;
}

std::shared_ptr<IResultPoint> TResultPointHelpers::CreateResultPoint() {
    return std::make_shared<TResultPoint>();
}

std::shared_ptr<IResultPoint> TResultPointHelpers::CreateResultPoint(float pX, float pY) {
    return std::make_shared<TResultPoint>(pX, pY);
}

float TResultPointHelpers::distance(const IResultPoint& pattern1, const IResultPoint& pattern2) {
    const double dx = static_cast<double>(pattern1.x()) - static_cast<double>(pattern2.x());
    const double dy = static_cast<double>(pattern1.y()) - static_cast<double>(pattern2.y());
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

void TResultPointHelpers::orderBestPatterns(TResultPoints& patterns) {
    if (patterns.size() != 3) {
        throw std::invalid_argument("orderBestPatterns needs exactly three points.");
    }
    const float zeroOneDistance = distance(*patterns[0], *patterns[1]);
    const float oneTwoDistance = distance(*patterns[1], *patterns[2]);
    const float zeroTwoDistance = distance(*patterns[0], *patterns[2]);

    // B is the corner opposite the longest side; ties go to the earlier case.
    std::shared_ptr<IResultPoint> pointA;
    std::shared_ptr<IResultPoint> pointB;
    std::shared_ptr<IResultPoint> pointC;
    if (oneTwoDistance >= zeroOneDistance && oneTwoDistance >= zeroTwoDistance) {
        pointB = patterns[0];
        pointA = patterns[1];
        pointC = patterns[2];
    } else if (zeroTwoDistance >= oneTwoDistance && zeroTwoDistance >= zeroOneDistance) {
        pointB = patterns[1];
        pointA = patterns[0];
        pointC = patterns[2];
    } else {
        pointB = patterns[2];
        pointA = patterns[0];
        pointC = patterns[1];
    }

    // The z component of (C - B) x (A - B), rounded to float: negative (or NaN)
    // means A and C run the wrong way round B.
    const float z = (pointC->x() - pointB->x()) * (pointA->y() - pointB->y()) -
                    (pointC->y() - pointB->y()) * (pointA->x() - pointB->x());
    if (!(z >= 0.0f)) {
        std::swap(pointA, pointC);
    }
    patterns[0] = pointA;
    patterns[1] = pointB;
    patterns[2] = pointC;
}

} // namespace pavonis
