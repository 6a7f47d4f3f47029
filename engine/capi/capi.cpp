// The C boundary of the engine (pavonis/pavonis.h): argument checks, status
// codes, and results copied into C structures. Every exported function
// catches everything; all engine work goes through engine_adapter.h.
#include "pavonis/pavonis.h"

#include "engine/capi/engine_adapter.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The opaque handles of the header.
struct pavonis_scanner {
    // Held by value, so the engine scanner lives exactly as long as the handle.
    pavonis::capi::TEngineScanner engine;
};

// Owns everything a caller can reach through the result accessors. Since metadata points into
// plain and segmentViews, a member-wise copy would point into the object it came from. The scan
// functions therefore build results on the heap and hand out only pointers.
struct pavonis_result {
    pavonis::capi::TPlainResult plain;
    // C views of plain.metadata (pointers into it; plain never changes after
    // construction).
    std::vector<std::vector<pavonis_bytes>> segmentViews;
    std::vector<pavonis_metadata> metadata;

    // The views must be built from plain, not from value, which has been moved from by the time
    // the body runs.
    explicit pavonis_result(pavonis::capi::TPlainResult value) : plain(std::move(value)) {
        segmentViews.reserve(plain.metadata.size());
        metadata.reserve(plain.metadata.size());
        for (const auto& entry : plain.metadata) {
            // One list is added for each entry, left empty for integers and text, so segmentViews
            // and metadata share the same indexes.
            auto& views = segmentViews.emplace_back();
            for (const auto& segment : entry.segments) {
                views.push_back({segment.data(), segment.size()});
            }
            // Value-initialised, so the fields of the other kinds stay zero or null: a text entry
            // has a null segments pointer and a segment_count of 0.
            pavonis_metadata view{};
            view.key = entry.key;
            view.kind = entry.kind;
            if (entry.kind == PAVONIS_METADATA_INTEGER) {
                view.integer = entry.integer;
            } else if (entry.kind == PAVONIS_METADATA_TEXT) {
                view.text = entry.text.c_str();
                // The size leaves out the terminator and also covers text with embedded zero
                // characters, where strlen would stop early.
                view.text_length = entry.text.size();
            } else {
                // Taken only after the loop above has filled views, because growing the vector
                // could move its storage and leave an earlier pointer dangling.
                view.segments = views.data();
                view.segment_count = views.size();
            }
            metadata.push_back(view);
        }
    }
};

namespace {

// Runs `body`, turning every exception into a status.
template <class Body>
pavonis_status guarded(Body&& body) noexcept {
    // No exception may cross into C callers. bad_alloc has its own handler so that a caller can
    // tell exhausted memory from other engine failures; a status returned by the body passes
    // through unchanged.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return PAVONIS_ERROR_OUT_OF_MEMORY;
    } catch (...) {
        return PAVONIS_ERROR_INTERNAL;
    }
}

// Returns 0 for an unknown format. There is no default case, so a number from C that matches no
// enumerator also reaches the final return.
int32_t bytesPerPixel(pavonis_pixel_format format) {
    switch (format) {
    case PAVONIS_PIXELS_GREY:
        return 1;
    case PAVONIS_PIXELS_BGR:
    case PAVONIS_PIXELS_RGB:
        return 3;
    case PAVONIS_PIXELS_ENUM_MAX:
        break;
    }
    return 0;
}

// The image's sizes make sense and its last byte is addressable.
bool validImageSize(int32_t width, int32_t height, int32_t stride, int32_t pixelBytes) {
    // pixelBytes must not be zero here. Dividing the limit keeps width * pixelBytes below from
    // overflowing: at 3 bytes per pixel the widest row accepted is 715827882 pixels.
    if (width < 1 || height < 1 || width > std::numeric_limits<int32_t>::max() / pixelBytes) {
        return false;
    }
    // Padding after a row is allowed, overlapping rows are not. This also rejects zero and
    // negative strides, so the division below has a positive divisor.
    if (stride < width * pixelBytes) {
        return false;
    }
    // Tests (height - 1) * stride + stride against the size_t maximum, rearranged so that the test
    // itself can't overflow. With a 32-bit size_t and a stride of 65536, heights up to 65535 pass.
    const auto rowsBefore = static_cast<size_t>(height - 1);
    return rowsBefore <= (std::numeric_limits<size_t>::max() - static_cast<size_t>(stride)) /
                             static_cast<size_t>(stride);
}

// The arguments a scan call checks before it touches the pixels: the first
// fault found, or PAVONIS_OK.
pavonis_status checkFrame(const pavonis_scanner* scanner, const uint8_t* pixels, int32_t width, int32_t height,
                          int32_t stride, pavonis_pixel_format pixelFormat) {
    // The order decides which status is reported when several arguments are wrong. The pixel
    // format has to come before the sizes, since validImageSize divides by its byte count.
    if (scanner == nullptr || pixels == nullptr) {
        return PAVONIS_ERROR_NULL_ARGUMENT;
    }
    const int32_t pixelBytes = bytesPerPixel(pixelFormat);
    if (pixelBytes == 0) {
        return PAVONIS_ERROR_BAD_PIXEL_FORMAT;
    }
    if (!validImageSize(width, height, stride, pixelBytes)) {
        return PAVONIS_ERROR_BAD_IMAGE_SIZE;
    }
    return PAVONIS_OK;
}

} // namespace

extern "C" {

// Returns string literals, which the caller must not free. Numbers outside the enumeration get the
// final text, so the result is never null.
const char* pavonis_status_message(pavonis_status status) {
    switch (status) {
    case PAVONIS_OK:
        return "no error";
    case PAVONIS_ERROR_NULL_ARGUMENT:
        return "a required pointer argument is NULL";
    case PAVONIS_ERROR_BAD_IMAGE_SIZE:
        return "the image width, height or stride is out of range";
    case PAVONIS_ERROR_BAD_PIXEL_FORMAT:
        return "unknown pixel format";
    case PAVONIS_ERROR_BAD_FORMATS:
        return "unknown barcode format bit";
    case PAVONIS_ERROR_BAD_OPTIONS:
        return "unknown option bit";
    case PAVONIS_ERROR_UNKNOWN_CHARSET:
        return "unknown character set name";
    case PAVONIS_ERROR_OUT_OF_MEMORY:
        return "out of memory";
    case PAVONIS_ERROR_INTERNAL:
        return "internal error in the recognition engine";
    case PAVONIS_STATUS_ENUM_MAX:
        break;
    }
    return "unknown status code";
}

const char* pavonis_version(void) {
    return PAVONIS_VERSION;
}

const char* pavonis_format_name(pavonis_format format) {
    return pavonis::capi::formatName(format);
}

const char* pavonis_metadata_key_name(pavonis_metadata_key key) {
    return pavonis::capi::metadataKeyName(key);
}

pavonis_status pavonis_scanner_create(uint32_t formats, uint32_t options, const char* charset,
                                      pavonis_scanner** scanner) {
    if (scanner == nullptr) {
        return PAVONIS_ERROR_NULL_ARGUMENT;
    }
    *scanner = nullptr;
    // The output is already null at this point, so a caller that ignores the status of a later
    // failure doesn't keep a stale pointer. A mask of 0 passes this test and goes on to the
    // engine.
    if ((formats & ~PAVONIS_FORMATS_ALL) != 0) {
        return PAVONIS_ERROR_BAD_FORMATS;
    }
    if ((options & ~PAVONIS_OPTIONS_ALL) != 0) {
        return PAVONIS_ERROR_BAD_OPTIONS;
    }
    // The charset lookup runs inside the guard too, so an exception from it also becomes a status.
    // A null charset skips the lookup. The handle is assigned only once it is fully constructed,
    // so a throw leaves the output null.
    return guarded([&] {
        if (charset != nullptr && !pavonis::capi::knownCharset(charset)) {
            return PAVONIS_ERROR_UNKNOWN_CHARSET;
        }
        *scanner = new pavonis_scanner{pavonis::capi::TEngineScanner(formats, options, charset)};
        return PAVONIS_OK;
    });
}

// Deleting null does nothing, so a handle from a failed create may be passed.
void pavonis_scanner_destroy(pavonis_scanner* scanner) {
    delete scanner;
}

// PAVONIS_OK with a null *result means that the scan ran and found nothing, so callers must test
// both the status and the pointer.
pavonis_status pavonis_scan(pavonis_scanner* scanner, const uint8_t* pixels, int32_t width, int32_t height,
                            int32_t stride, pavonis_pixel_format pixel_format, pavonis_result** result) {
    if (result == nullptr) {
        return PAVONIS_ERROR_NULL_ARGUMENT;
    }
    *result = nullptr;
    if (const pavonis_status status = checkFrame(scanner, pixels, width, height, stride, pixel_format);
        status != PAVONIS_OK) {
        return status;
    }
    return guarded([&] {
        auto found = scanner->engine.Scan({pixels, width, height, stride, pixel_format});
        if (found) {
            *result = new pavonis_result(std::move(*found));
        }
        return PAVONIS_OK;
    });
}

// Ends the life of every pointer the accessors returned for this result: text, raw bytes, points
// and metadata. Null is accepted.
void pavonis_result_free(pavonis_result* result) {
    delete result;
}

pavonis_status pavonis_scan_all(pavonis_scanner* scanner, const uint8_t* pixels, int32_t width, int32_t height,
                                int32_t stride, pavonis_pixel_format pixel_format, pavonis_result*** results,
                                size_t* count) {
    if (results == nullptr || count == nullptr) {
        return PAVONIS_ERROR_NULL_ARGUMENT;
    }
    *results = nullptr;
    *count = 0;
    if (const pavonis_status status = checkFrame(scanner, pixels, width, height, stride, pixel_format);
        status != PAVONIS_OK) {
        return status;
    }
    return guarded([&] {
        std::vector<pavonis::capi::TPlainResult> found =
            scanner->engine.ScanAll({pixels, width, height, stride, pixel_format});
        // Finding nothing is a success with a null array and a count of 0, a pair that
        // pavonis_results_free accepts.
        if (found.empty()) {
            return PAVONIS_OK;
        }
        // Built in owners first, handed over only when all of them exist.
        std::vector<std::unique_ptr<pavonis_result>> owned;
        owned.reserve(found.size());
        for (auto& plain : found) {
            owned.push_back(std::make_unique<pavonis_result>(std::move(plain)));
        }
        // The last allocation comes before the first release(). From here on nothing throws, so no
        // result can be left without an owner halfway through the transfer.
        auto array = std::make_unique<pavonis_result*[]>(owned.size());
        for (size_t i = 0; i < owned.size(); ++i) {
            array[i] = owned[i].release();
        }
        *count = owned.size();
        *results = array.release();
        return PAVONIS_OK;
    });
}

// Needs the count that pavonis_scan_all returned, as the array doesn't store its length. It
// deletes the elements as well as the array, so freeing one of them separately with
// pavonis_result_free would delete it twice.
void pavonis_results_free(pavonis_result** results, size_t count) {
    if (results == nullptr) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        delete results[i];
    }
    delete[] results;
}

pavonis_format pavonis_result_format(const pavonis_result* result) {
    return result != nullptr ? result->plain.format : PAVONIS_FORMAT_NONE;
}

// The text belongs to the result and must not be freed. Empty text gives a valid pointer to ""
// with length 0; null is returned only for a null result. length may be null.
const char* pavonis_result_text(const pavonis_result* result, size_t* length) {
    if (length != nullptr) {
        *length = result != nullptr ? result->plain.text.size() : 0;
    }
    return result != nullptr ? result->plain.text.c_str() : nullptr;
}

// Unlike the text, empty raw bytes give a null pointer with length 0, the same answer as for a
// null result.
const uint8_t* pavonis_result_raw_bytes(const pavonis_result* result, size_t* length) {
    const bool any = result != nullptr && !result->plain.rawBytes.empty();
    if (length != nullptr) {
        *length = any ? result->plain.rawBytes.size() : 0;
    }
    return any ? result->plain.rawBytes.data() : nullptr;
}

// Points into the result's own array, with null and 0 when there are no points.
const pavonis_point* pavonis_result_points(const pavonis_result* result, size_t* count) {
    const bool any = result != nullptr && !result->plain.points.empty();
    if (count != nullptr) {
        *count = any ? result->plain.points.size() : 0;
    }
    return any ? result->plain.points.data() : nullptr;
}

const pavonis_metadata* pavonis_result_metadata(const pavonis_result* result, size_t* count) {
    const bool any = result != nullptr && !result->metadata.empty();
    if (count != nullptr) {
        *count = any ? result->metadata.size() : 0;
    }
    return any ? result->metadata.data() : nullptr;
}

// A linear search that returns the first entry with the key; if a key occurs more than once, the
// later entries can be reached only through pavonis_result_metadata. The entry returned still
// belongs to the result.
const pavonis_metadata* pavonis_result_find_metadata(const pavonis_result* result, pavonis_metadata_key key) {
    if (result == nullptr) {
        return nullptr;
    }
    for (const auto& entry : result->metadata) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

} // extern "C"
