// TEngineScanner: C API arguments to engine calls, engine results to plain
// values.
#include "engine/capi/engine_adapter.h"

#include "engine/common/barcode_format.h"
#include "engine/common/bitmap.h"
#include "engine/common/byte_segments.h"
#include "engine/common/decode_hints.h"
#include "engine/common/grey_view.h"
#include "engine/common/read_result.h"
#include "engine/common/result_metadata.h"
#include "engine/common/text_conversion.h"
#include "engine/common/utf8.h"
#include "engine/scan/scan_manager.h"

#include <array>
#include <cstring>
#include <utility>

namespace pavonis::capi {

namespace {

// One row ties a C format bit to the engine's enumerator and to a printable name. The name is kept
// as a literal because barcodeFormatName returns a string_view, which promises no closing NUL,
// while formatName has to hand out a C string.
struct TFormatEntry {
    pavonis_format bit;
    TBarcodeFormat engineFormat;
    const char* name; // barcodeFormatName(engineFormat), NUL-terminated
};

// The ten rows cover bits 0 to 9, the bits of PAVONIS_FORMATS_ALL (0x3FF). Row order matters:
// hintsFor walks the table from the top, so it also fixes the order of the format list given to
// the engine.
constexpr std::array<TFormatEntry, 10> formatTable{{
    {PAVONIS_FORMAT_CODE_128, TBarcodeFormat::CODE_128, "CODE_128"},
    {PAVONIS_FORMAT_CODE_39, TBarcodeFormat::CODE_39, "CODE_39"},
    {PAVONIS_FORMAT_CODE_93, TBarcodeFormat::CODE_93, "CODE_93"},
    {PAVONIS_FORMAT_ITF, TBarcodeFormat::ITF, "ITF"},
    {PAVONIS_FORMAT_EAN_13, TBarcodeFormat::EAN_13, "EAN_13"},
    {PAVONIS_FORMAT_EAN_8, TBarcodeFormat::EAN_8, "EAN_8"},
    {PAVONIS_FORMAT_UPC_A, TBarcodeFormat::UPC_A, "UPC_A"},
    {PAVONIS_FORMAT_UPC_E, TBarcodeFormat::UPC_E, "UPC_E"},
    {PAVONIS_FORMAT_QR_CODE, TBarcodeFormat::QR_CODE, "QR_CODE"},
    {PAVONIS_FORMAT_DATA_MATRIX, TBarcodeFormat::DATA_MATRIX, "DATA_MATRIX"},
}};

// PAVONIS_METADATA_OTHER has no row here. toCKey falls back to it for engine types without a row,
// and metadataKeyName answers it before searching.
constexpr std::array<std::pair<pavonis_metadata_key, TResultMetadataType>, 9> metadataTable{{
    {PAVONIS_METADATA_ORIENTATION, TResultMetadataType::ORIENTATION},
    {PAVONIS_METADATA_BYTE_SEGMENTS, TResultMetadataType::BYTE_SEGMENTS},
    {PAVONIS_METADATA_ERROR_CORRECTION_LEVEL, TResultMetadataType::ERROR_CORRECTION_LEVEL},
    {PAVONIS_METADATA_ISSUE_NUMBER, TResultMetadataType::ISSUE_NUMBER},
    {PAVONIS_METADATA_SUGGESTED_PRICE, TResultMetadataType::SUGGESTED_PRICE},
    {PAVONIS_METADATA_POSSIBLE_COUNTRY, TResultMetadataType::POSSIBLE_COUNTRY},
    {PAVONIS_METADATA_UPC_EAN_EXTENSION, TResultMetadataType::UPC_EAN_EXTENSION},
    {PAVONIS_METADATA_STRUCTURED_APPEND_SEQUENCE, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE},
    {PAVONIS_METADATA_STRUCTURED_APPEND_PARITY, TResultMetadataType::STRUCTURED_APPEND_PARITY},
}};

// The two enumerations number their formats differently, so a cast would mislabel results: 256 is
// ITF in the engine but PAVONIS_FORMAT_QR_CODE in the C interface. Engine formats without a C bit,
// such as CODABAR, come back as PAVONIS_FORMAT_NONE.
pavonis_format toCFormat(TBarcodeFormat format) {
    for (const auto& entry : formatTable) {
        if (entry.engineFormat == format) {
            return entry.bit;
        }
    }
    return PAVONIS_FORMAT_NONE;
}

pavonis_metadata_key toCKey(TResultMetadataType type) {
    for (const auto& [key, engineType] : metadataTable) {
        if (engineType == type) {
            return key;
        }
    }
    return PAVONIS_METADATA_OTHER;
}

// Translates the C bit sets into the engine's hint map, which the caller then owns.
// PAVONIS_OPTION_LAST_FOUND_FIRST and PAVONIS_OPTION_FIRST_PASS_ONLY get no hint, because the
// constructor of TEngineScanner handles them itself.
std::unique_ptr<TDecodeHints> hintsFor(uint32_t formats, uint32_t options, const char* charset) {
    auto hints = std::make_unique<TDecodeHints>();
    // With formats 0 the POSSIBLE_FORMATS hint is left out altogether rather than stored as an
    // empty list. With 0x101 the list becomes CODE_128, QR_CODE.
    if (formats != 0) {
        TBarcodeFormatList list;
        for (const auto& entry : formatTable) {
            if ((formats & static_cast<uint32_t>(entry.bit)) != 0) {
                list.push_back(entry.engineFormat);
            }
        }
        hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::move(list));
    }
    const std::pair<pavonis_option, TDecodeHintType> flags[] = {
        {PAVONIS_OPTION_TRY_HARDER, TDecodeHintType::TRY_HARDER},
        {PAVONIS_OPTION_PURE, TDecodeHintType::PURE_BARCODE},
        {PAVONIS_OPTION_INVERT, TDecodeHintType::ENABLE_INVERSION},
        {PAVONIS_OPTION_CODE39_CHECK_DIGIT, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT},
        {PAVONIS_OPTION_CODE39_EXTENDED, TDecodeHintType::USE_CODE_39_EXTENDED_MODE},
        {PAVONIS_OPTION_GS1, TDecodeHintType::ASSUME_GS1},
    };
    for (const auto& [bit, key] : flags) {
        if ((options & static_cast<uint32_t>(bit)) != 0) {
            hints->put(key);
        }
    }
    // A null charset must be tested here, since building a std::string from a null pointer is
    // undefined. Without the hint the engine chooses the character set.
    if (charset != nullptr) {
        hints->put(TDecodeHintType::CHARACTER_SET, std::string(charset));
    }
    return hints;
}

// Copies the image into `frame` as 24-bit blue-green-red rows; grey pixels
// become three equal channels, which the engine's grey conversion maps back
// to the same grey value.
void fillFrame(const TImageView& image, TBitmap& frame) {
    if (frame.Width() != image.width || frame.Height() != image.height) {
        frame.SetSize(image.width, image.height);
    }
    const auto width = static_cast<size_t>(image.width);
    for (int32_t y = 0; y < image.height; ++y) {
        // Both factors are widened before multiplying, because y * stride can exceed int32_t: row
        // 30000 at stride 90000 starts at byte 2,700,000,000. The stride is in bytes and may
        // include padding after the pixels.
        const uint8_t* in = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.stride);
        uint8_t* out = frame.ScanLine(y);
        switch (image.layout) {
        case PAVONIS_PIXELS_GREY:
            for (size_t x = 0; x < width; ++x) {
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
            }
            break;
        case PAVONIS_PIXELS_BGR:
            // The source already has the frame's channel order, so the row is copied whole. The
            // length is 3 * width and not the stride: with width 5 and stride 16, 15 bytes are
            // copied and the padding byte is left behind.
            std::memcpy(out, in, 3 * width);
            break;
        case PAVONIS_PIXELS_RGB:
            for (size_t x = 0; x < width; ++x) {
                // Swaps the outer channels: an RGB pixel 10, 20, 30 is stored as 30, 20, 10.
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        case PAVONIS_PIXELS_ENUM_MAX:
            break;
        }
    }
}

// The alternative held by the variant decides the kind, not the key. One payload member is filled
// and the others keep their defaults, so a reader of TMetadataValue must look at kind first.
TMetadataValue plainMetadata(TResultMetadataType type, const TResultMetadataValue& value) {
    TMetadataValue plain;
    plain.key = toCKey(type);
    if (const auto* integer = std::get_if<int32_t>(&value)) {
        plain.kind = PAVONIS_METADATA_INTEGER;
        plain.integer = *integer;
    } else if (const auto* text = std::get_if<std::u16string>(&value)) {
        plain.kind = PAVONIS_METADATA_TEXT;
        plain.text = toUtf8(*text);
    } else {
        plain.kind = PAVONIS_METADATA_SEGMENTS;
        // Reached when the value is neither an integer nor text; std::get throws
        // std::bad_variant_access if it does not hold byte segments either.
        plain.segments = std::get<TByteSegments>(value);
    }
    return plain;
}

// Builds a result that holds no reference to the engine's object, so it stays valid after that
// object and the scanner are gone.
TPlainResult plainResult(const TReadResult& result) {
    TPlainResult plain;
    plain.format = toCFormat(result.BarcodeFormat());
    plain.text = toUtf8(result.text());
    plain.rawBytes = result.rawBytes();
    for (const TResultPoint& point : result.resultPoints()) {
        plain.points.push_back({point.x(), point.y()});
    }
    // The metadata pointer may be null, in which case the list stays empty. Otherwise entries are
    // appended in the order forEach visits them.
    if (const TResultMetaData* metadata = result.ResultMetaData()) {
        metadata->forEach([&](TResultMetadataType type, const TResultMetadataValue& value) {
            plain.metadata.push_back(plainMetadata(type, value));
        });
    }
    return plain;
}

} // namespace

const char* formatName(pavonis_format format) {
    if (format == PAVONIS_FORMAT_NONE) {
        return "NONE";
    }
    for (const auto& entry : formatTable) {
        // Compares for equality instead of testing bits, so a set such as 0x101 matches no row and
        // yields nullptr.
        if (entry.bit == format) {
            return entry.name;
        }
    }
    return nullptr;
}

const char* metadataKeyName(pavonis_metadata_key key) {
    if (key == PAVONIS_METADATA_OTHER) {
        return resultMetadataTypeName(TResultMetadataType::OTHER);
    }
    for (const auto& [cKey, engineType] : metadataTable) {
        if (cKey == key) {
            return resultMetadataTypeName(engineType);
        }
    }
    return nullptr;
}

// The name must not be null, as it goes straight into a std::string. The pointer passed along
// refers to a real byte although the length is 0.
bool knownCharset(const char* name) {
    // Converting no bytes succeeds exactly when the converter knows the name.
    const uint8_t none = 0;
    return convertToText(&none, 0, std::string(name)).has_value();
}

// FFrame starts as an empty bitmap and gets its size from the first colour image. Formats and
// charset are fixed from here on, because they reach the scan manager through the hints built once
// below.
TEngineScanner::TEngineScanner(uint32_t formats, uint32_t options, const char* charset)
    : FLastFoundFirst((options & PAVONIS_OPTION_LAST_FOUND_FIRST) != 0), FFrame(std::make_unique<TBitmap>()) {
    // No formats: as the application creates its scanner (CODABAR, which has
    // no reader, selects the default set of every reader in its order).
    const TBarcodeFormat first = formats == 0 ? TBarcodeFormat::CODABAR : TBarcodeFormat::NONE;
    FScanManager = std::make_unique<TScanManager>(first, hintsFor(formats, options, charset));
    FScanManager->setFirstPassOnly((options & PAVONIS_OPTION_FIRST_PASS_ONLY) != 0);
}

// Defined here and not in the header, where TScanManager and TBitmap are only declared: unique_ptr
// needs the complete types to delete them.
TEngineScanner::~TEngineScanner() = default;

// The callable is instantiated for both TGreyView and const TBitmap&, and both calls must return
// the same type for auto to be deduced. The definition has to precede Scan and ScanAll for the
// same reason.
template <class TScanCall>
auto TEngineScanner::withFrame(const TImageView& image, TScanCall&& scan) {
    if (image.layout == PAVONIS_PIXELS_GREY) {
        return scan(TGreyView{image.pixels, image.width, image.height, image.stride});
    }
    // Overwrites the one frame shared by successive colour scans, so two calls on the same scanner
    // must not overlap.
    fillFrame(image, *FFrame);
    return scan(static_cast<const TBitmap&>(*FFrame));
}

std::optional<TPlainResult> TEngineScanner::Scan(const TImageView& image) {
    const std::unique_ptr<TReadResult> result =
        withFrame(image, [this](const auto& frame) { return FScanManager->Scan(frame); });
    if (!result) {
        return std::nullopt;
    }
    // Runs after a hit only, so an image without a symbol leaves the reader order as it was.
    if (FLastFoundFirst) {
        FScanManager->moveLastFinderToFront();
    }
    return plainResult(*result);
}

// Keeps the engine's order of results and returns an empty vector when there are none. Unlike
// Scan, it does not consult FLastFoundFirst.
std::vector<TPlainResult> TEngineScanner::ScanAll(const TImageView& image) {
    const std::vector<std::unique_ptr<TReadResult>> results =
        withFrame(image, [this](const auto& frame) { return FScanManager->ScanAll(frame); });
    std::vector<TPlainResult> plain;
    plain.reserve(results.size());
    for (const auto& result : results) {
        plain.push_back(plainResult(*result));
    }
    return plain;
}

} // namespace pavonis::capi
