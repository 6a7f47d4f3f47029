// Whole-image Data Matrix location: dark regions, hull quadrilaterals, refitted
// sides, finder and timing scores, grid sampling.
#include "engine/datamatrix/frame_locator.h"

#include "engine/common/grid_sampler.h"
#include "engine/common/perspective_transform.h"
#include "engine/datamatrix/version.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <span>

namespace pavonis::datamatrix {

namespace {

float cross(const TFramePoint& o, const TFramePoint& a, const TFramePoint& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

float length(const TFramePoint& a, const TFramePoint& b) {
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// Twice the signed area (positive: clockwise on screen, y pointing down).
float signedArea(const TFramePoint* polygon, size_t count) {
    float area = 0;
    for (size_t i = 0; i < count; ++i) {
        const TFramePoint& a = polygon[i];
        const TFramePoint& b = polygon[(i + 1) % count];
        area += a.X * b.Y - b.X * a.Y;
    }
    return area;
}

bool isDark(const TBitMatrix& image, float x, float y) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    if (!(fx >= 0 && fy >= 0 && fx < static_cast<float>(image.Width()) && fy < static_cast<float>(image.Height()))) {
        return false;
    }
    return image.getBit(static_cast<int32_t>(fx), static_cast<int32_t>(fy));
}

// A straight line through Origin along Direction (not normalised).
struct TLine {
    TFramePoint Origin;
    TFramePoint Direction;
};

std::optional<TFramePoint> intersect(const TLine& a, const TLine& b) {
    const float det = a.Direction.X * b.Direction.Y - a.Direction.Y * b.Direction.X;
    const float scale = std::hypot(a.Direction.X, a.Direction.Y) * std::hypot(b.Direction.X, b.Direction.Y);
    if (std::fabs(det) < 0.05f * scale) {
        return std::nullopt; // nearly parallel
    }
    const float dx = b.Origin.X - a.Origin.X;
    const float dy = b.Origin.Y - a.Origin.Y;
    const float u = (dx * b.Direction.Y - dy * b.Direction.X) / det;
    return TFramePoint{a.Origin.X + u * a.Direction.X, a.Origin.Y + u * a.Direction.Y};
}

struct TLayout {
    float Score;
    const TVersion* Version;
    int32_t BottomLeft; // index of the L's corner among the four hull corners
    TFramePoint TopLeft, TopRight, BottomRight, BottomLeftCorner;
};

// The point of the line nearest to p.
TFramePoint project(const TLine& line, const TFramePoint& p) {
    const float dd = line.Direction.X * line.Direction.X + line.Direction.Y * line.Direction.Y;
    const float u = ((p.X - line.Origin.X) * line.Direction.X + (p.Y - line.Origin.Y) * line.Direction.Y) / dd;
    return {line.Origin.X + u * line.Direction.X, line.Origin.Y + u * line.Direction.Y};
}

TPerspectiveTransform gridToImage(const TVersion& version, const TFramePoint& topLeft, const TFramePoint& topRight,
                                  const TFramePoint& bottomRight, const TFramePoint& bottomLeft) {
    const float columns = static_cast<float>(version.symbolSizeColumns());
    const float rows = static_cast<float>(version.symbolSizeRows());
    return TPerspectiveTransform::quadrilateralToQuadrilateral(0, 0, columns, 0, columns, rows, 0, rows, topLeft.X,
                                                               topLeft.Y, topRight.X, topRight.Y, bottomRight.X,
                                                               bottomRight.Y, bottomLeft.X, bottomLeft.Y);
}

bool moduleIsDark(const TBitMatrix& image, const TPerspectiveTransform& transform, float x, float y) {
    const float den = transform.A13() * x + transform.A23() * y + transform.A33();
    const float px = (transform.A11() * x + transform.A21() * y + transform.A31()) / den;
    const float py = (transform.A12() * x + transform.A22() * y + transform.A32()) / den;
    return isDark(image, px, py);
}

// Share of the timing modules (top row: dark on even columns; right column:
// dark on every other row from the bottom) that match, together with the
// quiet zone just outside them, which must be light: without it a smaller
// grid could match the first modules of a larger symbol's timing patterns.
//
// The count of matching modules, out of 2 * (rows + columns); -1 as soon as
// fewer than `atLeast` can match (the search only wants layouts that can
// equal or beat its best so far).
int32_t timingMatches(const TBitMatrix& image, const TVersion& version, const TFramePoint& topLeft,
                      const TFramePoint& topRight, const TFramePoint& bottomRight, const TFramePoint& bottomLeft,
                      int32_t atLeast) {
    const TPerspectiveTransform transform = gridToImage(version, topLeft, topRight, bottomRight, bottomLeft);
    const int32_t columns = version.symbolSizeColumns();
    const int32_t rows = version.symbolSizeRows();
    int32_t matches = 0;
    int32_t left = 2 * (rows + columns); // modules not looked at yet
    for (int32_t x = 0; x < columns; ++x) {
        const float cx = static_cast<float>(x) + 0.5f;
        matches += moduleIsDark(image, transform, cx, 0.5f) == (x % 2 == 0) ? 1 : 0;
        matches += moduleIsDark(image, transform, cx, -0.5f) ? 0 : 1;
        left -= 2;
        if (matches + left < atLeast) {
            return -1;
        }
    }
    for (int32_t y = 0; y < rows; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        matches += moduleIsDark(image, transform, static_cast<float>(columns) - 0.5f, cy) == ((rows - 1 - y) % 2 == 0)
                       ? 1
                       : 0;
        matches += moduleIsDark(image, transform, static_cast<float>(columns) + 0.5f, cy) ? 0 : 1;
        left -= 2;
        if (matches + left < atLeast) {
            return -1;
        }
    }
    return matches;
}

float timingScore(const TBitMatrix& image, const TVersion& version, const TFramePoint& topLeft,
                  const TFramePoint& topRight, const TFramePoint& bottomRight, const TFramePoint& bottomLeft) {
    const int32_t matches = timingMatches(image, version, topLeft, topRight, bottomRight, bottomLeft, 0);
    return static_cast<float>(matches) /
           static_cast<float>(2 * (version.symbolSizeRows() + version.symbolSizeColumns()));
}

// Share of all border modules that match: the timing modules with their
// quiet zone, and the solid L.
float borderScore(const TBitMatrix& image, const TVersion& version, const TFramePoint& topLeft,
                  const TFramePoint& topRight, const TFramePoint& bottomRight, const TFramePoint& bottomLeft) {
    const TPerspectiveTransform transform = gridToImage(version, topLeft, topRight, bottomRight, bottomLeft);
    const int32_t columns = version.symbolSizeColumns();
    const int32_t rows = version.symbolSizeRows();
    int32_t matches = 0;
    for (int32_t x = 0; x < columns; ++x) {
        matches += moduleIsDark(image, transform, static_cast<float>(x) + 0.5f, static_cast<float>(rows) - 0.5f) ? 1 : 0;
    }
    for (int32_t y = 0; y < rows; ++y) {
        matches += moduleIsDark(image, transform, 0.5f, static_cast<float>(y) + 0.5f) ? 1 : 0;
    }
    const float timing = timingScore(image, version, topLeft, topRight, bottomRight, bottomLeft);
    return (static_cast<float>(matches) + timing * static_cast<float>(2 * (rows + columns))) /
           static_cast<float>(3 * (rows + columns));
}

struct TEdgeFit {
    TLine Line;
    float Coverage; // share of the walks that met the edge on the line
    float Module;   // typical thickness of the dark edge: one module
};

// Walks inwards across the side p -> q (the outside lies to the left of the
// walk on screen, as on a clockwise outline) from two pixels outside down to
// maxDepth, and fits a line through the first dark pixels met.
std::optional<TEdgeFit> fitEdge(const TBitMatrix& image, const TFramePoint& p, const TFramePoint& q, float maxDepth,
                                std::vector<float>& hits, std::vector<float>& scratch) {
    const float len = length(p, q);
    if (len < 4) {
        return std::nullopt;
    }
    const TFramePoint dir{(q.X - p.X) / len, (q.Y - p.Y) / len};
    const TFramePoint normal{dir.Y, -dir.X};
    const int32_t samples = std::clamp(static_cast<int32_t>(len / 1.5f), 8, 96);
    hits.clear();
    for (int32_t k = 0; k < samples; ++k) {
        const float t = 0.05f + 0.9f * (static_cast<float>(k) + 0.5f) / static_cast<float>(samples);
        const float px = p.X + dir.X * t * len;
        const float py = p.Y + dir.Y * t * len;
        float s = 2.0f;
        for (; s > -maxDepth; s -= 0.5f) {
            if (isDark(image, px + normal.X * s, py + normal.Y * s)) {
                break;
            }
        }
        if (s <= -maxDepth) {
            continue;
        }
        float inner = s;
        while (inner > s - maxDepth && isDark(image, px + normal.X * inner, py + normal.Y * inner)) {
            inner -= 0.5f;
        }
        hits.push_back(t);
        hits.push_back(s + 0.25f);
        hits.push_back(s - inner);
    }
    const size_t count = hits.size() / 3;
    if (count < 6) {
        return std::nullopt;
    }
    scratch.clear();
    for (size_t k = 0; k < count; ++k) {
        scratch.push_back(hits[3 * k + 1]);
    }
    std::nth_element(scratch.begin(), scratch.begin() + static_cast<ptrdiff_t>(count / 2), scratch.end());
    const float median = scratch[count / 2];
    float intercept = median;
    float slope = 0;
    // Least squares s = intercept + slope * t over the hits within `tolerance`
    // of the current line, twice.
    for (const float tolerance : {1.5f, 1.0f}) {
        double n = 0, st = 0, ss = 0, stt = 0, sts = 0;
        for (size_t k = 0; k < count; ++k) {
            const float t = hits[3 * k];
            const float sv = hits[3 * k + 1];
            if (std::fabs(sv - (intercept + slope * t)) <= tolerance) {
                n += 1;
                st += t;
                ss += sv;
                stt += static_cast<double>(t) * t;
                sts += static_cast<double>(t) * sv;
            }
        }
        const double den = n * stt - st * st;
        if (n < 4 || std::fabs(den) < 1e-9) {
            return std::nullopt;
        }
        slope = static_cast<float>((n * sts - st * ss) / den);
        intercept = static_cast<float>((ss - slope * st) / n);
    }
    scratch.clear();
    for (size_t k = 0; k < count; ++k) {
        if (std::fabs(hits[3 * k + 1] - (intercept + slope * hits[3 * k])) <= 1.0f) {
            scratch.push_back(hits[3 * k + 2]);
        }
    }
    if (scratch.size() < 4) {
        return std::nullopt;
    }
    std::nth_element(scratch.begin(), scratch.begin() + static_cast<ptrdiff_t>(scratch.size() / 4), scratch.end());
    TEdgeFit fit;
    fit.Module = scratch[scratch.size() / 4];
    fit.Coverage = static_cast<float>(scratch.size()) / static_cast<float>(samples);
    fit.Line.Origin = {p.X + normal.X * intercept, p.Y + normal.Y * intercept};
    fit.Line.Direction = {dir.X * len + normal.X * slope, dir.Y * len + normal.Y * slope};
    return fit;
}

} // namespace

void TFrameLocator::invertInto(const TBitMatrix& image, TBitMatrix& inverted) {
    if (inverted.Width() != image.Width() || inverted.Height() != image.Height()) {
        inverted = TBitMatrix(image.Width(), image.Height());
    }
    const int32_t width = image.Width();
    const uint32_t lastMask = (width & 31) == 0 ? 0xFFFFFFFFu : ((1u << (width & 31)) - 1u);
    for (int32_t y = 0; y < image.Height(); ++y) {
        const std::span<const int32_t> from = image.RowWords(y);
        const std::span<int32_t> to = inverted.RowWords(y);
        for (size_t i = 0; i < from.size(); ++i) {
            uint32_t word = ~static_cast<uint32_t>(from[i]);
            if (i + 1 == from.size()) {
                word &= lastMask;
            }
            to[i] = static_cast<int32_t>(word);
        }
    }
}

void TFrameLocator::collectRuns(const TBitMatrix& image) {
    FRuns.clear();
    FRowStart.clear();
    const int32_t width = image.Width();
    const int32_t wordCount = (width + 31) >> 5;
    // Bits past the last pixel of a row count as light.
    const uint32_t lastWordMask = (width & 31) == 0 ? ~0u : (1u << (width & 31)) - 1u;
    for (int32_t y = 0; y < image.Height(); ++y) {
        FRowStart.push_back(static_cast<int32_t>(FRuns.size()));
        const std::span<const int32_t> words = image.RowWords(y);
        // Every colour change of a word at once: bit i of `changes` is set
        // where pixel i differs from the one before it (light before x = 0).
        uint32_t before = 0; // the word before, for its last pixel
        int32_t start = 0;
        bool dark = false;
        for (int32_t w = 0; w < wordCount; ++w) {
            uint32_t bits = static_cast<uint32_t>(words[static_cast<size_t>(w)]);
            if (w == wordCount - 1) {
                bits &= lastWordMask;
            }
            uint32_t changes = bits ^ ((bits << 1) | (before >> 31));
            before = bits;
            while (changes != 0) {
                const int32_t x = (w << 5) + std::countr_zero(changes);
                dark = !dark;
                if (dark) {
                    start = x;
                } else {
                    FRuns.push_back({y, start, x});
                }
                changes &= changes - 1;
            }
        }
        if (dark) {
            FRuns.push_back({y, start, width});
        }
    }
    FRowStart.push_back(static_cast<int32_t>(FRuns.size()));
}

int32_t TFrameLocator::findRoot(int32_t run) {
    while (FParent[static_cast<size_t>(run)] != run) {
        int32_t& parent = FParent[static_cast<size_t>(run)];
        parent = FParent[static_cast<size_t>(parent)]; // path halving
        run = parent;
    }
    return run;
}

// Joins runs of neighbouring rows that touch (diagonals included) into
// regions, and keeps the largest regions of plausible size and density.
void TFrameLocator::collectRegions(int32_t imageWidth, int32_t imageHeight) {
    const int32_t runCount = static_cast<int32_t>(FRuns.size());
    FParent.resize(static_cast<size_t>(runCount));
    for (int32_t i = 0; i < runCount; ++i) {
        FParent[static_cast<size_t>(i)] = i;
    }
    const int32_t rows = static_cast<int32_t>(FRowStart.size()) - 1;
    for (int32_t y = 1; y < rows; ++y) {
        int32_t i = FRowStart[static_cast<size_t>(y - 1)];
        const int32_t iEnd = FRowStart[static_cast<size_t>(y)];
        int32_t j = iEnd;
        const int32_t jEnd = FRowStart[static_cast<size_t>(y + 1)];
        while (i < iEnd && j < jEnd) {
            const TRun& above = FRuns[static_cast<size_t>(i)];
            const TRun& below = FRuns[static_cast<size_t>(j)];
            if (above.X1 < below.X0) {
                ++i;
            } else if (below.X1 < above.X0) {
                ++j;
            } else {
                const int32_t a = findRoot(i);
                const int32_t b = findRoot(j);
                if (a != b) {
                    FParent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
                }
                if (above.X1 < below.X1) {
                    ++i;
                } else {
                    ++j;
                }
            }
        }
    }

    // A parent always has a smaller number than its child, so one pass in
    // order points every run straight at its root (the region's first run).
    for (size_t i = 0; i < static_cast<size_t>(runCount); ++i) {
        FParent[i] = FParent[static_cast<size_t>(FParent[i])];
    }

    FRegions.clear();
    FRegionOfRoot.assign(static_cast<size_t>(runCount), -1);
    for (int32_t i = 0; i < runCount; ++i) {
        const int32_t root = FParent[static_cast<size_t>(i)];
        const TRun& run = FRuns[static_cast<size_t>(i)];
        int32_t& index = FRegionOfRoot[static_cast<size_t>(root)];
        if (index < 0) {
            index = static_cast<int32_t>(FRegions.size());
            FRegions.push_back({run.X0, run.Y, run.X1 - 1, run.Y, 0, root, 0, 0});
        }
        TRegion& region = FRegions[static_cast<size_t>(index)];
        region.Left = std::min(region.Left, run.X0);
        region.Right = std::max(region.Right, run.X1 - 1);
        region.Bottom = run.Y;
        region.Pixels += run.X1 - run.X0;
        ++region.RunCount;
    }

    // Dots: about as wide as tall and filled like a disk (a pixel square at
    // the smallest sizes).
    FDots.clear();
    for (const TRegion& r : FRegions) {
        const int32_t w = r.Right - r.Left + 1;
        const int32_t h = r.Bottom - r.Top + 1;
        const int32_t small = std::min(w, h);
        const int32_t large = std::max(w, h);
        if (small < MIN_DOT_SIDE || large > MAX_DOT_SIDE || 3 * large > 4 * small + 3) {
            continue;
        }
        const int32_t box = w * h;
        if (2 * r.Pixels < box || (large > 4 && 20 * r.Pixels > 19 * box)) {
            continue;
        }
        FDots.push_back({r.Left, r.Top, r.Right, r.Bottom, r.Pixels});
        if (static_cast<int32_t>(FDots.size()) == MAX_DOTS) {
            break;
        }
    }

    // Plausible regions: wide and tall enough, not the whole image, neither
    // sparse nor solid.
    const auto plausible = [&](const TRegion& r) {
        const int32_t w = r.Right - r.Left + 1;
        const int32_t h = r.Bottom - r.Top + 1;
        if (w < MIN_REGION_SIDE || h < MIN_REGION_SIDE || (w >= imageWidth - 1 && h >= imageHeight - 1)) {
            return false;
        }
        const int64_t box = static_cast<int64_t>(w) * h;
        return r.Pixels * 8 >= box && r.Pixels * 100 <= box * 97;
    };
    int32_t kept = 0;
    for (TRegion& region : FRegions) {
        if (plausible(region)) {
            FRegions[static_cast<size_t>(kept++)] = region;
        }
    }
    FRegions.resize(static_cast<size_t>(kept));
    std::sort(FRegions.begin(), FRegions.end(), [](const TRegion& a, const TRegion& b) { return a.Pixels > b.Pixels; });
    if (kept > MAX_REGIONS) {
        FRegions.resize(MAX_REGIONS);
    }

    // Each kept region's runs, in row order, one slice per region.
    std::fill(FRegionOfRoot.begin(), FRegionOfRoot.end(), -1);
    int32_t total = 0;
    for (size_t r = 0; r < FRegions.size(); ++r) {
        TRegion& region = FRegions[r];
        FRegionOfRoot[static_cast<size_t>(region.Root)] = static_cast<int32_t>(r);
        region.FirstRun = total;
        total += region.RunCount;
        region.RunCount = 0;
    }
    FRegionRuns.resize(static_cast<size_t>(total));
    for (int32_t i = 0; i < runCount; ++i) {
        const int32_t r = FRegionOfRoot[static_cast<size_t>(FParent[static_cast<size_t>(i)])];
        if (r >= 0) {
            TRegion& region = FRegions[static_cast<size_t>(r)];
            FRegionRuns[static_cast<size_t>(region.FirstRun + region.RunCount++)] = i;
        }
    }
}

bool TFrameLocator::locate(const TBitMatrix& image, const std::function<bool(const TFrameCandidate&)>& visit) {
    FBoxes.clear();
    collectRuns(image);
    collectRegions(image.Width(), image.Height());
    for (const TRegion& region : FRegions) {
        if (region.RunCount > 0 && examineRegion(image, region, visit)) {
            return true;
        }
    }
    return false;
}

void TFrameLocator::findDots(const TBitMatrix& image) {
    FBoxes.clear();
    collectRuns(image);
    collectRegions(image.Width(), image.Height());
}

bool TFrameLocator::examineRegion(const TBitMatrix& image, const TRegion& region,
                                  const std::function<bool(const TFrameCandidate&)>& visit) {
    // 1. The convex hull of the region's pixel squares, from each row's extent.
    FPoints.clear();
    for (int32_t k = 0; k < region.RunCount;) {
        const TRun& first = FRuns[static_cast<size_t>(FRegionRuns[static_cast<size_t>(region.FirstRun + k)])];
        int32_t left = first.X0;
        int32_t right = first.X1;
        int32_t next = k + 1;
        for (; next < region.RunCount; ++next) {
            const TRun& run =
                FRuns[static_cast<size_t>(FRegionRuns[static_cast<size_t>(region.FirstRun + next)])];
            if (run.Y != first.Y) {
                break;
            }
            left = std::min(left, run.X0);
            right = std::max(right, run.X1);
        }
        const float y = static_cast<float>(first.Y);
        FPoints.push_back({static_cast<float>(left), y});
        FPoints.push_back({static_cast<float>(right), y});
        FPoints.push_back({static_cast<float>(left), y + 1});
        FPoints.push_back({static_cast<float>(right), y + 1});
        k = next;
    }
    std::sort(FPoints.begin(), FPoints.end(),
              [](const TFramePoint& a, const TFramePoint& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    FHull.assign(2 * FPoints.size(), {});
    size_t hullSize = 0;
    for (size_t i = 0; i < FPoints.size(); ++i) {
        while (hullSize >= 2 && cross(FHull[hullSize - 2], FHull[hullSize - 1], FPoints[i]) <= 0) {
            --hullSize;
        }
        FHull[hullSize++] = FPoints[i];
    }
    for (size_t i = FPoints.size() - 1, lower = hullSize + 1; i-- > 0;) {
        while (hullSize >= lower && cross(FHull[hullSize - 2], FHull[hullSize - 1], FPoints[i]) <= 0) {
            --hullSize;
        }
        FHull[hullSize++] = FPoints[i];
    }
    --hullSize; // the last point repeats the first
    if (hullSize < 4 || hullSize > 2000) {
        return false;
    }
    const float hullArea = std::fabs(signedArea(FHull.data(), hullSize)) / 2;
    // A symbol's data region holds both colours: a nearly solid region is a blob.
    if (hullArea <= 0 || static_cast<float>(region.Pixels) > 0.97f * hullArea ||
        static_cast<float>(region.Pixels) < 0.25f * hullArea) {
        return false;
    }

    // The largest quadrilateral on the hull: its diameter as one diagonal, the
    // hull points furthest from it on either side as the other two corners.
    size_t a = 0;
    size_t c = 0;
    float diameter = -1;
    for (size_t i = 0; i < hullSize; ++i) {
        for (size_t j = i + 1; j < hullSize; ++j) {
            const float dx = FHull[j].X - FHull[i].X;
            const float dy = FHull[j].Y - FHull[i].Y;
            if (dx * dx + dy * dy > diameter) {
                diameter = dx * dx + dy * dy;
                a = i;
                c = j;
            }
        }
    }
    size_t b = a;
    size_t d = a;
    float most = 0;
    float least = 0;
    for (size_t i = 0; i < hullSize; ++i) {
        const float side = cross(FHull[a], FHull[c], FHull[i]);
        if (side > most) {
            most = side;
            b = i;
        } else if (side < least) {
            least = side;
            d = i;
        }
    }
    if (b == a || d == a) {
        return false;
    }
    std::array<TFramePoint, 4> corners{FHull[a], FHull[b], FHull[c], FHull[d]};
    if (signedArea(corners.data(), 4) < 0) {
        std::swap(corners[1], corners[3]);
    }
    const float quadArea = signedArea(corners.data(), 4) / 2;
    if (quadArea < 0.85f * hullArea) {
        return false; // not a quadrilateral outline
    }
    FBoxes.push_back({region.Left, region.Top, region.Right, region.Bottom, region.Pixels});
    std::array<float, 4> sides{};
    for (size_t i = 0; i < 4; ++i) {
        sides[i] = length(corners[i], corners[(i + 1) % 4]);
    }
    const float shortest = *std::min_element(sides.begin(), sides.end());
    const float longest = *std::max_element(sides.begin(), sides.end());
    if (shortest < 0.7f * static_cast<float>(MIN_REGION_SIDE) || longest > 8 * shortest) {
        return false;
    }

    // 2. The L: two neighbouring sides along which (nearly) every walk inwards
    // meets the dark edge on one straight line. Its corner is where the lines
    // meet; its ends are the hull corners beside it.
    std::array<TLayout, LAYOUTS_PER_REGION> best{};
    for (TLayout& layout : best) {
        layout = {0, nullptr, 0, {}, {}, {}, {}};
    }
    const float maxDepth = 0.3f * shortest;
    for (int32_t k = 0; k < 4; ++k) {
        const TFramePoint& cornerBL = corners[static_cast<size_t>(k)];
        const TFramePoint& cornerTL = corners[static_cast<size_t>((k + 1) % 4)];
        const TFramePoint& cornerTR = corners[static_cast<size_t>((k + 2) % 4)];
        const TFramePoint& cornerBR = corners[static_cast<size_t>((k + 3) % 4)];
        const std::optional<TEdgeFit> left = fitEdge(image, cornerBL, cornerTL, maxDepth, FOffsets, FSorted);
        if (!left || left->Coverage < MIN_EDGE_COVERAGE) {
            continue;
        }
        const std::optional<TEdgeFit> bottom = fitEdge(image, cornerBR, cornerBL, maxDepth, FOffsets, FSorted);
        if (!bottom || bottom->Coverage < MIN_EDGE_COVERAGE) {
            continue;
        }
        // The other two sides are dashed (timing) or cut short at the free
        // corner; when both are solid as well, this is a filled shape.
        const std::optional<TEdgeFit> top = fitEdge(image, cornerTL, cornerTR, maxDepth, FOffsets, FSorted);
        const std::optional<TEdgeFit> right = fitEdge(image, cornerTR, cornerBR, maxDepth, FOffsets, FSorted);
        if (top && right && top->Coverage >= SOLID_EDGE_COVERAGE && right->Coverage >= SOLID_EDGE_COVERAGE) {
            continue;
        }
        const std::optional<TFramePoint> bottomLeft = intersect(bottom->Line, left->Line);
        if (!bottomLeft || length(*bottomLeft, cornerBL) > 0.2f * shortest) {
            continue;
        }
        const TFramePoint topLeft = project(left->Line, cornerTL);
        const TFramePoint bottomRight = project(bottom->Line, cornerBR);
        const float module = (left->Module + bottom->Module) / 2;
        const float across = length(*bottomLeft, bottomRight);
        const float down = length(*bottomLeft, topLeft);
        if (module < 0.8f) {
            continue;
        }
        // 3. Each size whose module count fits the L's length and thickness:
        // place the free corner where the timing patterns match best, first
        // on a whole-module grid around the parallelogram's fourth corner,
        // then on a quarter-module grid around the best.
        for (const TVersion& version : TVersion::versions()) {
            const int32_t columns = version.symbolSizeColumns();
            const int32_t rows = version.symbolSizeRows();
            const float columnModules = across / module;
            const float rowModules = down / module;
            if (static_cast<float>(columns) < 0.5f * columnModules || static_cast<float>(columns) > 2.0f * columnModules ||
                static_cast<float>(rows) < 0.5f * rowModules || static_cast<float>(rows) > 2.0f * rowModules) {
                continue;
            }
            const TFramePoint unitX{(bottomRight.X - bottomLeft->X) / static_cast<float>(columns),
                                    (bottomRight.Y - bottomLeft->Y) / static_cast<float>(columns)};
            const TFramePoint unitY{(topLeft.X - bottomLeft->X) / static_cast<float>(rows),
                                    (topLeft.Y - bottomLeft->Y) / static_cast<float>(rows)};
            // Two guesses for the free corner: the parallelogram's fourth
            // corner (right for a flat symbol) and the hull's own corner (right
            // when the timing modules there touch the rest of the symbol).
            TFramePoint topRight = cornerTR;
            float score = -1;
            const TFramePoint parallelogram{topLeft.X + bottomRight.X - bottomLeft->X,
                                            topLeft.Y + bottomRight.Y - bottomLeft->Y};
            // One search when the two guesses lie within two modules of each other.
            const bool apart = length(parallelogram, cornerTR) > 2 * std::hypot(unitX.X, unitX.Y);
            const std::array<TFramePoint, 2> guesses{parallelogram, cornerTR};
            for (size_t g = 0; g < (apart ? 2u : 1u); ++g) {
                const TFramePoint& guess = guesses[g];
                TFramePoint centre = guess;
                float centreScore = -1;
                int32_t centreMatches = -1;
                const int32_t modules = 2 * (rows + columns);
                // Equal scores form a plateau: the whole-module search keeps
                // the one nearest the guess, the fine search their mean.
                for (const auto& [step, reach] : {std::pair{1.0f, 5}, std::pair{0.25f, 3}}) {
                    const TFramePoint around = centre;
                    const bool fine = step < 1.0f;
                    float sumX = 0;
                    float sumY = 0;
                    int32_t ties = 0;
                    for (int32_t ring = 0; ring <= 2 * reach; ++ring) {
                        for (int32_t i = -reach; i <= reach; ++i) {
                            const int32_t rest = ring - std::abs(i);
                            if (rest < 0 || rest > reach) {
                                continue;
                            }
                            for (const int32_t j : {-rest, rest}) {
                                const TFramePoint trial{
                                    around.X + step * (static_cast<float>(i) * unitX.X + static_cast<float>(j) * unitY.X),
                                    around.Y + step * (static_cast<float>(i) * unitX.Y + static_cast<float>(j) * unitY.Y)};
                                // Only a trial that beats the best (in the fine
                                // search: equals it) is wanted; others stop early.
                                const int32_t trialMatches = timingMatches(
                                    image, version, topLeft, trial, bottomRight, *bottomLeft,
                                    fine ? centreMatches : centreMatches + 1);
                                const float trialScore =
                                    trialMatches < 0 ? -2.0f
                                                     : static_cast<float>(trialMatches) / static_cast<float>(modules);
                                if (trialScore > centreScore) {
                                    centreScore = trialScore;
                                    centreMatches = trialMatches;
                                    centre = trial;
                                    sumX = trial.X;
                                    sumY = trial.Y;
                                    ties = 1;
                                } else if (fine && trialScore == centreScore) {
                                    sumX += trial.X;
                                    sumY += trial.Y;
                                    ++ties;
                                }
                                if (rest == 0) {
                                    break; // j = 0 once
                                }
                            }
                        }
                    }
                    if (fine && ties > 1) {
                        centre = {sumX / static_cast<float>(ties), sumY / static_cast<float>(ties)};
                    }
                }
                if (centreScore > score) {
                    score = centreScore;
                    topRight = centre;
                }
            }
            const float border = borderScore(image, version, topLeft, topRight, bottomRight, *bottomLeft);
            if (border < MIN_BORDER_SCORE || border <= best.back().Score) {
                continue;
            }
            best.back() = {border, &version, k, topLeft, topRight, bottomRight, *bottomLeft};
            std::sort(best.begin(), best.end(), [](const TLayout& l, const TLayout& r) { return l.Score > r.Score; });
        }
    }

    // 4. Sample and hand over the best layouts.
    for (const TLayout& layout : best) {
        if (layout.Version == nullptr) {
            break;
        }
        const TFramePoint& bottomLeft = layout.BottomLeftCorner;
        const TFramePoint& topLeft = layout.TopLeft;
        const TFramePoint& topRight = layout.TopRight;
        const TFramePoint& bottomRight = layout.BottomRight;
        const int32_t columns = layout.Version->symbolSizeColumns();
        const int32_t rows = layout.Version->symbolSizeRows();
        const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
            0, 0, static_cast<float>(columns), 0, static_cast<float>(columns), static_cast<float>(rows), 0,
            static_cast<float>(rows), topLeft.X, topLeft.Y, topRight.X, topRight.Y, bottomRight.X, bottomRight.Y,
            bottomLeft.X, bottomLeft.Y);
        if (!DefaultGridSampler::sampleModuleGrid(image, columns, rows, transform, FCandidate.Bits,
                                                  FSamplePoints)) {
            continue;
        }
        FCandidate.Corners = {topLeft, bottomLeft, bottomRight, topRight};
        if (visit(FCandidate)) {
            return true;
        }
    }
    return false;
}

} // namespace pavonis::datamatrix
