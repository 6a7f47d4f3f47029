// Points found in an image, and the callback through which readers report them.
//
// IResultPoint is the shared (reference-counted) point every reader and
// detector hands around; TResultPoint implements it and is the base of the
// richer pattern points of the two-dimensional detectors. Coordinates are
// pixels of the scanned image: x the column, y the row.
//
// Equality is IEEE equality of both coordinates (+0 equals -0, NaN equals
// nothing); the hash is built from the stored bit patterns, so equal points can
// hash differently (+0 and -0). ToString formats once and keeps that text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pavonis {

class IResultPoint {
public:
    virtual ~IResultPoint() = default;
    virtual void setX(float value) = 0;
    virtual void setY(float value) = 0;
    virtual float x() const = 0;
    virtual float y() const = 0;
    // False for nullptr; `other` must be a TResultPoint (std::bad_cast otherwise).
    virtual bool Equals(const IResultPoint* other) const = 0;
    virtual int32_t GetHashCode() const = 0;
    // "(x),(y)" in general number format, up to 15 significant digits; the
    // first call's text is kept and returned by every later call.
    virtual std::u16string ToString() const = 0;
};

using TResultPoints = std::vector<std::shared_ptr<IResultPoint>>;

class TResultPoint : public IResultPoint {
public:
    TResultPoint() : TResultPoint(0.0f, 0.0f) {}
    TResultPoint(float pX, float pY);

    void setX(float value) override;
    void setY(float value) override;
    float x() const override { return Fx; }
    float y() const override { return Fy; }
    bool Equals(const IResultPoint* other) const override;
    int32_t GetHashCode() const override;
    std::u16string ToString() const override;

private:
    float Fx;
    float Fy;
    // The little-endian bytes of Fx and Fy as last stored; the hash reads them.
    uint8_t bytesX[4];
    uint8_t bytesY[4];
    mutable std::u16string FToString;
};

// Called with each point a reader or detector finds while it searches.
using TResultPointCallback = std::function<void(const std::shared_ptr<IResultPoint>& point)>;

// Wraps a callback so that it can travel in the hint table
// (key NEED_RESULT_POINT_CALLBACK). An empty callback is legal and never called.
class TResultPointEventObject {
public:
    explicit TResultPointEventObject(TResultPointCallback AEvent) : FResultPointCallback(std::move(AEvent)) {}
    const TResultPointCallback& Event() const { return FResultPointCallback; }

private:
    TResultPointCallback FResultPointCallback;
};

class TResultPointHelpers {
public:
    static std::shared_ptr<IResultPoint> CreateResultPoint();
    static std::shared_ptr<IResultPoint> CreateResultPoint(float pX, float pY);

    // Euclidean distance, computed in double precision and rounded to float.
    static float distance(const IResultPoint& pattern1, const IResultPoint& pattern2);

    // Reorders three points in place to A, B, C: B is the corner between the
    // other two (opposite the longest side, ties to the earlier case), and
    // A, B, C turn so that (C - B) x (A - B) is not negative. Any other
    // number of points is an argument error.
    static void orderBestPatterns(TResultPoints& patterns);
};

} // namespace pavonis
