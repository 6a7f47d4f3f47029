// TResultMetaData and the metadata key names.
#include "engine/common/result_metadata.h"

#include <stdexcept>

namespace pavonis {

namespace {

// Keys outside the enumeration's range are never stored.
bool validKey(TResultMetadataType key) {
    // The enumeration can carry any int32_t through a cast, so both ends are tested; valid indices
    // are 0 to 11.
    const auto index = static_cast<int32_t>(key);
    return index >= 0 && index < ResultMetadataTypeCount;
}

} // namespace

const char* resultMetadataTypeName(TResultMetadataType type) {
    // Indexed by enumerator value, so the order must match the enumeration; a new key needs its
    // name here and a larger ResultMetadataTypeCount.
    static constexpr const char* names[ResultMetadataTypeCount] = {
        "OTHER",
        "ORIENTATION",
        "BYTE_SEGMENTS",
        "ERROR_CORRECTION_LEVEL",
        "ISSUE_NUMBER",
        "SUGGESTED_PRICE",
        "POSSIBLE_COUNTRY",
        "UPC_EAN_EXTENSION",
        "STRUCTURED_APPEND_SEQUENCE",
        "STRUCTURED_APPEND_PARITY",
        "PDF417_EXTRA_METADATA",
        "AZTEC_EXTRA_METADATA",
    };
    return validKey(type) ? names[static_cast<int32_t>(type)] : "UNKNOWN";
}

void TResultMetaData::put(TResultMetadataType key, TResultMetadataValue value) {
    // Throws before anything is written, so the dictionary is unchanged.
    if (!validKey(key)) {
        throw std::invalid_argument("Unknown metadata key.");
    }
    FEntries[static_cast<size_t>(key)] = std::move(value);
}

const TResultMetadataValue* TResultMetaData::get(TResultMetadataType key) const {
    // The range test must come first, as it guards the array index. Unlike put, an unknown key
    // simply counts as absent.
    if (!validKey(key) || !FEntries[static_cast<size_t>(key)]) {
        return nullptr;
    }
    return &*FEntries[static_cast<size_t>(key)];
}

// Counted from the filled slots on each call, so put has no counter to keep in step.
int32_t TResultMetaData::Count() const {
    int32_t count = 0;
    for (const auto& entry : FEntries) {
        count += entry ? 1 : 0;
    }
    return count;
}

} // namespace pavonis
