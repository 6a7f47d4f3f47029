// TScanCycle: the life of the scanner window and its scan attempts.
//
// F10 (WMHotKey) starts an attempt when none is under way; a second F10 neither
// restarts nor extends it. While it lasts, each tick of Timer1 (every 200 ms,
// always enabled) grabs the latest frame and scans it; the first non-blank text
// ends the attempt: success sound, the untrimmed text logged, then typed with
// Enter. Timer2 (1000 ms, enabled only during an attempt) ends it with the
// error sound and the failure line. An attempt therefore sees at most five
// frames. A grab that returns no frame yet is skipped; an error raised while
// scanning goes to the error reporter and the attempt goes on.
//
// The platform layer creates Timer1 (TIMER1_INTERVAL_MS, enabled) and Timer2
// (TIMER2_INTERVAL_MS, disabled), calls the handlers below on the
// user-interface thread, FormCreate once after construction and FormDestroy
// once before the window goes away.
#pragma once

#include "app/cycle/cycle_services.h"

#include <cstdint>
#include <string>

namespace pavonis {

struct TScanCycleServices {
    IHotKeyService& hotKey;
    ITimer& timer2;
    ILogPane& log;
    ISoundPlayer& sound;
    IFrameSource& camera;
    IFrameScanner& scanner;
    IKeyInjector& keys;
    IErrorReporter& errors;
};

class TScanCycle {
public:
    static constexpr int32_t TIMER1_INTERVAL_MS = 200;
    static constexpr int32_t TIMER2_INTERVAL_MS = 1000;
    static constexpr char16_t HOT_KEY_NAME[] = u"ZelHotKey";
    static constexpr char16_t FAILURE_LINE[] = u"バーコード読取失敗。";
    static constexpr char16_t HOT_KEY_TAKEN_LINE[] =
        u"「F10」キーを登録できませんでした。他のアプリが使用中です。";

    explicit TScanCycle(const TScanCycleServices& services);

    // Registers the hot key, starts the camera, writes the instruction lines.
    void FormCreate();
    // Releases the hot key and stops the camera. Safe to call more than once.
    void FormDestroy();

    void WMHotKey(uint32_t id);
    void Timer1Timer();
    void Timer2Timer();

    bool Scanning() const { return FScanning; }
    uint32_t HotKeyID() const { return FHotKeyID; }

    // Removes leading and trailing characters whose code is 32 or less.
    static std::u16string Trim(const std::u16string& text);

private:
    // Returns whether F10 was taken.
    bool RegisterScanHotKey();
    void UnregisterScanHotKey(uint32_t id);
    void ScanLatestFrame();
    void SendText(const std::u16string& text);

    TScanCycleServices FServices;
    uint32_t FHotKeyID = 0;
    bool FScanning = false;
};

} // namespace pavonis
