// IByteSegments: the raw bytes of each byte-mode segment of a two-dimensional
// symbol, one array per segment in the order the segments occur.
//
// The list is shared: a decoder result and the BYTE_SEGMENTS metadata of the
// reader's result both hold it, so it outlives the decoder result.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis {

class IByteSegments {
public:
    virtual ~IByteSegments() = default;
    virtual int32_t Count() const = 0;
    // Drops every array and releases the storage.
    virtual void Clear() = 0;
    virtual int32_t Capacity() const = 0;
    // A capacity below Count() first cuts the list to that length; a negative
    // capacity is an argument error.
    virtual void setCapacity(int32_t value) = 0;
    virtual void Add(std::vector<uint8_t> segment) = 0;
    // Segment `index` (0 <= index < Count()); for output and tests.
    virtual const std::vector<uint8_t>& Segment(int32_t index) const = 0;
};

class TByteSegments : public IByteSegments {
public:
    int32_t Count() const override { return static_cast<int32_t>(FList.size()); }
    void Clear() override;
    int32_t Capacity() const override { return static_cast<int32_t>(FList.capacity()); }
    void setCapacity(int32_t value) override;
    void Add(std::vector<uint8_t> segment) override { FList.push_back(std::move(segment)); }
    const std::vector<uint8_t>& Segment(int32_t index) const override;

    static std::shared_ptr<IByteSegments> Create() { return std::make_shared<TByteSegments>(); }

private:
    std::vector<std::vector<uint8_t>> FList;
};

} // namespace pavonis
