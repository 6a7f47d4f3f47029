// The synthesised hard negatives (see hard_negatives.h).
#include "tests/corpus/hard_negatives.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace pavonis::test {

namespace {

// The size of every frame here except those of randomBlocks, whose callers choose it. glyphRows
// also uses W as the row stride of its ink map, so a drawing function must be painted at W x H to
// stay inside the buffers sized from these two.
constexpr int32_t W = 480;
constexpr int32_t H = 320;

using TGrey = std::function<int(int32_t x, int32_t y)>;

// Calls `grey` once per pixel, left to right and top to bottom, and writes the value to all three
// bytes of the pixel, so a pattern only has to be a function of x and y.
TBitmap paint(int32_t width, int32_t height, const TGrey& grey) {
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            // Clamped before the narrowing cast: a pattern that overshoots to 260 becomes 255,
            // where the cast alone would wrap it to 4 and turn a highlight black.
            const auto v = static_cast<uint8_t>(std::clamp(grey(x, y), 0, 255));
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return frame;
}

// Lines of glyphs: each glyph a random set of strokes in a cell grid, dense
// like the strokes of CJK characters, `size` pixels high with a stroke of `stroke`.
TBitmap glyphRows(unsigned seed, int32_t size, int32_t stroke) {
    // The standard fixes the output of mt19937, so raw draws reduced with % give the same glyphs
    // on every platform, which the standard distributions do not promise. Adding, removing or
    // reordering a draw changes every glyph after it.
    std::mt19937 random(seed);
    std::vector<uint8_t> ink(static_cast<size_t>(W * H), 0);
    // A quarter of the size separates glyphs and half of it separates lines: size 14 gives a step
    // of 17 across and 21 down.
    const int32_t cell = size + size / 4;
    for (int32_t top = 10; top + size < H - 10; top += size + size / 2) {
        for (int32_t left = 10; left + size < W - 10; left += cell) {
            const int32_t strokes = 3 + static_cast<int32_t>(random() % 6);
            for (int32_t s = 0; s < strokes; ++s) {
                const bool vertical = random() % 2 == 0;
                // `a` places the stroke across its width and b0 to b1 along its length. As a is at
                // most size - stroke - 1, the thickness loop stays inside the cell.
                const auto a = static_cast<int32_t>(random() % static_cast<unsigned>(size - stroke));
                const auto b0 = static_cast<int32_t>(random() % static_cast<unsigned>(size / 2));
                // The stroke is at least a third of the size long, but its end can pass the cell:
                // with size 14, b0 = 6 and a last draw of 6 give 16. The loop below cuts it at
                // size, which also keeps the ink index in range.
                const auto b1 =
                    b0 + size / 3 + static_cast<int32_t>(random() % static_cast<unsigned>(size / 2));
                for (int32_t t = 0; t < stroke; ++t) {
                    for (int32_t b = b0; b < std::min(b1, size); ++b) {
                        const int32_t x = left + (vertical ? a + t : b);
                        const int32_t y = top + (vertical ? b : a + t);
                        ink[static_cast<size_t>(y * W + x)] = 1;
                    }
                }
            }
        }
    }
    return paint(W, H, [&](int32_t x, int32_t y) { return ink[static_cast<size_t>(y * W + x)] ? 30 : 235; });
}

} // namespace

// Draws one value per block in row order, then looks up each pixel's block. The pattern depends on
// the number of columns as well as the seed, so another width gives another picture. `block` must
// be positive, since it divides.
TBitmap randomBlocks(int32_t width, int32_t height, int32_t block, unsigned seed) {
    std::mt19937 random(seed);
    // Rounded up, so that a partial block at the right or bottom edge has an entry too: 320 rows
    // in blocks of 3 need 107, the last one 2 pixels high.
    const int32_t columns = (width + block - 1) / block;
    const int32_t rows = (height + block - 1) / block;
    std::vector<uint8_t> blocks(static_cast<size_t>(columns * rows));
    for (auto& b : blocks) {
        b = random() % 2 == 0 ? 0 : 255;
    }
    return paint(width, height, [&](int32_t x, int32_t y) {
        return blocks[static_cast<size_t>((y / block) * columns + x / block)];
    });
}

// Paints all frames anew on each call; keep the result when scanning it more than once.
std::vector<THardNegative> hardNegatives() {
    std::vector<THardNegative> negatives;
    constexpr double pi = std::numbers::pi;
    negatives.push_back({"glyph rows, small", glyphRows(1, 14, 2)});
    negatives.push_back({"glyph rows, large", glyphRows(2, 24, 3)});
    negatives.push_back({"glyph rows, fine", glyphRows(3, 10, 1)});
    // Bars and gaps are both period / 2 pixels wide in integer division: 2, 3, 4 and 7 pixels.
    for (const int32_t period : {4, 6, 9, 14}) {
        negatives.push_back({"stripes " + std::to_string(period), paint(W, H, [=](int32_t x, int32_t) {
                                 return (x / (period / 2)) % 2 ? 240 : 20;
                             })});
    }
    negatives.push_back(
        {"stripes 1:2", paint(W, H, [](int32_t x, int32_t) { return x % 9 < 3 ? 20 : 230; })});
    negatives.push_back({"blinds", paint(W, H, [=](int32_t x, int32_t y) {
                             // Runs from 0 to just under 1 across each slat and then drops back,
                             // so grey climbs slowly and ends in one sharp edge. The x term tilts
                             // the slats by about 38 rows over the frame width.
                             const double slat = std::fmod(y + 0.08 * x, 18.0) / 18.0;
                             return static_cast<int>(60 + 170 * slat);
                         })});
    negatives.push_back({"vertical blinds", paint(W, H, [=](int32_t x, int32_t y) {
                             const double slat = std::fmod(x + 0.05 * y, 22.0) / 22.0;
                             return static_cast<int>(200 - 150 * slat * slat);
                         })});
    negatives.push_back({"wood grain", paint(W, H, [=](int32_t x, int32_t y) {
                             // Bends the grain by up to 13 pixels depending on the row, so
                             // neighbouring rows see the same rings shifted.
                             const double warp = 9.0 * std::sin(y * 0.03) + 4.0 * std::sin(y * 0.11 + 1.0);
                             const double ring = std::sin((x + warp) * 2.0 * pi / 11.0) +
                                                 0.5 * std::sin((x + 1.7 * warp) * 2.0 * pi / 4.3);
                             return static_cast<int>(130 + 45 * ring);
                         })});
    {
        std::mt19937 random(7);
        // One shade per column in the first W entries, then one per row in the next H.
        std::vector<int> threads(static_cast<size_t>(W + H));
        for (auto& t : threads) {
            t = static_cast<int>(random() % 40);
        }
        negatives.push_back({"fabric", paint(W, H, [&](int32_t x, int32_t y) {
                                 // Three-pixel squares alternate between the two thread
                                 // directions. Column threads are 90 to 129 and row threads 150 to
                                 // 189, so the ranges never meet and the weave keeps its contrast
                                 // whatever the draws.
                                 const bool over = ((x / 3) + (y / 3)) % 2 == 0;
                                 const int shade = over ? threads[static_cast<size_t>(x)]
                                                        : threads[static_cast<size_t>(W + y)];
                                 return (over ? 90 : 150) + shade;
                             })});
    }
    negatives.push_back({"keyboard", paint(W, H, [](int32_t x, int32_t y) {
                             // Keys repeat every 38 pixels and each row is shifted 9 further than
                             // the one above, like staggered key rows. A key covers 4 to 34 in
                             // both directions, leaving gaps of 7 pixels.
                             const int32_t kx = (x + (y / 38) * 9) % 38;
                             const int32_t ky = y % 38;
                             const bool key = kx > 3 && kx < 35 && ky > 3 && ky < 35;
                             // a letter-like mark on each key
                             const bool mark = key && kx > 14 && kx < 24 && ky > 12 && ky < 26 &&
                                               (kx == 15 || kx == 22 || ky == 13 || ky == 19);
                             return mark ? 220 : key ? 40 : 170;
                         })});
    negatives.push_back({"random blocks 2 px", randomBlocks(W, H, 2, 11)});
    negatives.push_back({"random blocks 3 px", randomBlocks(W, H, 3, 12)});
    return negatives;
}

} // namespace pavonis::test
