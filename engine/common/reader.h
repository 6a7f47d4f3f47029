// IReader: the interface of every symbology reader (the reader list of
// engine/scan/ holds one per format).
//
// decode returns a new result owned by the caller, or nullptr when the image
// holds no readable symbol of the reader's kind; not finding a symbol is never
// an exception. `hints` may be nullptr, which every reader treats as an empty
// table; readers never change it. reset clears whatever a reader remembers
// between calls (the readers of this engine remember nothing).
#pragma once

#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"

#include <memory>

namespace pavonis {

class TBinaryBitmap;

class IReader {
public:
    virtual ~IReader() = default;

    // Same as decode(image, nullptr).
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) { return decode(image, nullptr); }
    virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const TDecodeHints* hints) = 0;
    virtual void reset() = 0;
};

} // namespace pavonis
