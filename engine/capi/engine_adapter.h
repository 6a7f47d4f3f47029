// TEngineScanner: everything the C API needs from the engine, in one place.
//
// Takes checked arguments (capi.cpp validates every value a caller passes)
// and hands back plain standard-library values, so that pavonis.cpp never
// sees an engine type and a change of the engine's C++ interface touches this
// file pair alone. Exceptions leave through the C boundary's catch-all only.
//
//   pavonis::capi::TEngineScanner scanner(PAVONIS_FORMAT_QR_CODE, 0, nullptr);
//   if (auto result = scanner.Scan({grey, width, height, width, PAVONIS_PIXELS_GREY})) use(result->text);
#pragma once

#include "pavonis/pavonis.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pavonis {
class TBitmap;
class TScanManager;
} // namespace pavonis

namespace pavonis::capi {

// The pixels of one image as the caller handed them (sizes already checked).
struct TImageView {
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t stride;
    pavonis_pixel_format layout;
};

struct TMetadataValue {
    pavonis_metadata_key key = PAVONIS_METADATA_OTHER;
    pavonis_metadata_kind kind = PAVONIS_METADATA_INTEGER;
    int32_t integer = 0;
    std::string text; // UTF-8
    std::vector<std::vector<uint8_t>> segments;
};

// One result as plain values.
struct TPlainResult {
    pavonis_format format = PAVONIS_FORMAT_NONE;
    std::string text; // UTF-8
    std::vector<uint8_t> rawBytes;
    std::vector<pavonis_point> points;
    std::vector<TMetadataValue> metadata; // key order
};

// The engine's name of one C format bit ("QR_CODE"; "NONE" for none), else
// nullptr.
const char* formatName(pavonis_format format);
// The engine's name of a metadata key, else nullptr.
const char* metadataKeyName(pavonis_metadata_key key);
// Whether the engine can convert text from the named character set.
bool knownCharset(const char* name);

class TEngineScanner {
public:
    // formats: bits of PAVONIS_FORMATS_ALL (0: the application's set);
    // options: bits of PAVONIS_OPTIONS_ALL; charset: nullptr or a known name.
    TEngineScanner(uint32_t formats, uint32_t options, const char* charset);
    ~TEngineScanner();
    TEngineScanner(const TEngineScanner&) = delete;
    TEngineScanner& operator=(const TEngineScanner&) = delete;

    std::optional<TPlainResult> Scan(const TImageView& image);
    // Every symbol of the image (TScanManager::ScanAll); the reader order is not changed.
    std::vector<TPlainResult> ScanAll(const TImageView& image);

private:
    // Calls scan with the image as the engine reads it: grey pixels in place
    // (the same result as a 24-bit copy with three equal channels, whose grey
    // conversion gives back these bytes), colour pixels through FFrame.
    template <class TScanCall>
    auto withFrame(const TImageView& image, TScanCall&& scan);

    bool FLastFoundFirst;
    std::unique_ptr<TScanManager> FScanManager;
    // The frame handed to the engine, reused while the size stays the same.
    std::unique_ptr<TBitmap> FFrame;
};

} // namespace pavonis::capi
