// TCameraCapture: Qt Multimedia capture session, virtual cameras, hot-plug and frame grabs (see
// camera_capture.h).
#include "app/ui/camera_capture.h"

#include "app/cycle/device_list.h"
#include "app/ui/frame_conversion.h"

#include <QListWidget>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QVideoSink>
#include <QVideoWidget>

namespace pavonis {

namespace {

// Keeps the order, so an index into the devices is also an index into the identifiers.
std::vector<std::string> idsOf(const auto& devices) {
    std::vector<std::string> ids;
    for (const auto& device : devices) {
        ids.push_back(device.id);
    }
    return ids;
}

} // namespace

TCameraCapture::TCameraCapture(QListWidget& listBox, QVideoWidget& preview,
                               std::vector<std::unique_ptr<TVirtualCamera>> virtualCameras)
    : FListBox(listBox), FPreview(preview), FVirtualCameras(std::move(virtualCameras)) {
    FSession.setVideoOutput(&FPreview);
    // With a direct connection KeepFrame runs in whichever thread delivers the frame, which is why
    // FLatestFrame is guarded by FFrameLock.
    connect(FPreview.videoSink(), &QVideoSink::videoFrameChanged, this, &TCameraCapture::KeepFrame,
            Qt::DirectConnection);
    // The current row follows clicks and the arrow keys alike.
    connect(&FListBox, &QListWidget::currentRowChanged, this, &TCameraCapture::ListBox1Click);
    connect(&FMediaDevices, &QMediaDevices::videoInputsChanged, this, &TCameraCapture::DevicesChanged);
}

TCameraCapture::~TCameraCapture() {
    Stop();
}

// Virtual cameras come first, so Start prefers one when there is any. The "virtual:" prefix marks
// their identifiers, and the raw pointer is borrowed from FVirtualCameras.
std::vector<TCameraCapture::TDevice> TCameraCapture::ListDevices() const {
    std::vector<TDevice> devices;
    for (const auto& virtualCamera : FVirtualCameras) {
        devices.push_back({"virtual:" + virtualCamera->Folder().toStdString(), virtualCamera->Name(),
                           std::nullopt, virtualCamera.get()});
    }
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        devices.push_back({camera.id().toStdString(), camera.description(), camera, nullptr});
    }
    return devices;
}

void TCameraCapture::ShowList() {
    // Refilling the list changes its current row; with signals blocked this is not taken for a
    // choice by the user.
    const QSignalBlocker blocker(FListBox);
    FListBox.clear();
    for (const TDevice& device : FDevices) {
        FListBox.addItem(device.name);
    }
    FListBox.setCurrentRow(FVideoDevice);
}

void TCameraCapture::Start() {
    FStarted = true;
    // -1 stands for no device; any other value must be a valid index into FDevices.
    FVideoDevice = -1;
    FDevices = ListDevices();
    if (!FDevices.empty()) {
        FVideoDevice = 0;
    }
    ShowList();
    if (FVideoDevice >= 0) {
        StartPreview();
    }
}

void TCameraCapture::Stop() {
    // From here on DevicesChanged ignores hot-plug signals until the next Start.
    FStarted = false;
    StopPreview();
}

// Compares the old and new lists by identifier, since an index may mean another device after a
// change. UpdateDeviceList decides what is previewed next and whether the preview must be
// restarted.
void TCameraCapture::DevicesChanged() {
    if (!FStarted) {
        return;
    }
    std::vector<TDevice> devices = ListDevices();
    const TDeviceListUpdate update = UpdateDeviceList(idsOf(FDevices), FVideoDevice, idsOf(devices));
    // The name has to be copied before FDevices is replaced below, because the lost device is only
    // in the old list.
    const QString lostName =
        update.previewedLost ? FDevices[static_cast<size_t>(FVideoDevice)].name : QString();
    if (update.previewedLost) {
        StopPreview();
    }
    // List and index change together, before ShowList and StartPreview use the one to look into
    // the other.
    FDevices = std::move(devices);
    FVideoDevice = update.previewed;
    ShowList();
    if (update.restart) {
        StartPreview();
    }
    if (update.previewedLost) {
        const std::optional<std::u16string> next =
            FVideoDevice >= 0
                ? std::optional(FDevices[static_cast<size_t>(FVideoDevice)].name.toStdU16String())
                : std::nullopt;
        // Emitted last, when the list and the preview are already in their new state.
        emit Notice(QString::fromStdU16String(CameraLostLine(lostName.toStdU16String(), next)));
    }
}

void TCameraCapture::ListBox1Click(int row) {
    // Qt reports row -1 when no row is current. A row already previewed is left alone, so its
    // picture is not interrupted.
    if (row < 0 || static_cast<size_t>(row) >= FDevices.size() || row == FVideoDevice) {
        return;
    }
    StopPreview();
    FVideoDevice = row;
    StartPreview();
}

void TCameraCapture::CameraFailed(const std::string& id, const QString& reason) {
    // The error arrives through the event loop, so the user may have switched cameras since; the
    // identifier tells.
    if (FVideoDevice < 0 || FDevices[static_cast<size_t>(FVideoDevice)].id != id) {
        return; // a camera no longer previewed
    }
    // Copied now, because FVideoDevice moves on to the next device before the message is built.
    const QString name = FDevices[static_cast<size_t>(FVideoDevice)].name;
    StopPreview();
    FVideoDevice = DeviceAfterFailure(static_cast<int32_t>(FDevices.size()), FVideoDevice);
    {
        const QSignalBlocker blocker(FListBox);
        FListBox.setCurrentRow(FVideoDevice);
    }
    std::optional<std::u16string> next;
    if (FVideoDevice >= 0) {
        next = FDevices[static_cast<size_t>(FVideoDevice)].name.toStdU16String();
        StartPreview();
    }
    emit Notice(
        QString::fromStdU16String(CameraErrorLine(name.toStdU16String(), reason.toStdU16String(), next)));
}

// Needs a valid FVideoDevice. The preview has a fixed width, and its height follows from the frame
// size: the first listed format of a real camera, or the virtual camera's own size. Without any
// format, frameSize stays at Qt's default of -1 by -1.
void TCameraCapture::StartPreview() {
    const TDevice& device = FDevices[static_cast<size_t>(FVideoDevice)];
    QSize frameSize;
    if (device.camera) {
        const QList<QCameraFormat> formats = device.camera->videoFormats();
        if (!formats.isEmpty()) {
            frameSize = formats.first().resolution();
        }
    } else {
        frameSize = device.virtualCamera->FrameSize();
    }
    const QSize previewSize(PREVIEW_WIDTH, PreviewHeight(frameSize.width(), frameSize.height()));
    FPreview.setFixedSize(previewSize);
    emit PreviewResized(previewSize);

    if (device.camera) {
        FCamera = std::make_unique<QCamera>(*device.camera);
        // Handled from the event loop: the camera must not be deleted inside its own signal.
        connect(
            FCamera.get(), &QCamera::errorOccurred, this,
            [this, id = device.id](QCamera::Error error, const QString& text) {
                // The identifier was captured by value, since FDevices may have been replaced by
                // the time this runs. An error without a text is reported by its number.
                if (error != QCamera::NoError) {
                    CameraFailed(id, text.isEmpty() ? QStringLiteral("error %1").arg(error) : text);
                }
            },
            Qt::QueuedConnection);
        FSession.setCamera(FCamera.get());
        FCamera->start();
    } else {
        device.virtualCamera->Start(FPreview.videoSink());
    }
}

// Stops every virtual camera, so it need not know which one was running.
void TCameraCapture::StopPreview() {
    for (const auto& virtualCamera : FVirtualCameras) {
        virtualCamera->Stop();
    }
    if (FCamera) {
        FCamera->stop();
        // The session must let go of the camera before it is deleted.
        FSession.setCamera(nullptr);
        FCamera.reset();
    }
    // A frame of the previous device must not be scanned as one of the next.
    QMutexLocker lock(&FFrameLock);
    FLatestFrame = QVideoFrame();
}

// An invalid frame replaces the latest one but is not counted.
void TCameraCapture::KeepFrame(const QVideoFrame& frame) {
    QMutexLocker lock(&FFrameLock);
    FLatestFrame = frame;
    if (frame.isValid()) {
        ++FFrameCount;
    }
}

void TCameraCapture::GrabFrame(TCameraFrame& into) {
    QVideoFrame frame;
    {
        // The lock covers only the copy, which shares the frame's data; the slower conversion runs
        // outside it and does not hold up KeepFrame.
        QMutexLocker lock(&FFrameLock);
        frame = FLatestFrame;
    }
    FrameFromVideoFrame(frame, into);
}

} // namespace pavonis
