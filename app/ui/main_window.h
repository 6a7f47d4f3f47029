// TFormPavonis: the scanner's main window.
//
// Caption "ZelPavonis", client area 484 x 361: a top panel (73 high) with the
// label "ビデオソース選択", the settings button and the camera list, a right
// panel (180 wide) with the read-only log pane, and the preview in a scroll
// box filling the rest. It wires the scan cycle to Qt timers, the camera
// capture, the scan worker thread, the typing thread and the X11 platform
// layer (hot key, typing, sounds), runs the cycle's start-up on construction
// and its shut-down on destruction. Nothing on the user-interface thread
// waits for a scan or for typing.
//
// For automation it publishes UTF-8 properties on its X window:
// _PAVONIS_LOG (the log pane's text), _PAVONIS_SOUNDS (one line per sound
// request: "complete" or "dialog-error") and _PAVONIS_FRAMES (the number of
// camera frames that reached the preview, in decimal, updated every 200 ms).
// Requires the xcb platform.
#pragma once

#include "app/cycle/scan_cycle.h"
#include "app/cycle/settings.h"
#include "app/cycle/steady_clock.h"

#include <QAbstractNativeEventFilter>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QVideoWidget;

namespace pavonis {

namespace x11 {
class TX11HotKey;
class TX11KeyInjector;
class TX11SoundPlayer;
} // namespace x11

class TCameraCapture;
class TKeyTypist;
class TQtErrorBox;
class TQtLogPane;
class TQtTimer;
class TScanWorker;
class TVirtualCamera;

class TFormPavonis : public QWidget, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The virtual cameras join the camera list as its first lines; `notes` are logged after the start-up
    // lines (problems found before the window existed).
    TFormPavonis(const TSettings& settings, std::vector<std::unique_ptr<TVirtualCamera>> virtualCameras,
                 const QStringList& notes = {});
    ~TFormPavonis() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void BuildLayout();
    void Publish(const char* property, const std::string& utf8);
    void PublishFrameCount();
    void OpenSettings();
    void ApplySettings(const TSettings& settings);

    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* FPreviewHolder = nullptr;
    QVideoWidget* VideoWindow1 = nullptr;

    TSteadyClock FClock;
    std::unique_ptr<x11::TX11HotKey> FHotKey;
    std::unique_ptr<x11::TX11KeyInjector> FInjector;
    std::unique_ptr<x11::TX11SoundPlayer> FSound;
    std::unique_ptr<TCameraCapture> FCamera;
    std::unique_ptr<TQtLogPane> FLog;
    std::unique_ptr<TQtErrorBox> FErrors;
    std::unique_ptr<TKeyTypist> FTypist;
    std::unique_ptr<TScanWorker> FScanWorker;
    std::unique_ptr<TQtTimer> Timer1;
    std::unique_ptr<TQtTimer> Timer2;
    std::unique_ptr<TScanCycle> FCycle;
    std::string FSoundRequests;
    uint64_t FPublishedFrames = UINT64_MAX;
};

} // namespace pavonis
