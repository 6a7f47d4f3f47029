// TFormPavonis: the scanner's main window.
//
// Caption "ZelPavonis", client area 484 x 361: a top panel (73 high) with the
// label "ビデオソース選択" and the camera list, a right panel (180 wide) with
// the read-only log pane, and the preview in a scroll box filling the rest.
// It wires the scan cycle to Qt timers, the camera capture, the engine and
// the X11 platform layer (hot key, typing, sounds), runs the cycle's start-up
// on construction and its shut-down on destruction.
//
// For automation it publishes two UTF-8 properties on its X window:
// _PAVONIS_LOG (the log pane's text) and _PAVONIS_SOUNDS (one line per sound
// request: "complete" or "dialog-error"). Requires the xcb platform.
#pragma once

#include "app/cycle/scan_cycle.h"

#include <QAbstractNativeEventFilter>
#include <QWidget>
#include <memory>
#include <string>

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
class TEngineScanner;
class TQtErrorBox;
class TQtLogPane;
class TQtTimer;
class TVirtualCamera;

class TFormPavonis : public QWidget, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The virtual camera (may be null) joins the camera list as its first line.
    explicit TFormPavonis(std::unique_ptr<TVirtualCamera> virtualCamera);
    ~TFormPavonis() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void BuildLayout();
    void Publish(const char* property, const std::string& utf8);

    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* FPreviewHolder = nullptr;
    QVideoWidget* VideoWindow1 = nullptr;

    std::unique_ptr<x11::TX11HotKey> FHotKey;
    std::unique_ptr<x11::TX11KeyInjector> FKeys;
    std::unique_ptr<x11::TX11SoundPlayer> FSound;
    std::unique_ptr<TCameraCapture> FCamera;
    std::unique_ptr<TEngineScanner> FScanManager;
    std::unique_ptr<TQtLogPane> FLog;
    std::unique_ptr<TQtErrorBox> FErrors;
    std::unique_ptr<TQtTimer> Timer1;
    std::unique_ptr<TQtTimer> Timer2;
    std::unique_ptr<TScanCycle> FCycle;
    std::string FSoundRequests;
};

} // namespace pavonis
