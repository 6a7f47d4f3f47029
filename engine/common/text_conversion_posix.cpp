// Bytes in a named character set to UTF-16 text through iconv (POSIX systems).
#include "engine/common/text_conversion_platform.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <utility>
#include <vector>

namespace pavonis::detail {

namespace {

// Owns one iconv conversion descriptor.
class TIconvHandle {
public:
    explicit TIconvHandle(const std::string& fromName) : FHandle(iconv_open("UTF-16LE", fromName.c_str())) {}
    ~TIconvHandle() {
        if (valid()) {
            iconv_close(FHandle);
        }
    }
    TIconvHandle(const TIconvHandle&) = delete;
    TIconvHandle& operator=(const TIconvHandle&) = delete;

    bool valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return FHandle; }

private:
    iconv_t FHandle;
};

// The platform name to try for a requested character-set name.
std::string platformName(const std::string& name) {
    const std::string key = characterSetKey(name);
    // Shift_JIS as code page 932: the same double-byte table, with the ASCII
    // range left as ASCII (plain JIS X 0201 would turn "\" into a yen sign).
    if (key == "SJIS" || key == "SHIFTJIS" || key == "MSKANJI") {
        return "CP932";
    }
    return name;
}

// Runs the conversion; false on invalid or truncated input.
bool runConversion(iconv_t handle, const uint8_t* bytes, size_t length, std::u16string& text) {
    // Every character set in use yields at most 4 output bytes per input byte.
    std::vector<char> output(4 * length + 8);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = length;
    char* out = output.data();
    size_t outLeft = output.size();
    while (inLeft > 0) {
        if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            if (errno != E2BIG) {
                return false; // EILSEQ: invalid sequence; EINVAL: cut off at the end
            }
            const auto used = static_cast<size_t>(out - output.data());
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = output.size() - used;
        }
    }
    if (iconv(handle, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) {
        return false;
    }
    const auto produced = static_cast<size_t>(out - output.data());
    text.reserve(produced / 2);
    for (size_t i = 0; i + 1 < produced; i += 2) {
        const auto low = static_cast<uint8_t>(output[i]);
        const auto high = static_cast<uint8_t>(output[i + 1]);
        text.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return true;
}

// A converter from the named character set, or nullptr for an unknown name.
std::unique_ptr<TIconvHandle> openConverter(const std::string& charsetName) {
    if (charsetName.empty()) {
        return nullptr; // iconv would take "" as the locale's character set
    }
    std::string name = platformName(charsetName);
    auto handle = std::make_unique<TIconvHandle>(name);
    if (handle->valid()) {
        return handle;
    }
    // Underscore spellings such as "ISO8859_1" or "EUC_KR".
    std::replace(name.begin(), name.end(), '_', '-');
    handle = std::make_unique<TIconvHandle>(name);
    return handle->valid() ? std::move(handle) : nullptr;
}

} // namespace

std::optional<std::u16string> platformConvertToText(const uint8_t* bytes, size_t length,
                                                    const std::string& charsetName) {
    const auto handle = openConverter(charsetName);
    std::u16string text;
    if (!handle || !runConversion(handle->get(), bytes, length, text)) {
        return std::nullopt;
    }
    return text;
}

} // namespace pavonis::detail
