// Image loading: read the file ourselves (so that a missing or unreadable
// file gets the system's reason), then decode from memory: binary PGM/PPM
// here, every other format through stb_image.
#include "tools/scan/image_loader.h"

#include "tools/scan/platform_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stb/stb_image.h>
#include <string_view>
#include <vector>

namespace pavonis::scan {

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct TPixelFree {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

std::variant<std::vector<unsigned char>, TLoadError> readFile(const std::string& path) {
    errno = 0;
    const std::unique_ptr<std::FILE, TFileCloser> file(openFileForReading(path));
    if (!file) {
        return TLoadError{std::strerror(errno)};
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[1 << 16];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    if (std::ferror(file.get())) {
        return TLoadError{std::strerror(errno != 0 ? errno : EIO)};
    }
    return bytes;
}

// Sizes beyond this are only compared with the limit, never multiplied out.
constexpr int64_t HUGE_DIMENSION = int64_t{1} << 31;

std::string describeSize(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::optional<TLoadError> checkPixelCount(int64_t width, int64_t height, int64_t maxPixels) {
    if (width <= 0 || height <= 0) {
        return TLoadError{"image of " + describeSize(width, height) + " has no pixels"};
    }
    if (width >= HUGE_DIMENSION || height >= HUGE_DIMENSION || width * height > maxPixels) {
        return TLoadError{"image of " + describeSize(width, height) + " is larger than the limit of " +
                          std::to_string(maxPixels) + " pixels (--max-pixels)"};
    }
    return std::nullopt;
}

// A binary PGM (P5) or PPM (P6): magic, width, height and largest sample
// value as decimal numbers separated by white space and '#' comments, then
// one white-space byte, then the samples, row after row (two bytes each,
// most significant first, when the largest value exceeds 255). Decoded here
// rather than by stb: the header is checked before anything is reserved (a
// short file would otherwise be filled with whatever memory held), and stb
// reads 16-bit samples in the machine's byte order and, for grey ones,
// converts them to colour as if they had 8 bits.
struct TPnm {
    int64_t width = 0;
    int64_t height = 0;
    int64_t maxValue = 0;
    int64_t channels = 0;
    size_t samples = 0; // where the samples begin
};

// Nothing when the bytes are not a binary PNM.
std::optional<std::variant<TPnm, TLoadError>> readPnmHeader(std::span<const unsigned char> bytes,
                                                           int64_t maxPixels) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        return std::nullopt; // not a binary PNM
    }
    const char* kind = bytes[1] == '5' ? "PGM" : "PPM";
    const int64_t channels = bytes[1] == '5' ? 1 : 3;
    const auto isSpace = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    size_t position = 2;
    const auto skipSpaceAndComments = [&] {
        while (position < bytes.size()) {
            const unsigned char c = bytes[position];
            if (isSpace(c)) {
                ++position;
            } else if (c == '#') {
                while (position < bytes.size() && bytes[position] != '\n' && bytes[position] != '\r') {
                    ++position;
                }
            } else {
                break;
            }
        }
    };
    const auto readNumber = [&]() -> std::optional<int64_t> {
        skipSpaceAndComments();
        if (position >= bytes.size() || bytes[position] < '0' || bytes[position] > '9') {
            return std::nullopt;
        }
        int64_t value = 0;
        while (position < bytes.size() && bytes[position] >= '0' && bytes[position] <= '9') {
            value = std::min(value * 10 + (bytes[position] - '0'), HUGE_DIMENSION);
            ++position;
        }
        return value;
    };
    const auto width = readNumber();
    const auto height = readNumber();
    const auto maxValue = readNumber();
    if (!width || !height || !maxValue || (position < bytes.size() && !isSpace(bytes[position]))) {
        return TLoadError{std::string("malformed ") + kind + " header"};
    }
    if (*width >= HUGE_DIMENSION || *height >= HUGE_DIMENSION || *maxValue >= HUGE_DIMENSION) {
        return TLoadError{std::string(kind) + " header with a number above " +
                          std::to_string(HUGE_DIMENSION - 1)};
    }
    if (*maxValue < 1 || *maxValue > 65535) {
        return TLoadError{std::string(kind) + " with a largest sample value of " + std::to_string(*maxValue) +
                          " (1 to 65535 are possible)"};
    }
    if (auto error = checkPixelCount(*width, *height, maxPixels)) {
        return *error;
    }
    const int64_t expected = *width * *height * channels * (*maxValue > 255 ? 2 : 1);
    const int64_t available =
        position < bytes.size() ? static_cast<int64_t>(bytes.size() - position - 1) : int64_t{0};
    if (available < expected) {
        return TLoadError{"truncated " + std::string(kind) + ": the header promises " +
                          describeSize(*width, *height) + " (" + std::to_string(expected) +
                          " bytes), the file holds " + std::to_string(available)};
    }
    return TPnm{*width, *height, *maxValue, channels, position + 1};
}

// The samples scaled from 0 .. maxValue onto 0 .. 255 (a value above the
// largest counts as the largest); grey gives its level to all three colours.
TBitmap decodePnm(std::span<const unsigned char> bytes, const TPnm& pnm) {
    TBitmap frame(static_cast<int32_t>(pnm.width), static_cast<int32_t>(pnm.height));
    const bool wide = pnm.maxValue > 255;
    const auto maxValue = static_cast<uint32_t>(pnm.maxValue);
    const auto scaled = [&](uint32_t value) {
        return static_cast<uint8_t>((std::min(value, maxValue) * 255 + maxValue / 2) / maxValue);
    };
    std::array<uint8_t, 256> narrow{}; // the scaled level of each 8-bit sample
    for (uint32_t value = 0; value < narrow.size(); ++value) {
        narrow[value] = scaled(value);
    }
    const unsigned char* sample = bytes.data() + pnm.samples;
    const auto next = [&]() -> uint8_t {
        if (!wide) {
            return narrow[*sample++];
        }
        const uint32_t value = (uint32_t{sample[0]} << 8) | sample[1];
        sample += 2;
        return scaled(value);
    };
    for (int32_t y = 0; y < frame.Height(); ++y) {
        uint8_t* target = frame.ScanLine(y);
        for (int32_t x = 0; x < frame.Width(); ++x, target += 3) {
            if (pnm.channels == 1) {
                target[0] = target[1] = target[2] = next();
            } else {
                target[2] = next(); // red
                target[1] = next();
                target[0] = next();
            }
        }
    }
    return frame;
}

// The chunks of a PNG: length (4 bytes, big-endian), type (4), data, CRC (4).
// A chunk longer than the rest of the file makes the decoder reserve that
// much memory (up to 2 GB) before it finds the data missing.
std::optional<TLoadError> checkPngChunks(std::span<const unsigned char> bytes) {
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, bytes.begin())) {
        return std::nullopt; // not a PNG
    }
    size_t position = 8;
    while (bytes.size() - position >= 8) {
        const uint32_t length = (uint32_t{bytes[position]} << 24) | (uint32_t{bytes[position + 1]} << 16) |
                                (uint32_t{bytes[position + 2]} << 8) | uint32_t{bytes[position + 3]};
        const size_t rest = bytes.size() - position - 8;
        if (length > rest) {
            return TLoadError{"truncated PNG: a chunk of " + std::to_string(length) + " bytes, the file holds " +
                              std::to_string(rest) + " more"};
        }
        position += 8 + length + std::min<size_t>(4, rest - length);
    }
    return std::nullopt;
}

// stb's failure reasons are short codes; the most common ones in plain words,
// and never an empty reason.
std::string failureReason(const char* reason) {
    if (reason == nullptr || *reason == '\0') {
        return "corrupt or truncated image data";
    }
    const std::string_view code(reason);
    if (code == "outofdata") {
        return "truncated image data";
    }
    if (code == "outofmem") {
        return "out of memory";
    }
    return std::string(code);
}

} // namespace

std::variant<TBitmap, TLoadError> decodeImage(std::span<const unsigned char> bytes, int64_t maxPixels) {
    if (bytes.empty()) {
        return TLoadError{"empty file"};
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return TLoadError{"file too large"};
    }
    const int length = static_cast<int>(bytes.size());
    if (auto pnm = readPnmHeader(bytes, maxPixels)) {
        if (auto* error = std::get_if<TLoadError>(&*pnm)) {
            return *error;
        }
        return decodePnm(bytes, std::get<TPnm>(*pnm));
    }
    if (auto error = checkPngChunks(bytes)) {
        return *error;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 1) {
        if (auto error = checkPixelCount(width, height, maxPixels)) {
            return *error;
        }
    }

    // The image's own channels, turned into blue-green-red here.
    const std::unique_ptr<unsigned char, TPixelFree> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 0));
    if (!pixels) {
        return TLoadError{failureReason(stbi_failure_reason())};
    }
    if (channels < 1 || channels > 4) {
        return TLoadError{"image with " + std::to_string(channels) + " channels"};
    }

    // Grey (with or without alpha) gives its level to all three colours,
    // red-green-blue (with or without alpha) its colours; alpha is dropped.
    TBitmap frame(width, height);
    const auto step = static_cast<size_t>(channels);
    const bool grey = channels < 3;
    const auto rowBytes = static_cast<size_t>(width) * step;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* source = pixels.get() + static_cast<size_t>(y) * rowBytes;
        uint8_t* target = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x, source += step, target += 3) {
            target[0] = source[grey ? 0 : 2];
            target[1] = source[grey ? 0 : 1];
            target[2] = source[0];
        }
    }
    return frame;
}

std::variant<TBitmap, TLoadError> loadImage(const std::string& path, int64_t maxPixels) {
    auto read = readFile(path);
    if (auto* error = std::get_if<TLoadError>(&read)) {
        return *error;
    }
    return decodeImage(std::get<std::vector<unsigned char>>(read), maxPixels);
}

} // namespace pavonis::scan
