// TDecodeHintType and TDecodeHints, the options that travel with every decode.
//
// The hint table maps each key to at most one value. Values are of a few kinds
// and kept in a type-safe variant: presence only (THintPresence), a list of
// formats (POSSIBLE_FORMATS), a text (CHARACTER_SET), an integer array
// (ALLOWED_LENGTHS, ALLOWED_EAN_EXTENSIONS) or a point callback object
// (NEED_RESULT_POINT_CALLBACK). For presence-only keys only `contains` is ever
// asked. Readers receive the table as `const TDecodeHints*`; nullptr means an
// empty table.
//
//   TDecodeHints hints;
//   hints.put(TDecodeHintType::TRY_HARDER);
//   hints.put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{TBarcodeFormat::QR_CODE});
//   if (const auto* formats = hints.getIf<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)) ...
#pragma once

#include "engine/common/barcode_format.h"
#include "engine/common/result_point.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pavonis {

enum class TDecodeHintType : int32_t {
    OTHER = 0,
    PURE_BARCODE = 1,
    POSSIBLE_FORMATS = 2,
    TRY_HARDER = 3,
    CHARACTER_SET = 4,
    ALLOWED_LENGTHS = 5,
    ASSUME_CODE_39_CHECK_DIGIT = 6,
    NEED_RESULT_POINT_CALLBACK = 7,
    ASSUME_MSI_CHECK_DIGIT = 8,
    USE_CODE_39_EXTENDED_MODE = 9,
    RELAXED_CODE_39_EXTENDED_MODE = 10,
    TRY_HARDER_WITHOUT_ROTATION = 11,
    ASSUME_GS1 = 12,
    RETURN_CODABAR_START_END = 13,
    ALLOWED_EAN_EXTENSIONS = 14,
    ENABLE_INVERSION = 15,
};

inline constexpr int32_t DecodeHintTypeCount = 16;

// The value kept under a presence-only key.
struct THintPresence {
    bool operator==(const THintPresence&) const = default;
};

using TBarcodeFormatList = std::vector<TBarcodeFormat>;

using THintValue = std::variant<THintPresence, TBarcodeFormatList, std::string, std::vector<int32_t>,
                                std::shared_ptr<TResultPointEventObject>>;

class TDecodeHints {
public:
    bool contains(TDecodeHintType key) const { return entry(key).has_value(); }
    bool Empty() const;

    // Adds the entry or replaces the value kept under `key`.
    void put(TDecodeHintType key, THintValue value = THintPresence{}) { entry(key) = std::move(value); }
    // Takes the entry out (no effect when absent).
    void remove(TDecodeHintType key) { entry(key).reset(); }

    // The value under `key`, or nullptr when absent.
    const THintValue* get(TDecodeHintType key) const;
    THintValue* get(TDecodeHintType key);

    // The value under `key` when present and of kind T, else nullptr.
    template <class T>
    const T* getIf(TDecodeHintType key) const {
        const THintValue* value = get(key);
        return value != nullptr ? std::get_if<T>(value) : nullptr;
    }
    template <class T>
    T* getIf(TDecodeHintType key) {
        THintValue* value = get(key);
        return value != nullptr ? std::get_if<T>(value) : nullptr;
    }

    // Null-tolerant helpers for readers: a missing table is an empty one.
    static bool contains(const TDecodeHints* hints, TDecodeHintType key) {
        return hints != nullptr && hints->contains(key);
    }
    // The point callback stored under NEED_RESULT_POINT_CALLBACK, or nullptr
    // when there is none or it is not assigned.
    static const TResultPointCallback* resultPointCallback(const TDecodeHints* hints);

private:
    std::optional<THintValue>& entry(TDecodeHintType key);
    const std::optional<THintValue>& entry(TDecodeHintType key) const;

    std::array<std::optional<THintValue>, DecodeHintTypeCount> FEntries;
};

} // namespace pavonis
