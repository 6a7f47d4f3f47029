// TEngineScanner: the window's one scan manager behind the cycle's frame-scanner interface.
//
// With every symbology chosen (the default) it is created as
// TScanManager(CODABAR), which selects every reader in the default order.
// With a subset it asks for those formats only, and drops a result of any
// other format (the engine falls back to other readers when none of the
// requested formats has one). After a read the reader that found it is moved
// to the front, so the next frame tries the same symbology first (the engine
// itself keeps a fixed order). Scan returns the decoded text, or nothing;
// engine errors pass through. A grey frame (the camera's luminance plane) is
// read in place; a colour frame is converted to grey by the engine. Used on
// the scan worker's thread only.
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/cycle/settings.h"
#include "engine/scan/scan_manager.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pavonis {

class TEngineScanner : public IFrameScanner {
public:
    explicit TEngineScanner(const std::vector<TBarcodeFormat>& formats = {ReadableFormats().begin(),
                                                                          ReadableFormats().end()})
        : FFormats(everyFormat(formats) ? std::vector<TBarcodeFormat>{} : formats),
          FScanManager(makeScanManager(FFormats)) {}

    // A grey frame is read in place; a colour frame goes through the engine's grey conversion.
    std::optional<std::u16string> Scan(const TCameraFrame& frame) override {
        const std::unique_ptr<TReadResult> result = frame.Kind() == TCameraFrame::TKind::Grey
                                                        ? FScanManager->Scan(frame.Grey())
                                                        : FScanManager->Scan(frame.Colour());
        if (!result) {
            return std::nullopt;
        }
        FScanManager->moveLastFinderToFront();
        if (!FFormats.empty() &&
            std::find(FFormats.begin(), FFormats.end(), result->BarcodeFormat()) == FFormats.end()) {
            return std::nullopt;
        }
        return result->text();
    }

private:
    static bool everyFormat(const std::vector<TBarcodeFormat>& formats) {
        TSettings settings;
        settings.formats = formats;
        return settings.AllFormats();
    }

    // No formats: every reader in the default order.
    static std::unique_ptr<TScanManager> makeScanManager(const std::vector<TBarcodeFormat>& formats) {
        if (formats.empty()) {
            return std::make_unique<TScanManager>(TBarcodeFormat::CODABAR);
        }
        auto hints = std::make_unique<TDecodeHints>();
        hints->put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList(formats.begin(), formats.end()));
        return std::make_unique<TScanManager>(TBarcodeFormat::NONE, std::move(hints));
    }

    std::vector<TBarcodeFormat> FFormats; // empty: every format
    std::unique_ptr<TScanManager> FScanManager;
};

} // namespace pavonis
