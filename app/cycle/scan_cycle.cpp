// TScanCycle: hot key, attempt state and the two timers (see scan_cycle.h).
#include "app/cycle/scan_cycle.h"

#include <exception>

namespace pavonis {

namespace {

// The instruction lines the log pane starts with.
constexpr const char16_t* INSTRUCTION_LINES[] = {
    u"Code39,Code93,EAN(JAN8,JAN13)が読取可。",
    u"",
    u"",
    u"①USBカメラ(Webcam)を接続します。",
    u"",
    u"②本アプリを起動します。",
    u"",
    u"③バーコードを取得したいアプリのウィンドウをアクティブにします。",
    u"",
    u"④カメラをバーコードに向けて「F10」キーを押します。",
    u"",
};

} // namespace

TScanCycle::TScanCycle(const TScanCycleServices& services) : FServices(services) {}

std::u16string TScanCycle::Trim(const std::u16string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= 32) {
        ++first;
    }
    while (last > first && text[last - 1] <= 32) {
        --last;
    }
    return text.substr(first, last - first);
}

void TScanCycle::FormCreate() {
    FHotKeyID = 0;
    const bool hotKeyTaken = RegisterScanHotKey();
    FServices.camera.Start();
    FServices.log.Clear();
    for (const char16_t* line : INSTRUCTION_LINES) {
        FServices.log.AppendLine(line);
    }
    // Reported after the instructions: the pane is emptied before they are written.
    if (!hotKeyTaken) {
        FServices.log.AppendLine(HOT_KEY_TAKEN_LINE);
    }
}

void TScanCycle::FormDestroy() {
    UnregisterScanHotKey(FHotKeyID);
    FHotKeyID = 0;
    FServices.timer2.SetEnabled(false);
    FScanning = false;
    FServices.camera.Stop();
}

bool TScanCycle::RegisterScanHotKey() {
    UnregisterScanHotKey(FHotKeyID);
    FHotKeyID = FServices.hotKey.AddAtom(HOT_KEY_NAME);
    if (FHotKeyID == 0) {
        return false;
    }
    return FServices.hotKey.RegisterHotKey(FHotKeyID);
}

void TScanCycle::UnregisterScanHotKey(uint32_t id) {
    if (id != 0) {
        FServices.hotKey.DeleteAtom(id);
        FServices.hotKey.UnregisterHotKey(id);
    }
}

void TScanCycle::WMHotKey(uint32_t id) {
    if (id == 0 || id != FHotKeyID || FScanning) {
        return;
    }
    // Disable first so that enabling starts a full period now.
    FServices.timer2.SetEnabled(false);
    FScanning = true;
    FServices.timer2.SetEnabled(true);
}

void TScanCycle::Timer1Timer() {
    if (!FServices.camera.HasDevices() || !FScanning) {
        return;
    }
    // An error ends this tick only: the attempt state is untouched, so a later
    // frame or the time-out still ends the attempt.
    try {
        ScanLatestFrame();
    } catch (const std::exception& error) {
        FServices.errors.ShowError(error.what());
    } catch (...) {
        FServices.errors.ShowError("Unknown error while scanning a frame.");
    }
}

void TScanCycle::ScanLatestFrame() {
    const TBitmap frame = FServices.camera.GrabFrame();
    if (frame.Empty()) {
        return; // no frame has arrived yet: nothing to scan
    }
    const std::optional<std::u16string> text = FServices.scanner.Scan(frame);
    if (!text || Trim(*text).empty()) {
        return; // a blank text is dropped and the attempt goes on
    }
    FServices.timer2.SetEnabled(false);
    FScanning = false;
    FServices.sound.MessageBeep(TBeepType::MB_OK);
    FServices.log.AppendLine(*text);
    SendText(*text);
}

void TScanCycle::Timer2Timer() {
    FScanning = false;
    FServices.timer2.SetEnabled(false);
    FServices.sound.MessageBeep(TBeepType::MB_ICONERROR);
    FServices.log.AppendLine(FAILURE_LINE);
}

void TScanCycle::SendText(const std::u16string& text) {
    FServices.keys.SendKeys(PlanKeystrokes(text));
}

} // namespace pavonis
