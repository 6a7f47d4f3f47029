// TFormPavonis: layout and wiring of the main window (see main_window.h).
#include "app/ui/main_window.h"

#include "app/cycle/key_typist.h"
#include "app/cycle/scan_worker.h"
#include "app/platform/x11/hot_key.h"
#include "app/platform/x11/key_injector.h"
#include "app/platform/x11/sound_player.h"
#include "app/platform/x11/window_properties.h"
#include "app/ui/camera_capture.h"
#include "app/ui/engine_scanner.h"
#include "app/ui/qt_services.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/settings_store.h"
#include "app/ui/virtual_camera.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <stdexcept>

namespace pavonis {

namespace {

// Builds the main window and joins the scan cycle to Qt, X11 and the worker threads. The
// constructor lays out the widgets, creates the services, hands them to FCycle and then runs its
// start-up. From there the timers and the native event filter drive the cycle, while scan answers
// and typing errors come back as queued calls on the window's thread. New settings pass from the
// dialog through ApplySettings to the scan worker, the cycle and the injector. The destructor
// removes the filter, shuts the cycle down and then ends the threads.
xcb_connection_t* xcbConnection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // nativeInterface returns null when Qt runs on another platform plugin, such as Wayland; the
    // exception then leaves the window's constructor before the hot key is created.
    if (x11 == nullptr || x11->connection() == nullptr) {
        throw std::runtime_error("the window needs an X11 display (Qt platform xcb)");
    }
    return x11->connection();
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The design font where it exists, else the Japanese Gothic faces installed with the application.
QFont windowFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    // Pixels rather than points keep the text in step with the fixed pixel geometry set in
    // BuildLayout.
    font.setPixelSize(13);
    return font;
}

// Scanners for the worker thread, made there, for the chosen symbologies.
TScanWorker::TScannerFactory scannerFactory(const std::vector<TBarcodeFormat>& formats) {
    // The list is captured by copy because the factory runs later on another thread, when the
    // caller's settings may be gone.
    return [formats] { return std::make_unique<TEngineScanner>(formats); };
}

QFrame* panel(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

} // namespace

TFormPavonis::TFormPavonis(const TSettings& settings,
                           std::vector<std::unique_ptr<TVirtualCamera>> virtualCameras,
                           const QStringList& notes) {
    setWindowTitle(QStringLiteral("ZelPavonis"));
    setFont(windowFont());
    // Must come first: it creates the list box, video widget, memo and preview holder that the
    // services below are bound to.
    BuildLayout();

    xcb_connection_t* connection = xcbConnection();
    const xcb_window_t root = rootWindow(connection);
    winId(); // the native window must exist before its properties are published

    FHotKey = std::make_unique<x11::TX11HotKey>(connection, root);
    FInjector = std::make_unique<x11::TX11KeyInjector>(0);
    FSound = std::make_unique<x11::TX11SoundPlayer>([this](const std::string& eventId, bool) {
        // Requests accumulate and the whole text is published each time, so two sounds can give
        // "complete" and "dialog-error" on separate lines.
        FSoundRequests += eventId + "\n";
        Publish("_PAVONIS_SOUNDS", FSoundRequests);
    });
    FCamera = std::make_unique<TCameraCapture>(*ListBox1, *VideoWindow1, std::move(virtualCameras));
    connect(FCamera.get(), &TCameraCapture::PreviewResized, this,
            [this](QSize size) { FPreviewHolder->setFixedSize(size); });
    FLog = std::make_unique<TQtLogPane>(*Memo1,
                                        [this](const std::string& log) { Publish("_PAVONIS_LOG", log); });
    connect(FCamera.get(), &TCameraCapture::Notice, this,
            [this](const QString& line) { FLog->AppendLine(line.toStdU16String()); });
    FErrors = std::make_unique<TQtErrorBox>(*this);
    // The worker and typing threads hand their news to the user-interface thread through its event queue.
    FTypist = std::make_unique<TKeyTypist>(*FInjector, [this](const std::string& message) {
        // The message is copied into the call because the reference may not outlive the callback.
        // With the window as context, Qt drops a call still queued when the window is destroyed.
        QMetaObject::invokeMethod(
            this, [this, message] { FErrors->ShowError(message); }, Qt::QueuedConnection);
    });
    FScanWorker = std::make_unique<TScanWorker>(scannerFactory(settings.formats), [this](TScanAnswer answer) {
        // FCycle is created further down, but a queued call runs only from the event loop, by
        // which time it is set.
        QMetaObject::invokeMethod(
            this, [this, answer] { FCycle->ScanFinished(answer); }, Qt::QueuedConnection);
    });
    // Already running here, yet its first timeout also waits for the event loop and so finds
    // FCycle set. It is not among the cycle's services, unlike Timer2, which starts disabled and
    // is left for the cycle to switch.
    Timer1 = std::make_unique<TQtTimer>(TScanCycle::TIMER1_INTERVAL_MS, true, [this] {
        FCycle->Timer1Timer();
        PublishFrameCount();
    });
    Timer2 =
        std::make_unique<TQtTimer>(TScanCycle::TIMER2_INTERVAL_MS, false, [this] { FCycle->Timer2Timer(); });
    // Comes after the services because each pointer is dereferenced here.
    FCycle = std::make_unique<TScanCycle>(TScanCycleServices{*FHotKey, *Timer2, *FLog, *FSound, *FCamera,
                                                             *FScanWorker, *FTypist, *FErrors, FClock},
                                          settings);

    // The filter calls FCycle, so it is installed only once the cycle exists, and before the
    // start-up runs.
    qApp->installNativeEventFilter(this);
    FCycle->FormCreate();
    // The injector was constructed with 0 and gets the hot key's code once the cycle's start-up
    // has run.
    FInjector->SetHotKeyCode(FHotKey->HotKeyCode());
    for (const QString& note : notes) {
        FLog->AppendLine(note.toStdU16String());
    }
    Publish("_PAVONIS_SOUNDS", FSoundRequests);
    // FPublishedFrames starts at UINT64_MAX, so even a count of 0 differs and is published.
    PublishFrameCount();
}

TFormPavonis::~TFormPavonis() {
    // Taken out first, so that no hot key event reaches the cycle while it is being shut down.
    qApp->removeNativeEventFilter(this);
    FCycle->FormDestroy();
    // Stop the threads while everything they report to still exists.
    FScanWorker.reset();
    // Left to member destruction, both threads would outlive FCycle, which is declared after them
    // and so destroyed earlier.
    FTypist.reset();
}

void TFormPavonis::OpenSettings() {
    TSettingsDialog dialog(FCycle->Settings(), this);
    // Cancelling leaves both the stored settings and the running cycle as they were.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const TSettings settings = dialog.Chosen();
    QSettings store(QStringLiteral("Pavonis"), QStringLiteral("pavonis"));
    SaveSettings(settings, store);
    ApplySettings(settings);
}

void TFormPavonis::ApplySettings(const TSettings& settings) {
    // The comparison has to precede FCycle->ApplySettings, after which the old formats could no
    // longer be told from the new. A change that leaves the formats alone keeps the present
    // scanner.
    if (settings.formats != FCycle->Settings().formats) {
        FScanWorker->Rebuild(scannerFactory(settings.formats));
    }
    FCycle->ApplySettings(settings);
    // Read after the cycle has applied the settings, so the injector follows a changed hot key.
    FInjector->SetHotKeyCode(FHotKey->HotKeyCode());
}

void TFormPavonis::BuildLayout() {
    // Of the 484 pixels the log panel takes 180, which leaves 304 for the scroll box around the
    // 300 pixel wide preview.
    resize(484, 361);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QFrame* panel1 = panel(this);
    panel1->setFixedHeight(73);
    auto* top = new QHBoxLayout(panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    QFrame* panel2 = panel(panel1);
    panel2->setFixedWidth(128);
    auto* label1 = new QLabel(QStringLiteral("ビデオソース選択"), panel2);
    label1->setGeometry(10, 29, 104, 17);
    label1->setWordWrap(true);
    auto* settingsButton = new QPushButton(QStringLiteral("設定..."), panel2);
    settingsButton->setGeometry(10, 48, 104, 20);
    // The button can be reached with Tab, but clicking it does not move the keyboard focus to it.
    settingsButton->setFocusPolicy(Qt::TabFocus);
    connect(settingsButton, &QPushButton::clicked, this, &TFormPavonis::OpenSettings);
    ListBox1 = new QListWidget(panel1);
    top->addWidget(panel2);
    top->addWidget(ListBox1);
    outer->addWidget(panel1);

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(0);
    auto* scrollBox1 = new QScrollArea(this);
    // The scroll area must not stretch the holder, whose size follows PreviewResized; a preview
    // larger than the view gets scroll bars instead.
    scrollBox1->setWidgetResizable(false);
    // Has no parent until setWidget below passes it to the scroll area, which then owns it.
    FPreviewHolder = new QWidget();
    VideoWindow1 = new QVideoWidget(FPreviewHolder);
    VideoWindow1->move(0, 0);
    VideoWindow1->setStyleSheet(QStringLiteral("background: black;"));
    FPreviewHolder->setFixedSize(PREVIEW_WIDTH, FALLBACK_PREVIEW_HEIGHT);
    VideoWindow1->setFixedSize(PREVIEW_WIDTH, FALLBACK_PREVIEW_HEIGHT);
    scrollBox1->setWidget(FPreviewHolder);
    scrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bottom->addWidget(scrollBox1, 1);

    QFrame* panel3 = panel(this);
    panel3->setFixedWidth(180);
    auto* right = new QVBoxLayout(panel3);
    right->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(panel3);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    right->addWidget(Memo1);
    bottom->addWidget(panel3);
    outer->addLayout(bottom, 1);
}

void TFormPavonis::Publish(const char* property, const std::string& utf8) {
    x11::PublishWindowText(xcbConnection(), static_cast<xcb_window_t>(winId()), property, utf8);
}

void TFormPavonis::PublishFrameCount() {
    const uint64_t frames = FCamera->FrameCount();
    if (frames != FPublishedFrames) {
        FPublishedFrames = frames;
        Publish("_PAVONIS_FRAMES", std::to_string(frames));
    }
}

bool TFormPavonis::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    // The filter sees the native events of the whole application; the cast below is valid only for
    // this event type.
    if (eventType != "xcb_generic_event_t" || !FHotKey) {
        return false;
    }
    const std::optional<uint32_t> id = FHotKey->HotKeyPressed(static_cast<xcb_generic_event_t*>(message));
    if (!id) {
        return false;
    }
    FCycle->WMHotKey(*id);
    // Returning true ends the handling of the event here, while false passes it on to Qt.
    return true;
}

} // namespace pavonis
