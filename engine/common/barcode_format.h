// TBarcodeFormat: the symbology codes that select readers and label results.
//
// Each format is one bit so that a set of formats could be a mask, but every
// interface of the engine passes one format at a time or a list of single
// formats. The names (`barcodeFormatName`, `barcodeFormatFromName`) are the
// upper-case identifiers used on the command line and in JSON output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pavonis {

enum class TBarcodeFormat : int32_t {
    NONE = 0,
    CODABAR = 2, // no reader exists: asking for it alone selects the default set
    CODE_39 = 4,
    CODE_93 = 8,
    CODE_128 = 16,
    DATA_MATRIX = 32,
    EAN_8 = 64,
    EAN_13 = 128,
    ITF = 256,
    QR_CODE = 2048,
    UPC_A = 0x4000,
    UPC_E = 0x8000,
    UPC_EAN_EXTENSION = 0x10000,
};

// Every member except NONE, in order of value.
std::span<const TBarcodeFormat> allBarcodeFormats();

// "CODE_39", "QR_CODE", ...; "NONE" for NONE.
std::string_view barcodeFormatName(TBarcodeFormat format);

// The format with that exact name (NONE included), or nothing.
std::optional<TBarcodeFormat> barcodeFormatFromName(std::string_view name);

} // namespace pavonis
