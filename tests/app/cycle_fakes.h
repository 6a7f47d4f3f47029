// Fakes for the scan cycle's services, all driven by one virtual clock.
//
// TVirtualClock runs timers the way a single-threaded message loop does: the
// earliest due timer fires first (ties in creation order); a handler that
// takes time moves the clock, and a timer that fell due meanwhile fires once
// afterwards, its missed periods skipped. Events posted from other threads
// (At) are handled in time order too, after the timers due at the same
// moment. Every fake writes what it was asked to do into one journal, stamped
// with the clock.
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/cycle/scan_cycle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pavonis::test {

class TVirtualClock : public IClock {
public:
    class TTimer : public ITimer {
    public:
        TTimer(TVirtualClock& clock, int64_t interval, bool enabled) : FClock(clock), FInterval(interval) {
            SetEnabled(enabled);
        }
        void SetEnabled(bool enabled) override {
            if (enabled && !FEnabled) {
                FDue = FClock.Now() + FInterval;
            }
            FEnabled = enabled;
        }
        bool Enabled() const override { return FEnabled; }

        std::function<void()> handler;

    private:
        friend class TVirtualClock;
        TVirtualClock& FClock;
        int64_t FInterval;
        int64_t FDue = 0;
        bool FEnabled = false;
    };

    int64_t Now() const { return FNow; }
    int64_t NowMs() const override { return FNow; }

    // Runs the action at the given time (an event posted to the message loop).
    void At(int64_t time, std::function<void()> action) {
        FPosted.push_back({time, FNextPosted++, std::move(action)});
    }

    TTimer& AddTimer(int64_t interval, bool enabled) {
        FTimers.push_back(std::make_unique<TTimer>(*this, interval, enabled));
        return *FTimers.back();
    }

    // Time spent inside a handler: no timer fires during it.
    void Spend(int64_t milliseconds) { FNow += milliseconds; }

    // Fires every timer and posted event that falls due up to and including the given time.
    void AdvanceTo(int64_t target) {
        for (;;) {
            TTimer* next = nullptr;
            for (const auto& timer : FTimers) {
                if (timer->FEnabled && (next == nullptr || timer->FDue < next->FDue)) {
                    next = timer.get();
                }
            }
            auto posted = FPosted.end();
            for (auto it = FPosted.begin(); it != FPosted.end(); ++it) {
                if (posted == FPosted.end() || it->due < posted->due ||
                    (it->due == posted->due && it->order < posted->order)) {
                    posted = it;
                }
            }
            if (posted != FPosted.end() && posted->due <= target &&
                (next == nullptr || posted->due < next->FDue)) {
                if (posted->due > FNow) {
                    FNow = posted->due;
                }
                const std::function<void()> action = std::move(posted->action);
                FPosted.erase(posted);
                action();
                continue;
            }
            if (next == nullptr || next->FDue > target) {
                break;
            }
            if (next->FDue > FNow) {
                FNow = next->FDue;
            }
            while (next->FDue <= FNow) {
                next->FDue += next->FInterval;
            }
            next->handler();
        }
        if (target > FNow) {
            FNow = target;
        }
    }

private:
    struct TPosted {
        int64_t due;
        int64_t order;
        std::function<void()> action;
    };
    int64_t FNow = 0;
    std::vector<std::unique_ptr<TTimer>> FTimers;
    std::vector<TPosted> FPosted;
    int64_t FNextPosted = 0;
};

struct TEvent {
    int64_t at = 0;
    std::string kind; // "scan", "beep 0", "beep 16", "log", "type", "error"
    std::u16string text;

    bool operator==(const TEvent&) const = default;
};

class TJournal {
public:
    explicit TJournal(const TVirtualClock& clock) : FClock(clock) {}
    void Add(std::string kind, std::u16string text = {}) {
        events.push_back({FClock.Now(), std::move(kind), std::move(text)});
    }
    std::vector<TEvent> events;

private:
    const TVirtualClock& FClock;
};

class TFakeHotKey : public IHotKeyService {
public:
    uint32_t AddAtom(const std::u16string& name) override {
        atomName = name;
        ++liveAtoms;
        return atom;
    }
    void DeleteAtom(uint32_t id) override {
        deleted.push_back(id);
        --liveAtoms;
    }
    THotKeyRegistration RegisterHotKey(uint32_t id, const THotKey& key) override {
        registered.push_back(id);
        registeredKeys.push_back(key);
        return registrationSucceeds ? THotKeyRegistration::Registered : failure;
    }
    void UnregisterHotKey(uint32_t id) override { unregistered.push_back(id); }

    uint32_t atom = 0xC123;
    bool registrationSucceeds = true;
    THotKeyRegistration failure = THotKeyRegistration::Taken; // what a failed registration reports
    std::u16string atomName;
    int32_t liveAtoms = 0;
    std::vector<uint32_t> registered, unregistered, deleted;
    std::vector<THotKey> registeredKeys;
};

class TFakeLog : public ILogPane {
public:
    explicit TFakeLog(TJournal& journal) : FJournal(journal) {}
    void Clear() override { lines.clear(); }
    void AppendLine(const std::u16string& line) override {
        lines.push_back(line);
        FJournal.Add("log", line);
    }
    std::vector<std::u16string> lines;

private:
    TJournal& FJournal;
};

class TFakeSound : public ISoundPlayer {
public:
    explicit TFakeSound(TJournal& journal) : FJournal(journal) {}
    void MessageBeep(TBeepType type) override {
        FJournal.Add("beep " + std::to_string(static_cast<uint32_t>(type)));
    }

private:
    TJournal& FJournal;
};

// Frames are numbered by their width (1, 2, 3, ...); the first `emptyGrabs` grabs find no frame yet.
class TFakeCamera : public IFrameSource {
public:
    void Start() override { started = true; }
    void Stop() override { stopped = true; }
    bool HasDevices() const override { return hasDevices; }
    void GrabFrame(TCameraFrame& frame) override {
        if (grabs++ < emptyGrabs) {
            frame.Clear();
            return;
        }
        frame.SetColour(TBitmap(++frameNumber, 1));
    }
    bool hasDevices = true;
    int32_t emptyGrabs = 0;
    int32_t grabs = 0;
    int32_t frameNumber = 0;
    bool started = false, stopped = false;
};

// Answers the n-th scanned frame (counting from 0) from a script; a "!" entry throws with the rest as
// message.
class TFakeScanner : public IFrameScanner {
public:
    explicit TFakeScanner(TJournal& journal) : FJournal(journal) {}
    std::optional<std::u16string> Scan(const TCameraFrame& frame) override {
        if (frame.Empty()) {
            throw std::invalid_argument("size must be at least 1.");
        }
        FJournal.Add("scan");
        const size_t index = static_cast<size_t>(calls++);
        if (index >= script.size()) {
            return std::nullopt;
        }
        const std::optional<std::u16string>& answer = script[index];
        if (answer && !answer->empty() && answer->front() == u'!') {
            throw std::runtime_error("scan failed");
        }
        return answer;
    }
    std::vector<std::optional<std::u16string>> script;
    int32_t calls = 0;

private:
    TJournal& FJournal;
};

// Hands frames to the fake scanner at once (the "scan" entry is stamped with the tick) and posts the answer
// to the cycle `durationMs` later, as the worker thread does.
class TFakeScanWorker : public IScanWorker {
public:
    TFakeScanWorker(TFakeScanner& scanner, TVirtualClock& clock) : FScanner(scanner), FClock(clock) {}
    void Submit(TCameraFrame& frame) override {
        ++submitted;
        TScanAnswer answer;
        try {
            answer.text = FScanner.Scan(frame);
        } catch (const std::exception& error) {
            answer.error = error.what();
        }
        FClock.At(FClock.Now() + durationMs, [this, answer] { cycle->ScanFinished(answer); });
    }
    TScanCycle* cycle = nullptr;
    int64_t durationMs = 0;
    int32_t submitted = 0;

private:
    TFakeScanner& FScanner;
    TVirtualClock& FClock;
};

// Records the typed keys: characters as themselves, Enter as ⏎, Tab as ⇥. Typing runs on its own thread,
// so no time passes on the user-interface thread; with `blockingClock` set it models typing on the
// user-interface thread instead, spending the plan's sleeps there.
class TFakeKeys : public IKeyInjector {
public:
    explicit TFakeKeys(TJournal& journal) : FJournal(journal) {}
    void SendKeys(const std::vector<TKeyStep>& plan) override {
        std::u16string typed;
        int64_t spent = 0;
        for (const TKeyStep& step : plan) {
            if (step.kind == TKeyStepKind::CharacterDown) {
                typed.push_back(static_cast<char16_t>(step.character));
            } else if (step.kind == TKeyStepKind::EnterDown) {
                typed += u"⏎";
            } else if (step.kind == TKeyStepKind::TabDown) {
                typed += u"⇥";
            } else if (step.kind == TKeyStepKind::Sleep) {
                spent += step.milliseconds;
            }
        }
        FJournal.Add("type", typed);
        if (blockingClock != nullptr) {
            blockingClock->Spend(spent);
        }
    }
    TVirtualClock* blockingClock = nullptr;

private:
    TJournal& FJournal;
};

class TFakeErrors : public IErrorReporter {
public:
    explicit TFakeErrors(TJournal& journal) : FJournal(journal) {}
    void ShowError(const std::string& message) override {
        FJournal.Add("error", std::u16string(message.begin(), message.end()));
    }

private:
    TJournal& FJournal;
};

} // namespace pavonis::test
