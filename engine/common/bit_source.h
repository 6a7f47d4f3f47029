// TBitSource: reads bit fields, most significant bit first, from a byte array.
//
// Used by the QR Code and Data Matrix bit-stream parsers. The bytes are shared
// with the caller, not copied: the array must outlive the source.
#pragma once

#include <cstdint>
#include <vector>

namespace pavonis {

class TBitSource {
public:
    explicit TBitSource(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}

    // Index of the byte the next read starts in.
    int32_t ByteOffset() const { return FByteOffset; }
    // Bits of that byte already read (0-7).
    int32_t BitOffset() const { return FBitOffset; }

    // Unread bits: 8 * (length - ByteOffset) - BitOffset.
    int32_t available() const;

    // The next numBits bits as an unsigned value. Throws std::invalid_argument
    // with the message "<numBits>numBits" when numBits is outside 1-32 or
    // greater than available(): that is a caller's error, so callers that read
    // fields from a symbol check available() first (a short stream is a
    // malformed symbol, not an exception).
    uint32_t readBits(int32_t numBits);

private:
    const std::vector<uint8_t>& FBytes;
    int32_t FByteOffset = 0;
    int32_t FBitOffset = 0;
};

} // namespace pavonis
