// Metadata attached to a read result: the keys, the three kinds of value and
// the dictionary that holds them.
//
// A key occurs at most once in a TResultMetaData; putting it again replaces
// the value. Values are shared (reference counted); tell their kinds apart
// with dynamic_cast / std::dynamic_pointer_cast.
#pragma once

#include "engine/common/byte_segments.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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

class IMetaData {
public:
    virtual ~IMetaData() = default;
};

class IStringMetadata : public IMetaData {
public:
    virtual const std::u16string& Value() const = 0;
};

class IIntegerMetadata : public IMetaData {
public:
    virtual int32_t Value() const = 0;
};

class IByteSegmentsMetadata : public IMetaData {
public:
    virtual std::shared_ptr<IByteSegments> Value() const = 0;
};

class TStringMetadata : public IStringMetadata {
public:
    explicit TStringMetadata(std::u16string value) : FValue(std::move(value)) {}
    const std::u16string& Value() const override { return FValue; }

private:
    std::u16string FValue;
};

class TIntegerMetadata : public IIntegerMetadata {
public:
    explicit TIntegerMetadata(int32_t value) : FValue(value) {}
    int32_t Value() const override { return FValue; }

private:
    int32_t FValue;
};

class TByteSegmentsMetadata : public IByteSegmentsMetadata {
public:
    explicit TByteSegmentsMetadata(std::shared_ptr<IByteSegments> value) : FValue(std::move(value)) {}
    std::shared_ptr<IByteSegments> Value() const override { return FValue; }

private:
    std::shared_ptr<IByteSegments> FValue;
};

// Dictionary from metadata key to value; iterates in key order.
class TResultMetaData {
public:
    // Adds the entry or replaces the value kept under `key`.
    void put(TResultMetadataType key, std::shared_ptr<IMetaData> value);
    bool contains(TResultMetadataType key) const { return slot(key) != nullptr; }
    // The value under `key`, or nullptr.
    const std::shared_ptr<IMetaData>& get(TResultMetadataType key) const;
    int32_t Count() const;

    // Calls visit(key, value) for every entry in key order.
    template <class Visitor>
    void forEach(Visitor&& visit) const {
        for (int32_t i = 0; i < ResultMetadataTypeCount; ++i) {
            if (FEntries[static_cast<size_t>(i)]) {
                visit(static_cast<TResultMetadataType>(i), FEntries[static_cast<size_t>(i)]);
            }
        }
    }

    static std::shared_ptr<IMetaData> CreateStringMetadata(std::u16string value);
    static std::shared_ptr<IMetaData> CreateIntegerMetadata(int32_t value);
    static std::shared_ptr<IMetaData> CreateByteSegmentsMetadata(std::shared_ptr<IByteSegments> value);

private:
    const std::shared_ptr<IMetaData>* slot(TResultMetadataType key) const;

    std::array<std::shared_ptr<IMetaData>, ResultMetadataTypeCount> FEntries;
};

} // namespace pavonis
