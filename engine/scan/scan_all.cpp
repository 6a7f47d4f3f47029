// TScanManager::ScanAll: every symbol of a frame (see scan_manager.h).
//
// A scan finds one symbol. To find the others, the frame is cut around the
// symbol found: the full-height strips left and right of its points and the
// full-width strips above and below them are scanned in turn, breadth first,
// and each part that gives a symbol is cut again. A part is a view into the
// same grey rows (no copy). A linear symbol's points lie on one row, so the
// strips above and below it still hold the rest of its bars: it is found
// there again and dropped as known, and the cut goes on around it. A
// different text of the same format read where a listed symbol lies is taken
// for a misread of that symbol and dropped too (liesOn).
#include "engine/common/rgb_luminance_source.h"
#include "engine/scan/scan_manager.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>

namespace pavonis {

namespace {

struct TPart {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
};

struct TBox {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
};

// The box around points (not empty).
TBox boundingBox(const TResultPoints& points) {
    TBox box{points.front().x(), points.front().x(), points.front().y(), points.front().y()};
    for (const TResultPoint& point : points) {
        box.minX = std::min(box.minX, point.x());
        box.maxX = std::max(box.maxX, point.x());
        box.minY = std::min(box.minY, point.y());
        box.maxY = std::max(box.maxY, point.y());
    }
    return box;
}

// Whether `result` lies where `known` was read: its points' centre inside the
// box of known's points. A box flatter than half its width is a linear
// symbol's scan line, whose bars go on above and below it: it is taken as
// reaching half its width up and down. A strip cut around a symbol that still
// holds part of it can give a misread of it (seen on a blurred EAN-8: another
// valid EAN-8 from a slanted line across the same bars).
bool liesOn(const TReadResult& result, const TReadResult& known) {
    const TResultPoints& points = known.resultPoints();
    const TResultPoints& own = result.resultPoints();
    if (points.empty() || own.empty()) {
        return false;
    }
    auto [minX, maxX, minY, maxY] = boundingBox(points);
    const float width = maxX - minX;
    if (maxY - minY < width / 2.0f) {
        const float middle = (minY + maxY) / 2.0f;
        minY = middle - width / 2.0f;
        maxY = middle + width / 2.0f;
    }
    float x = 0.0f;
    float y = 0.0f;
    for (const TResultPoint& point : own) {
        x += point.x();
        y += point.y();
    }
    x /= static_cast<float>(own.size());
    y /= static_cast<float>(own.size());
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

// The highest, then leftmost point of a result (its sort key).
std::pair<float, float> topLeft(const TReadResult& result) {
    float top = 0.0f;
    float left = 0.0f;
    bool first = true;
    for (const TResultPoint& point : result.resultPoints()) {
        if (first || point.y() < top || (point.y() == top && point.x() < left)) {
            top = point.y();
            left = point.x();
            first = false;
        }
    }
    return {top, left};
}

} // namespace

std::vector<std::unique_ptr<TReadResult>> TScanManager::ScanAll(const TBitmap& pBitmapForScan) {
    const int32_t width = pBitmapForScan.Width();
    const int32_t height = pBitmapForScan.Height();
    std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
    TRGBLuminanceSource::ConvertBitmap(pBitmapForScan, width, height, grey.data());
    return ScanAll(TGreyView{grey.data(), width, height, width});
}

std::vector<std::unique_ptr<TReadResult>> TScanManager::ScanAll(const TGreyView& greyFrame) {
    std::vector<std::unique_ptr<TReadResult>> found;
    std::deque<TPart> parts{{0, 0, greyFrame.width, greyFrame.height, 0}};
    int32_t scans = 0;
    while (!parts.empty() && scans < MAX_ALL_SCANS) {
        const TPart part = parts.front();
        parts.pop_front();
        ++scans;
        // The first scan is of the view as given: a bad view is refused there, as by Scan.
        const TGreyView view = part.depth == 0 ? greyFrame
                                               : TGreyView{greyFrame.Row(part.top) + part.left, part.width,
                                                           part.height, greyFrame.stride};
        std::unique_ptr<TReadResult> result = Scan(view);
        if (!result) {
            continue;
        }
        TResultPoints& points = result->resultPoints();
        for (TResultPoint& point : points) {
            point = TResultPoint(point.x() + static_cast<float>(part.left),
                                 point.y() + static_cast<float>(part.top));
        }
        // Known: the same symbol again, or another text of the same format where a symbol was read.
        const bool known = std::any_of(found.begin(), found.end(), [&](const auto& kept) {
            return kept->BarcodeFormat() == result->BarcodeFormat() &&
                   (kept->text() == result->text() || liesOn(*result, *kept));
        });
        if (points.empty() || part.depth >= MAX_ALL_DEPTH) {
            if (!known) {
                found.push_back(std::move(result));
            }
            continue;
        }
        // The points' bounding box, in whole pixels, kept inside the part.
        const auto [minX, maxX, minY, maxY] = boundingBox(points);
        const int32_t right = part.left + part.width;
        const int32_t bottom = part.top + part.height;
        const int32_t x0 = std::clamp(static_cast<int32_t>(std::floor(minX)), part.left, right);
        const int32_t x1 = std::clamp(static_cast<int32_t>(std::ceil(maxX)) + 1, part.left, right);
        const int32_t y0 = std::clamp(static_cast<int32_t>(std::floor(minY)), part.top, bottom);
        const int32_t y1 = std::clamp(static_cast<int32_t>(std::ceil(maxY)) + 1, part.top, bottom);
        if (!known) {
            found.push_back(std::move(result));
        }
        const int32_t depth = part.depth + 1;
        const TPart beside[] = {
            {part.left, part.top, x0 - part.left, part.height, depth}, // left
            {x1, part.top, right - x1, part.height, depth},            // right
            {part.left, part.top, part.width, y0 - part.top, depth},   // above
            {part.left, y1, part.width, bottom - y1, depth},           // below
        };
        for (const TPart& next : beside) {
            if (next.width >= MIN_ALL_PART_SIDE && next.height >= MIN_ALL_PART_SIDE) {
                parts.push_back(next);
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tuple(topLeft(*a), a->BarcodeFormat(), a->text()) <
               std::tuple(topLeft(*b), b->BarcodeFormat(), b->text());
    });
    return found;
}

} // namespace pavonis
