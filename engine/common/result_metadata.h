// Metadata attached to a read result: the keys, the value (one of three kinds)
// and the dictionary that holds them.
//
// A key occurs at most once in a TResultMetaData; putting it again replaces
// the value. Values are plain values of three kinds in one std::variant.
//
//   TResultMetaData metadata;
//   metadata.put(TResultMetadataType::ORIENTATION, 90);
//   if (const int32_t* degrees = metadata.getIf<int32_t>(TResultMetadataType::ORIENTATION)) { ... }
#pragma once

#include "engine/common/byte_segments.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace pavonis {

enum class TResultMetadataType : int32_t {
    OTHER = 0,
    ORIENTATION = 1,                // integer, degrees 0-359
    BYTE_SEGMENTS = 2,              // byte segments
    ERROR_CORRECTION_LEVEL = 3,     // text
    ISSUE_NUMBER = 4,               // text
    SUGGESTED_PRICE = 5,            // text
    POSSIBLE_COUNTRY = 6,           // text
    UPC_EAN_EXTENSION = 7,          // text, the add-on digits
    STRUCTURED_APPEND_SEQUENCE = 8, // integer
    STRUCTURED_APPEND_PARITY = 9,   // integer
    PDF417_EXTRA_METADATA = 10,
    AZTEC_EXTRA_METADATA = 11,
};

inline constexpr int32_t ResultMetadataTypeCount = 12;

// "ORIENTATION", "BYTE_SEGMENTS", ...
const char* resultMetadataTypeName(TResultMetadataType type);

// One metadata value: an integer, a text or the byte segments (see the key
// list for which key holds which kind).
using TResultMetadataValue = std::variant<int32_t, std::u16string, TByteSegments>;

// Dictionary from metadata key to value; iterates in key order.
class TResultMetaData {
public:
    // Adds the entry or replaces the value kept under `key`.
    void put(TResultMetadataType key, TResultMetadataValue value);
    bool contains(TResultMetadataType key) const { return get(key) != nullptr; }
    // The value under `key`, or nullptr.
    const TResultMetadataValue* get(TResultMetadataType key) const;
    // The value under `key` when it is of kind T, or nullptr.
    template <class T>
    const T* getIf(TResultMetadataType key) const {
        const TResultMetadataValue* value = get(key);
        return value != nullptr ? std::get_if<T>(value) : nullptr;
    }
    int32_t Count() const;

    // Calls visit(key, value) for every entry in key order.
    template <class Visitor>
    void forEach(Visitor&& visit) const {
        for (int32_t i = 0; i < ResultMetadataTypeCount; ++i) {
            if (const auto& entry = FEntries[static_cast<size_t>(i)]) {
                visit(static_cast<TResultMetadataType>(i), *entry);
            }
        }
    }

private:
    std::array<std::optional<TResultMetadataValue>, ResultMetadataTypeCount> FEntries;
};

} // namespace pavonis
