// The cascade attempt that reads a coloured symbol from one colour channel
// (see readColourChannel in scan_attempt.h).
#include "engine/scan/level_range.h"
#include "engine/scan/scan_attempt.h"

#include <array>

namespace pavonis {

namespace {

// The grey levels between the darkest and the lightest percent of `count`
// values read with `at(i)`: the range a symbol's contrast has to lie in.
template <typename TAt>
int32_t percentRange(size_t count, TAt&& at) {
    std::array<int64_t, 256> histogram{};
    for (size_t i = 0; i < count; ++i) {
        ++histogram[at(i)];
    }
    return percentLevelRange(histogram, static_cast<int64_t>(count)).Span();
}

} // namespace

// A coloured symbol on a ground of another colour with nearly the same
// brightness (light-blue modules on dark blue: the grey conversion gives blue
// little weight): when one colour channel spans at least CHANNEL_GAIN times
// the grey frame's range of levels, every reader reads that channel, and its
// inverse (light modules on a dark ground), both within the attempt's row
// work. Grey and weakly coloured frames cost one pass over a sample of the
// pixels.
std::unique_ptr<TReadResult> readColourChannel(TScanFrame& frame) {
    constexpr int32_t CHANNEL_GAIN = 2;
    constexpr int32_t MIN_CHANNEL_RANGE = 48;
    const TBitmap* colour = frame.colour;
    const int32_t width = frame.grey.Width();
    const int32_t height = frame.grey.Height();
    if (colour == nullptr || colour->Width() != width || colour->Height() != height) {
        return nullptr;
    }
    // Every fourth pixel of every fourth row is sample enough for the ranges.
    const int32_t columns = (width + 3) / 4;
    const int32_t rows = (height + 3) / 4;
    const auto count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    const auto pixel = [&](size_t i) {
        return colour->ScanLine(4 * static_cast<int32_t>(i / static_cast<size_t>(columns))) +
               3 * 4 * static_cast<size_t>(i % static_cast<size_t>(columns));
    };
    const std::vector<uint8_t>& grey = frame.grey.Matrix();
    const int32_t greyRange = percentRange(count, [&](size_t i) {
        return grey[static_cast<size_t>(4 * static_cast<int32_t>(i / static_cast<size_t>(columns))) *
                        static_cast<size_t>(width) +
                    4 * (i % static_cast<size_t>(columns))];
    });
    int32_t best = -1;
    int32_t bestRange = 0;
    for (int32_t channel = 0; channel < 3; ++channel) {
        const int32_t range = percentRange(count, [&](size_t i) { return pixel(i)[channel]; });
        if (range > bestRange) {
            bestRange = range;
            best = channel;
        }
    }
    if (best < 0 || bestRange < MIN_CHANNEL_RANGE || bestRange < CHANNEL_GAIN * greyRange) {
        return nullptr;
    }
    TBufferLuminanceSource channel(frame.work.buffers.take(TFrameBuffers::SCALED), width, height);
    std::vector<uint8_t>& target = channel.Pixels();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* line = colour->ScanLine(y);
        uint8_t* out = target.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            out[x] = line[3 * x + best];
        }
    }
    auto result = readEveryReader(frame, channel);
    if (!result) {
        const std::shared_ptr<TLuminanceSource> inverted = channel.invert();
        result = readEveryReader(frame, *inverted);
    }
    frame.work.buffers.give(TFrameBuffers::SCALED, channel.release());
    return result;
}

} // namespace pavonis
