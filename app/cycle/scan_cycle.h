// TScanCycle: the life of the scanner window and its scan attempts.
//
// The hot key (WMHotKey; F10 unless the settings choose another) starts an
// attempt when none is under way; a second press neither restarts nor extends
// it. While it lasts, each tick of Timer1 (every 200 ms, always enabled) hands
// the latest frame to the scan worker, unless the worker is still busy with
// the previous one (that tick is skipped). The first non-blank text answered
// ends the attempt: success sound, the untrimmed text logged, then handed to
// the key injector with the chosen suffix. Timer2 (1000 ms, enabled only
// during an attempt) ends it with the error sound and the failure line. An
// attempt therefore sees at most five frames; an answer that arrives after its
// attempt ended is dropped. A grab that returns no frame yet is skipped; an
// error raised while grabbing or scanning goes to the error reporter and the
// attempt goes on.
//
// The time-out is kept by the clock, not only by Timer2: when the
// user-interface thread was held up and a hot-key press, a tick or an answer
// is handled after the second is over but before Timer2's late call, the
// attempt ends there first. So every press outside an attempt ends in exactly
// one result or failure line.
//
// The platform layer creates Timer1 (TIMER1_INTERVAL_MS, enabled) and Timer2
// (TIMER2_INTERVAL_MS, disabled), calls the handlers below on the
// user-interface thread, FormCreate once after construction and FormDestroy
// once before the window goes away.
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/cycle/settings.h"

#include <cstdint>
#include <string>

namespace pavonis {

struct TScanCycleServices {
    IHotKeyService& hotKey;
    ITimer& timer2;
    ILogPane& log;
    ISoundPlayer& sound;
    IFrameSource& camera;
    IScanWorker& scanner;
    IKeyInjector& keys;
    IErrorReporter& errors;
    IClock& clock;
};

class TScanCycle {
public:
    static constexpr int32_t TIMER1_INTERVAL_MS = 200;
    static constexpr int32_t TIMER2_INTERVAL_MS = 1000;
    static constexpr char16_t HOT_KEY_NAME[] = u"ZelHotKey";
    static constexpr char16_t FAILURE_LINE[] = u"バーコード読取失敗。";

    explicit TScanCycle(const TScanCycleServices& services, const TSettings& settings = {});

    // Registers the hot key, starts the camera, writes the instruction lines.
    void FormCreate();
    // Releases the hot key and stops the camera. Safe to call more than once.
    void FormDestroy();

    // Takes new settings: the hot key is registered again when it changed (a failure is logged);
    // typing and sounds apply from the next result on. The symbologies are the scan worker's business.
    void ApplySettings(const TSettings& settings);
    const TSettings& Settings() const { return FSettings; }

    void WMHotKey(uint32_t id);
    void Timer1Timer();
    void Timer2Timer();
    // The scan worker's answer to the frame handed over last.
    void ScanFinished(const TScanAnswer& answer);

    bool Scanning() const { return FScanning; }
    bool ScanInFlight() const { return FScanInFlight; }
    uint32_t HotKeyID() const { return FHotKeyID; }

    // Removes leading and trailing characters whose code is 32 or less.
    static std::u16string Trim(const std::u16string& text);

    // The log line for a hot key that could not be registered, saying why.
    enum class THotKeyFailure { Taken, NoSuchKey, NoIdentifier };
    static std::u16string HotKeyFailureLine(const THotKey& key, THotKeyFailure failure);

private:
    // Registers the hot key of the settings; the failure line when that did not work, else empty.
    std::u16string RegisterScanHotKey();
    void UnregisterScanHotKey(uint32_t id);
    // Ends the attempt with the failure line when its second is over.
    void EndOverdueAttempt();
    void Succeed(const std::u16string& text);
    void Beep(TBeepType type);
    void SendText(const std::u16string& text);

    TScanCycleServices FServices;
    TSettings FSettings;
    uint32_t FHotKeyID = 0;
    bool FScanning = false;
    int64_t FAttemptStarted = 0;
    uint64_t FAttempt = 0; // counts attempts, so that a late answer is told from a current one
    bool FScanInFlight = false;
    uint64_t FInFlightAttempt = 0; // the attempt the frame in flight belongs to
    TCameraFrame FFrame;           // grabbed into, then traded with the scan worker for a spent frame
};

} // namespace pavonis
