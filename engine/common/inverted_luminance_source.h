// TInvertedLuminanceSource: another source with black and white exchanged
// (every grey value v reads as 255 - v).
//
// The delegate is not owned and must outlive this source, except for the
// delegates this class makes itself (crop and rotations of an inverted source
// wrap the delegate's new source, which the new inverted source then owns).
#pragma once

#include "engine/common/luminance_source.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis {

class TInvertedLuminanceSource final : public TLuminanceSource {
public:
    // Same size as delegate.
    explicit TInvertedLuminanceSource(TLuminanceSource& delegate);
    // Takes ownership of delegate (which must not be null).
    explicit TInvertedLuminanceSource(std::unique_ptr<TLuminanceSource> delegate);

    // 255 - v of the delegate's matrix, built on the first call and kept.
    const std::vector<uint8_t>& Matrix() override;
    // The delegate's row with every byte v replaced by 255 - v.
    std::vector<uint8_t> getRow(int32_t y, std::vector<uint8_t> row) const override;
    // The delegate's result, wrapped in a new inverted source.
    std::unique_ptr<TLuminanceSource> crop(int32_t left, int32_t top, int32_t width, int32_t height) override;
    std::unique_ptr<TLuminanceSource> rotateCounterClockwise() override;
    std::unique_ptr<TLuminanceSource> rotateCounterClockwise45() override;
    // The delegate itself; the returned pointer does not own it.
    std::shared_ptr<TLuminanceSource> invert() override;
    bool CropSupported() const override { return delegate->CropSupported(); }
    bool RotateSupported() const override { return delegate->RotateSupported(); }
    // InversionSupported stays false.

private:
    std::unique_ptr<TLuminanceSource> FOwnedDelegate;
    TLuminanceSource* delegate;
    std::vector<uint8_t> invertedMatrix;
    bool FMatrixBuilt = false;
};

} // namespace pavonis
