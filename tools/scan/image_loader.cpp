// Image loading through stb_image: read the file ourselves (so that a missing
// or unreadable file gets the system's reason), then decode from memory.
#include "tools/scan/image_loader.h"

#include "tools/scan/platform_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stb/stb_image.h>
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
    if (bytes.empty()) {
        return TLoadError{"empty file"};
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return TLoadError{"file too large"};
    }
    return bytes;
}

} // namespace

std::variant<TBitmap, TLoadError> loadImage(const std::string& path) {
    auto read = readFile(path);
    if (auto* error = std::get_if<TLoadError>(&read)) {
        return *error;
    }
    const auto& bytes = std::get<std::vector<unsigned char>>(read);

    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<unsigned char, TPixelFree> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3));
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        return TLoadError{reason != nullptr ? reason : "not a readable image"};
    }

    // stb gives red-green-blue; the frame wants blue-green-red.
    TBitmap frame(width, height);
    const auto rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* source = pixels.get() + static_cast<size_t>(y) * rowBytes;
        uint8_t* target = frame.ScanLine(y);
        for (size_t i = 0; i < rowBytes; i += 3) {
            target[i] = source[i + 2];
            target[i + 1] = source[i + 1];
            target[i + 2] = source[i];
        }
    }
    return frame;
}

} // namespace pavonis::scan
