// Text conversion by character-set name: the built-in tables first, then the
// platform's converter (see text_conversion_platform.h).
#include "engine/common/text_conversion.h"

#include "engine/common/character_set_tables.h"
#include "engine/common/text_conversion_platform.h"

#include <algorithm>
#include <cctype>

namespace pavonis {

namespace detail {

std::string characterSetKey(const std::string& name) {
    std::string key;
    key.reserve(name.size());
    for (const char c : name) {
        if (c != '-' && c != '_') {
            key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    return key;
}

} // namespace detail

std::optional<std::u16string> convertToText(const uint8_t* bytes, size_t length,
                                            const std::string& charsetName) {
    if (charsetName.empty()) {
        return std::nullopt; // a converter would take "" as the locale's character set
    }
    if (const TSingleByteTable* table = builtInSingleByteTable(charsetName)) {
        return decodeSingleByte(*table, bytes, length);
    }
    return detail::platformConvertToText(bytes, length, charsetName);
}

} // namespace pavonis
