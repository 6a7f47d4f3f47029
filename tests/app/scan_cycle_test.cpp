// The scan cycle under a virtual clock: start-up, attempts, time-out, hot key life.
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
    test::TFakeKeys keys{journal, clock};
    test::TFakeErrors errors{journal};
    test::TVirtualClock::TTimer& timer1 = clock.AddTimer(TScanCycle::TIMER1_INTERVAL_MS, true);
    test::TVirtualClock::TTimer& timer2 = clock.AddTimer(TScanCycle::TIMER2_INTERVAL_MS, false);
    TScanCycle cycle{{hotKey, timer2, log, sound, camera, scanner, keys, errors}};

    TCycleRig() {
        timer1.handler = [this] { cycle.Timer1Timer(); };
        timer2.handler = [this] { cycle.Timer2Timer(); };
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

} // namespace
} // namespace pavonis
