// TResultMetaData and the metadata key names.
#include "engine/common/result_metadata.h"

#include <stdexcept>

namespace pavonis {

namespace {

// Keys outside the enumeration's range are never stored.
bool validKey(TResultMetadataType key) {
    const auto index = static_cast<int32_t>(key);
    return index >= 0 && index < ResultMetadataTypeCount;
}

} // namespace

const char* resultMetadataTypeName(TResultMetadataType type) {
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

void TResultMetaData::put(TResultMetadataType key, std::shared_ptr<IMetaData> value) {
    if (!validKey(key)) {
        throw std::invalid_argument("Unknown metadata key.");
    }
    FEntries[static_cast<size_t>(key)] = std::move(value);
}

const std::shared_ptr<IMetaData>* TResultMetaData::slot(TResultMetadataType key) const {
    if (!validKey(key) || !FEntries[static_cast<size_t>(key)]) {
        return nullptr;
    }
    return &FEntries[static_cast<size_t>(key)];
}

const std::shared_ptr<IMetaData>& TResultMetaData::get(TResultMetadataType key) const {
    static const std::shared_ptr<IMetaData> none;
    const auto* entry = slot(key);
    return entry != nullptr ? *entry : none;
}

int32_t TResultMetaData::Count() const {
    int32_t count = 0;
    for (const auto& entry : FEntries) {
        count += entry ? 1 : 0;
    }
    return count;
}

std::shared_ptr<IMetaData> TResultMetaData::CreateStringMetadata(std::u16string value) {
    return std::make_shared<TStringMetadata>(std::move(value));
}

std::shared_ptr<IMetaData> TResultMetaData::CreateIntegerMetadata(int32_t value) {
    return std::make_shared<TIntegerMetadata>(value);
}

std::shared_ptr<IMetaData> TResultMetaData::CreateByteSegmentsMetadata(std::shared_ptr<IByteSegments> value) {
    return std::make_shared<TByteSegmentsMetadata>(std::move(value));
}

} // namespace pavonis
