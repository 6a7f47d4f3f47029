// TDecodeHints: the hint table as a fixed array of optional values, one slot
// per key, so lookups cost no allocation and iteration follows key order.
#include "engine/common/decode_hints.h"

#include <stdexcept>

namespace pavonis {

namespace {

size_t slotIndex(TDecodeHintType key) {
    const auto index = static_cast<int32_t>(key);
    // Lookups, insertions and removals all pass through this check, so a key cast from an
    // out-of-range integer throws instead of indexing past FEntries.
    if (index < 0 || index >= DecodeHintTypeCount) {
        throw std::invalid_argument("Unknown hint key.");
    }
    return static_cast<size_t>(index);
}

} // namespace

std::optional<THintValue>& TDecodeHints::entry(TDecodeHintType key) {
    return FEntries[slotIndex(key)];
}

const std::optional<THintValue>& TDecodeHints::entry(TDecodeHintType key) const {
    return FEntries[slotIndex(key)];
}

bool TDecodeHints::Empty() const {
    for (const auto& value : FEntries) {
        if (value.has_value()) {
            return false;
        }
    }
    return true;
}

const THintValue* TDecodeHints::get(TDecodeHintType key) const {
    const auto& value = entry(key);
    // The pointer refers to the table's own slot, so it dangles once the entry is removed.
    return value.has_value() ? &*value : nullptr;
}

THintValue* TDecodeHints::get(TDecodeHintType key) {
    auto& value = entry(key);
    return value.has_value() ? &*value : nullptr;
}

const TResultPointCallback* TDecodeHints::resultPointCallback(const TDecodeHints* hints) {
    if (hints == nullptr) {
        return nullptr;
    }
    const auto* object =
        hints->getIf<std::shared_ptr<TResultPointEventObject>>(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    // Three cases end here: no entry or a value of another kind, a null shared_ptr, and an object
    // whose Event is unassigned. The order matters, since each test dereferences what the one
    // before it found usable.
    if (object == nullptr || !*object || !(*object)->Event()) {
        return nullptr;
    }
    return &(*object)->Event();
}

} // namespace pavonis
