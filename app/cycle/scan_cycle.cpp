// TScanCycle: hot key, attempt state and the two timers (see scan_cycle.h).
#include "app/cycle/scan_cycle.h"

#include <exception>

namespace pavonis {

namespace {

std::u16string widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// "「KEY」" followed by the rest of a line. (Built by appending: GCC 12 at -O3 reports a false
// -Wrestrict overlap for a literal + temporary string.)
std::u16string keyLine(const std::u16string& before, const THotKey& key, const std::u16string& after) {
    std::u16string line = before;
    line += u"「";
    line += widen(HotKeyName(key));
    line += u"」";
    line += after;
    return line;
}

// The instruction lines the log pane starts with; the hot key's name goes into the last one.
std::vector<std::u16string> instructionLines(const THotKey& key) {
    return {
        u"Code39,Code93,EAN(JAN8,JAN13)が読取可。",
        u"",
        u"",
        u"①USBカメラ(Webcam)を接続します。",
        u"",
        u"②本アプリを起動します。",
        u"",
        u"③バーコードを取得したいアプリのウィンドウをアクティブにします。",
        u"",
        keyLine(u"④カメラをバーコードに向けて", key, u"キーを押します。"),
        u"",
    };
}

} // namespace

TScanCycle::TScanCycle(const TScanCycleServices& services, const TSettings& settings)
    : FServices(services), FSettings(settings) {}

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

std::u16string TScanCycle::HotKeyFailureLine(const THotKey& key, THotKeyFailure failure) {
    std::u16string line = keyLine(u"", key, u"キーを登録できませんでした。");
    switch (failure) {
    case THotKeyFailure::Taken:
        return line + u"他のアプリが使用中です。";
    case THotKeyFailure::NoSuchKey:
        return line + u"キーボードにこのキーがありません。";
    case THotKeyFailure::NoIdentifier:
        return line + u"ホットキーの識別子を作れませんでした。";
    }
    return line;
}

void TScanCycle::FormCreate() {
    FHotKeyID = 0;
    const std::u16string hotKeyFailure = RegisterScanHotKey();
    FServices.camera.Start();
    FServices.log.Clear();
    for (const std::u16string& line : instructionLines(FSettings.hotKey)) {
        FServices.log.AppendLine(line);
    }
    // Reported after the instructions: the pane is emptied before they are written.
    if (!hotKeyFailure.empty()) {
        FServices.log.AppendLine(hotKeyFailure);
    }
}

void TScanCycle::FormDestroy() {
    UnregisterScanHotKey(FHotKeyID);
    FHotKeyID = 0;
    FServices.timer2.SetEnabled(false);
    FScanning = false;
    ++FAttempt; // an answer still on its way belongs to no attempt
    FServices.camera.Stop();
}

void TScanCycle::ApplySettings(const TSettings& settings) {
    const bool newHotKey = settings.hotKey != FSettings.hotKey;
    FSettings = settings;
    if (newHotKey && FHotKeyID != 0) {
        const std::u16string failure = RegisterScanHotKey();
        if (!failure.empty()) {
            FServices.log.AppendLine(failure);
        }
    }
}

std::u16string TScanCycle::RegisterScanHotKey() {
    UnregisterScanHotKey(FHotKeyID);
    FHotKeyID = FServices.hotKey.AddAtom(HOT_KEY_NAME);
    if (FHotKeyID == 0) {
        return HotKeyFailureLine(FSettings.hotKey, THotKeyFailure::NoIdentifier);
    }
    switch (FServices.hotKey.RegisterHotKey(FHotKeyID, FSettings.hotKey)) {
    case THotKeyRegistration::Registered:
        return {};
    case THotKeyRegistration::Taken:
        return HotKeyFailureLine(FSettings.hotKey, THotKeyFailure::Taken);
    case THotKeyRegistration::NoSuchKey:
        return HotKeyFailureLine(FSettings.hotKey, THotKeyFailure::NoSuchKey);
    }
    return {};
}

void TScanCycle::UnregisterScanHotKey(uint32_t id) {
    if (id != 0) {
        FServices.hotKey.DeleteAtom(id);
        FServices.hotKey.UnregisterHotKey(id);
    }
}

void TScanCycle::EndOverdueAttempt() {
    if (FScanning && FServices.clock.NowMs() - FAttemptStarted > TIMER2_INTERVAL_MS) {
        Timer2Timer();
    }
}

void TScanCycle::WMHotKey(uint32_t id) {
    EndOverdueAttempt();
    if (id == 0 || id != FHotKeyID || FScanning) {
        return;
    }
    // Disable first so that enabling starts a full period now.
    FServices.timer2.SetEnabled(false);
    FScanning = true;
    FAttemptStarted = FServices.clock.NowMs();
    ++FAttempt;
    FServices.timer2.SetEnabled(true);
}

void TScanCycle::Timer1Timer() {
    EndOverdueAttempt();
    if (!FServices.camera.HasDevices() || !FScanning || FScanInFlight) {
        return;
    }
    // An error ends this tick only: the attempt state is untouched, so a later
    // frame or the time-out still ends the attempt.
    try {
        FServices.camera.GrabFrame(FFrame);
        if (FFrame.Empty()) {
            return; // no frame has arrived yet: nothing to scan
        }
        FScanInFlight = true;
        FInFlightAttempt = FAttempt;
        FServices.scanner.Submit(FFrame);
    } catch (const std::exception& error) {
        FServices.errors.ShowError(error.what());
    } catch (...) {
        FServices.errors.ShowError("Unknown error while grabbing a frame.");
    }
}

void TScanCycle::ScanFinished(const TScanAnswer& answer) {
    FScanInFlight = false;
    if (answer.error) {
        FServices.errors.ShowError(*answer.error);
    }
    EndOverdueAttempt();
    if (!FScanning || FInFlightAttempt != FAttempt) {
        return; // the frame's attempt is over
    }
    if (!answer.text || Trim(*answer.text).empty()) {
        return; // a blank text is dropped and the attempt goes on
    }
    Succeed(*answer.text);
}

void TScanCycle::Succeed(const std::u16string& text) {
    FServices.timer2.SetEnabled(false);
    FScanning = false;
    Beep(TBeepType::MB_OK);
    FServices.log.AppendLine(text);
    SendText(text);
}

void TScanCycle::Timer2Timer() {
    FScanning = false;
    FServices.timer2.SetEnabled(false);
    Beep(TBeepType::MB_ICONERROR);
    FServices.log.AppendLine(FAILURE_LINE);
}

void TScanCycle::Beep(TBeepType type) {
    if (FSettings.sounds) {
        FServices.sound.MessageBeep(type);
    }
}

void TScanCycle::SendText(const std::u16string& text) {
    FServices.keys.SendKeys(PlanKeystrokes(text, FSettings.typing));
}

} // namespace pavonis
