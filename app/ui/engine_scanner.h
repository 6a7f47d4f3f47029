// TEngineScanner: the window's one scan manager behind the cycle's frame-scanner interface.
//
// Created as TScanManager(CODABAR), which selects every reader in the default
// order. After a read the reader that found it is moved to the front, so the
// next frame tries the same symbology first (the engine itself keeps a fixed
// order). Scan returns the decoded text, or nothing; engine errors pass through.
#pragma once

#include "app/cycle/cycle_services.h"
#include "engine/scan/scan_manager.h"

namespace pavonis {

class TEngineScanner : public IFrameScanner {
public:
    TEngineScanner() : FScanManager(TBarcodeFormat::CODABAR) {}

    std::optional<std::u16string> Scan(const TBitmap& frame) override {
        const std::unique_ptr<TReadResult> result = FScanManager.Scan(frame);
        if (!result) {
            return std::nullopt;
        }
        FScanManager.moveLastFinderToFront();
        return result->text();
    }

private:
    TScanManager FScanManager;
};

} // namespace pavonis
