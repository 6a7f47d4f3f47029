// The scan cycle under a virtual clock: start-up, attempts, time-out, hot key life, settings, scans
// answered later by the worker thread.
#include "app/cycle/scan_cycle.h"
#include "cycle_fakes.h"

#include <gtest/gtest.h>

namespace pavonis {
namespace {

using test::TEvent;

// One window's worth of fakes, wired the way the platform layer wires the real ones.
struct TCycleRig {
    test::TVirtualClock clock;
    test::TJournal journal{clock};
    test::TFakeHotKey hotKey;
    test::TFakeLog log{journal};
    test::TFakeSound sound{journal};
    test::TFakeCamera camera;
    test::TFakeScanner scanner{journal};
    test::TFakeScanWorker worker{scanner, clock};
    test::TFakeKeys keys{journal};
    test::TFakeErrors errors{journal};
    test::TVirtualClock::TTimer& timer1 = clock.AddTimer(TScanCycle::TIMER1_INTERVAL_MS, true);
    test::TVirtualClock::TTimer& timer2 = clock.AddTimer(TScanCycle::TIMER2_INTERVAL_MS, false);
    TScanCycle cycle;

    explicit TCycleRig(const TSettings& settings = {})
        : cycle({hotKey, timer2, log, sound, camera, worker, keys, errors, clock}, settings) {
        timer1.handler = [this] { cycle.Timer1Timer(); };
        timer2.handler = [this] { cycle.Timer2Timer(); };
        worker.cycle = &cycle;
    }

    // Hot-key presses with the window's identifier at the given times, then the clock runs on to `until`.
    void PressAt(const std::vector<int64_t>& times, int64_t until = 4000) {
        for (const int64_t at : times) {
            clock.AdvanceTo(at);
            cycle.WMHotKey(hotKey.atom);
        }
        clock.AdvanceTo(until);
    }

    // Events after the start-up lines.
    std::vector<TEvent> EventsAfterStart() const {
        std::vector<TEvent> events;
        for (const TEvent& event : journal.events) {
            if (event.at > 0 || event.kind != "log") {
                events.push_back(event);
            }
        }
        return events;
    }
};

const std::vector<std::u16string> INSTRUCTIONS = {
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

TEST(ScanCycle, StartRegistersTheHotKeyStartsTheCameraAndWritesTheInstructions) {
    TCycleRig rig;
    rig.log.lines = {u"stale"};
    rig.cycle.FormCreate();
    EXPECT_EQ(rig.hotKey.atomName, u"ZelHotKey");
    EXPECT_EQ(rig.cycle.HotKeyID(), rig.hotKey.atom);
    EXPECT_EQ(rig.hotKey.registered, std::vector<uint32_t>{rig.hotKey.atom});
    EXPECT_EQ(rig.hotKey.registeredKeys, (std::vector<THotKey>{THotKey{10, false, false, false}}));
    EXPECT_TRUE(rig.camera.started);
    EXPECT_EQ(rig.log.lines, INSTRUCTIONS);
    EXPECT_FALSE(rig.cycle.Scanning());
    EXPECT_FALSE(rig.timer2.Enabled());
}

TEST(ScanCycle, TakenHotKeyIsReportedAfterTheInstructions) {
    TCycleRig rig;
    rig.hotKey.registrationSucceeds = false;
    rig.cycle.FormCreate();
    std::vector<std::u16string> expected = INSTRUCTIONS;
    expected.push_back(u"「F10」キーを登録できませんでした。他のアプリが使用中です。");
    EXPECT_EQ(rig.log.lines, expected);
}

TEST(ScanCycle, CloseReleasesTheHotKeyOnceAndStopsTheCamera) {
    TCycleRig rig;
    rig.cycle.FormCreate();
    rig.cycle.FormDestroy();
    rig.cycle.FormDestroy();
    EXPECT_EQ(rig.hotKey.unregistered, std::vector<uint32_t>{rig.hotKey.atom});
    EXPECT_EQ(rig.hotKey.deleted, std::vector<uint32_t>{rig.hotKey.atom});
    EXPECT_EQ(rig.hotKey.liveAtoms, 0);
    EXPECT_TRUE(rig.camera.stopped);
    // A hot-key message still queued after closing starts nothing.
    rig.cycle.WMHotKey(rig.hotKey.atom);
    rig.clock.AdvanceTo(3000);
    EXPECT_EQ(rig.EventsAfterStart(), std::vector<TEvent>{});
}

struct TAttemptCase {
    const char* name;
    std::vector<std::optional<std::u16string>> answers; // per scanned frame
    std::vector<int64_t> hotKeyAt;                      // F10 presses with the window's identifier
    bool hasCamera = true;
    int32_t emptyGrabs = 0;
    std::vector<TEvent> expected;
};

const std::u16string FAILURE = u"バーコード読取失敗。";

// F10 at 100 ms: Timer1 ticks at 200, 400, ..., Timer2 falls due at 1100.
const TAttemptCase ATTEMPT_CASES[] = {
    {"success ends the attempt: sound, untrimmed text logged, then typed with Enter",
     {std::nullopt, std::nullopt, u"ABC "},
     {100},
     true,
     0,
     {{200, "scan", u""},
      {400, "scan", u""},
      {600, "scan", u""},
      {600, "beep 0", u""},
      {600, "log", u"ABC "},
      {600, "type", u"ABC ⏎"}}},
    {"a blank text is dropped and the attempt goes on",
     {u" \t ", u"  7 "},
     {100},
     true,
     0,
     {{200, "scan", u""},
      {400, "scan", u""},
      {400, "beep 0", u""},
      {400, "log", u"  7 "},
      {400, "type", u"  7 ⏎"}}},
    {"time-out after one second: error sound and failure line, at most five frames",
     {},
     {100},
     true,
     0,
     {{200, "scan", u""},
      {400, "scan", u""},
      {600, "scan", u""},
      {800, "scan", u""},
      {1000, "scan", u""},
      {1100, "beep 16", u""},
      {1100, "log", FAILURE}}},
    {"a second F10 during the attempt neither restarts nor extends it",
     {},
     {100, 700, 1050},
     true,
     0,
     {{200, "scan", u""},
      {400, "scan", u""},
      {600, "scan", u""},
      {800, "scan", u""},
      {1000, "scan", u""},
      {1100, "beep 16", u""},
      {1100, "log", FAILURE}}},
    {"no camera: nothing is scanned, one failure a second later",
     {},
     {100},
     false,
     0,
     {{1100, "beep 16", u""}, {1100, "log", FAILURE}}},
    {"grabs before the first frame are skipped without an error",
     {},
     {100},
     true,
     3,
     {{800, "scan", u""}, {1000, "scan", u""}, {1100, "beep 16", u""}, {1100, "log", FAILURE}}},
    {"an error in a tick is shown and the attempt goes on",
     {u"!", u"OK"},
     {100},
     true,
     0,
     {{200, "scan", u""},
      {200, "error", u"scan failed"},
      {400, "scan", u""},
      {400, "beep 0", u""},
      {400, "log", u"OK"},
      {400, "type", u"OK⏎"}}},
    {"after a success the next F10 starts a fresh attempt",
     {u"A"},
     {100, 1500},
     true,
     0,
     {{200, "scan", u""},
      {200, "beep 0", u""},
      {200, "log", u"A"},
      {200, "type", u"A⏎"},
      {1600, "scan", u""},
      {1800, "scan", u""},
      {2000, "scan", u""},
      {2200, "scan", u""},
      {2400, "scan", u""},
      {2500, "beep 16", u""},
      {2500, "log", FAILURE}}},
};

TEST(ScanCycle, Attempts) {
    for (const TAttemptCase& c : ATTEMPT_CASES) {
        SCOPED_TRACE(c.name);
        TCycleRig rig;
        rig.camera.hasDevices = c.hasCamera;
        rig.camera.emptyGrabs = c.emptyGrabs;
        rig.scanner.script = c.answers;
        rig.cycle.FormCreate();
        for (const int64_t at : c.hotKeyAt) {
            rig.clock.AdvanceTo(at);
            rig.cycle.WMHotKey(rig.hotKey.atom);
        }
        rig.clock.AdvanceTo(4000);
        EXPECT_EQ(rig.EventsAfterStart(), c.expected);
        EXPECT_FALSE(rig.cycle.Scanning());
        EXPECT_FALSE(rig.timer2.Enabled());
    }
}

TEST(ScanCycle, IdleTicksAndForeignHotKeysDoNothing) {
    TCycleRig rig;
    rig.cycle.FormCreate();
    rig.cycle.WMHotKey(rig.hotKey.atom + 1);
    rig.cycle.WMHotKey(0);
    rig.clock.AdvanceTo(3000);
    EXPECT_EQ(rig.camera.grabs, 0);
    EXPECT_EQ(rig.EventsAfterStart(), std::vector<TEvent>{});
}

TEST(ScanCycle, TrimRemovesOnlyCodesUpToSpaceAtBothEnds) {
    EXPECT_EQ(TScanCycle::Trim(u"\x01 a b\x1f\x20"), u"a b");
    EXPECT_EQ(TScanCycle::Trim(u" \t\r\n"), u"");
    EXPECT_EQ(TScanCycle::Trim(u"\x00A0x\x00A0"), u"\x00A0x\x00A0"); // no-break space is above 32
}

TEST(ScanCycle, HotKeyFailureLineSaysWhatFailed) {
    const struct {
        const char* hotKey;
        uint32_t atom;
        THotKeyRegistration failure;
        std::u16string line;
    } cases[] = {
        {"F10", 0xC123, THotKeyRegistration::Taken,
         u"「F10」キーを登録できませんでした。他のアプリが使用中です。"},
        {"F10", 0xC123, THotKeyRegistration::NoSuchKey,
         u"「F10」キーを登録できませんでした。キーボードにこのキーがありません。"},
        {"F10", 0, THotKeyRegistration::Taken,
         u"「F10」キーを登録できませんでした。ホットキーの識別子を作れませんでした。"},
        {"shift+ctrl+F9", 0xC123, THotKeyRegistration::Taken,
         u"「Ctrl+Shift+F9」キーを登録できませんでした。他のアプリが使用中です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotKey);
        TSettings settings;
        settings.hotKey = *ParseHotKey(c.hotKey);
        TCycleRig rig(settings);
        rig.hotKey.atom = c.atom;
        rig.hotKey.registrationSucceeds = false;
        rig.hotKey.failure = c.failure;
        rig.cycle.FormCreate();
        ASSERT_EQ(rig.log.lines.size(), INSTRUCTIONS.size() + 1);
        EXPECT_EQ(rig.log.lines.back(), c.line);
        EXPECT_EQ(rig.hotKey.registered.size(), c.atom == 0 ? 0u : 1u); // no identifier: nothing to register
    }
}

TEST(ScanCycle, SettingsChooseHotKeySuffixLineBreaksAndSounds) {
    TSettings settings;
    settings.hotKey = THotKey{9, true, false, false};
    settings.typing = {TSuffix::Tab, true};
    settings.sounds = false;
    TCycleRig rig(settings);
    rig.scanner.script = {u"L1\r\nL2\tT"};
    rig.cycle.FormCreate();
    EXPECT_EQ(rig.hotKey.registeredKeys, std::vector<THotKey>{settings.hotKey});
    EXPECT_EQ(rig.log.lines[9], u"④カメラをバーコードに向けて「Ctrl+F9」キーを押します。");
    rig.PressAt({100, 1500});
    const std::vector<TEvent> expected = {
        {200, "scan", u""},  {200, "log", u"L1\r\nL2\tT"}, {200, "type", u"L1⏎L2⇥T⇥"},
        {1600, "scan", u""}, {1800, "scan", u""},          {2000, "scan", u""},
        {2200, "scan", u""}, {2400, "scan", u""},          {2500, "log", FAILURE}, // no sounds
    };
    EXPECT_EQ(rig.EventsAfterStart(), expected);
}

TEST(ScanCycle, NewSettingsRegisterTheNewHotKeyAndApplyToTheNextResult) {
    TCycleRig rig;
    rig.scanner.script = {u"A\nB", u"A\nB"};
    rig.cycle.FormCreate();
    rig.PressAt({100}, 1000);
    TSettings settings;
    settings.hotKey = THotKey{9, false, false, false};
    settings.typing = {TSuffix::None, false};
    rig.hotKey.registrationSucceeds = false;
    rig.cycle.ApplySettings(settings);
    EXPECT_EQ(rig.hotKey.unregistered, std::vector<uint32_t>{rig.hotKey.atom});
    EXPECT_EQ(rig.hotKey.registeredKeys, (std::vector<THotKey>{THotKey{}, settings.hotKey}));
    EXPECT_EQ(rig.log.lines.back(), u"「F9」キーを登録できませんでした。他のアプリが使用中です。");
    rig.cycle.ApplySettings(settings); // unchanged hot key: not registered again
    EXPECT_EQ(rig.hotKey.registered.size(), 2u);
    rig.PressAt({1500}, 3000);
    const std::vector<TEvent> typed = {{200, "type", u"A⏎B⏎"}, {1600, "type", u"AB"}};
    std::vector<TEvent> actual;
    for (const TEvent& event : rig.journal.events) {
        if (event.kind == "type") {
            actual.push_back(event);
        }
    }
    EXPECT_EQ(actual, typed);
}

// A scan that outlasts the tick period: the ticks while it runs are skipped, at most one frame is in flight,
// and an answer that arrives after its attempt ended is dropped.
TEST(ScanCycle, SlowScansSkipTicksAndLateAnswersAreDropped) {
    const struct {
        const char* name;
        int64_t scanMs;
        std::vector<std::optional<std::u16string>> answers;
        std::vector<int64_t> pressAt;
        std::vector<TEvent> expected;
    } cases[] = {
        {"a 300 ms scan: frames at 200, 600, 1000 (the tick at 1000 is free again)",
         300,
         {},
         {100},
         {{200, "scan", u""},
          {600, "scan", u""},
          {1000, "scan", u""},
          {1100, "beep 16", u""},
          {1100, "log", FAILURE}}},
        {"an answer found after the time-out does not count",
         300,
         {std::nullopt, std::nullopt, u"LATE"},
         {100},
         {{200, "scan", u""},
          {600, "scan", u""},
          {1000, "scan", u""},
          {1100, "beep 16", u""},
          {1100, "log", FAILURE}}},
        {"an answer of the last attempt does not end the next one",
         500,
         {std::nullopt, u"OLD", u"NEW"},
         {100, 1200},
         {{200, "scan", u""},
          {800, "scan", u""},
          {1100, "beep 16", u""},
          {1100, "log", FAILURE},
          // the frame of 800 is answered at 1300, inside the second attempt: dropped; the tick of 1400 scans
          {1400, "scan", u""},
          {1900, "beep 0", u""},
          {1900, "log", u"NEW"},
          {1900, "type", u"NEW⏎"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCycleRig rig;
        rig.worker.durationMs = c.scanMs;
        rig.scanner.script = c.answers;
        rig.cycle.FormCreate();
        rig.PressAt(c.pressAt);
        EXPECT_EQ(rig.EventsAfterStart(), c.expected);
        EXPECT_FALSE(rig.cycle.Scanning());
        EXPECT_FALSE(rig.cycle.ScanInFlight());
    }
}

// Five presses 1.5 s apart on frames that are good or damaged (nothing found), the text taking two seconds
// to type. Typed on the user-interface thread (as the first version did), a press that comes during the
// typing is handled only after it, so its attempt starts late and the next press falls inside it: that
// press leaves no line. Typed on its own thread, every press ends in exactly one text or failure line, also
// when the user-interface thread was held up past the second and the press is handled before the late
// time-out.
TEST(ScanCycle, EveryPressOutsideAnAttemptEndsInOneLine) {
    const std::u16string text(40, u'T');
    const struct {
        const char* name;
        bool typingOnUiThread;
        int64_t busyMs; // the user-interface thread held up once, 900 ms after the second press
        int32_t lines;
    } cases[] = {
        {"typing on the user-interface thread: one press is lost", true, 0, 4},
        {"typing on its own thread", false, 0, 5},
        {"typing on its own thread, held up past the time-out", false, 700, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCycleRig rig;
        rig.keys.blockingClock = c.typingOnUiThread ? &rig.clock : nullptr;
        // Per scanned frame: the good frame, five damaged ones, the good one again, then damaged ones.
        rig.scanner.script = {text,         std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, text};
        rig.cycle.FormCreate();
        for (int32_t press = 0; press < 5; ++press) {
            const int64_t at = 100 + press * 1500;
            rig.clock.AdvanceTo(at);
            rig.cycle.WMHotKey(rig.hotKey.atom);
            if (press == 1 && c.busyMs > 0) {
                rig.clock.AdvanceTo(at + 900);
                rig.clock.Spend(c.busyMs); // nothing runs; the next press is handled first
            }
        }
        rig.clock.AdvanceTo(12000);
        int32_t lines = 0;
        for (const TEvent& event : rig.EventsAfterStart()) {
            lines += event.kind == "log" ? 1 : 0;
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// The fault as it was: an attempt whose time-out is overdue still counted as under way, so a press handled
// before the late Timer2 call was ignored and left no line.
TEST(ScanCycle, PressHandledBeforeAnOverdueTimeOutStartsANewAttempt) {
    TCycleRig rig;
    rig.scanner.script = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, u"NEXT"};
    rig.cycle.FormCreate();
    rig.PressAt({100}, 1050);
    rig.clock.Spend(550); // held up until 1600: Timer2 (due at 1100) has not run yet
    rig.cycle.WMHotKey(rig.hotKey.atom);
    EXPECT_TRUE(rig.cycle.Scanning());
    rig.clock.AdvanceTo(4000);
    const std::vector<TEvent> expected = {
        {200, "scan", u""},    {400, "scan", u""},     {600, "scan", u""},       {800, "scan", u""},
        {1000, "scan", u""},   {1600, "beep 16", u""}, {1600, "log", FAILURE},   {1600, "scan", u""},
        {1600, "beep 0", u""}, {1600, "log", u"NEXT"}, {1600, "type", u"NEXT⏎"},
    };
    EXPECT_EQ(rig.EventsAfterStart(), expected);
    EXPECT_FALSE(rig.timer2.Enabled());
}

} // namespace
} // namespace pavonis
