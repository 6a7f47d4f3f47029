// Names of the symbology codes.
#include "engine/common/barcode_format.h"

#include <array>
#include <utility>

namespace pavonis {

namespace {

using TNamedFormat = std::pair<TBarcodeFormat, std::string_view>;

// Answers name and code lookups by scanning one table of pairs in either direction, so a pair
// added here serves both, while the list of selectable formats is a second table to be kept in
// step by hand.
constexpr std::array<TNamedFormat, 13> namedFormats{{
    {TBarcodeFormat::NONE, "NONE"},
    {TBarcodeFormat::CODABAR, "CODABAR"},
    {TBarcodeFormat::CODE_39, "CODE_39"},
    {TBarcodeFormat::CODE_93, "CODE_93"},
    {TBarcodeFormat::CODE_128, "CODE_128"},
    {TBarcodeFormat::DATA_MATRIX, "DATA_MATRIX"},
    {TBarcodeFormat::EAN_8, "EAN_8"},
    {TBarcodeFormat::EAN_13, "EAN_13"},
    {TBarcodeFormat::ITF, "ITF"},
    {TBarcodeFormat::QR_CODE, "QR_CODE"},
    {TBarcodeFormat::UPC_A, "UPC_A"},
    {TBarcodeFormat::UPC_E, "UPC_E"},
    {TBarcodeFormat::UPC_EAN_EXTENSION, "UPC_EAN_EXTENSION"},
}};

// One entry fewer than namedFormats, as NONE is left out; a new format goes in at its place by
// value, the order the header promises.
constexpr std::array<TBarcodeFormat, 12> realFormats{
    TBarcodeFormat::CODABAR,  TBarcodeFormat::CODE_39,     TBarcodeFormat::CODE_93,
    TBarcodeFormat::CODE_128, TBarcodeFormat::DATA_MATRIX, TBarcodeFormat::EAN_8,
    TBarcodeFormat::EAN_13,   TBarcodeFormat::ITF,         TBarcodeFormat::QR_CODE,
    TBarcodeFormat::UPC_A,    TBarcodeFormat::UPC_E,       TBarcodeFormat::UPC_EAN_EXTENSION,
};

} // namespace

std::span<const TBarcodeFormat> allBarcodeFormats() {
    // The array has static storage, so the returned span stays valid for the whole run.
    return realFormats;
}

std::string_view barcodeFormatName(TBarcodeFormat format) {
    for (const auto& [value, name] : namedFormats) {
        if (value == format) {
            return name;
        }
    }
    // Reached by values outside the table, such as 4 | 8 = 12 cast to the enum;
    // barcodeFormatFromName does not turn this text back into a format.
    return "UNKNOWN";
}

std::optional<TBarcodeFormat> barcodeFormatFromName(std::string_view name) {
    for (const auto& [value, text] : namedFormats) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace pavonis
