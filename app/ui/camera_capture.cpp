// TCameraCapture: Qt Multimedia capture session, virtual camera and frame grabs (see camera_capture.h).
#include "app/ui/camera_capture.h"

#include "app/ui/frame_conversion.h"

#include <QListWidget>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QVideoSink>
#include <QVideoWidget>

namespace pavonis {

TCameraCapture::TCameraCapture(QListWidget& listBox, QVideoWidget& preview,
                               std::unique_ptr<TVirtualCamera> virtualCamera)
    : FListBox(listBox), FPreview(preview), FVirtualCamera(std::move(virtualCamera)) {
    FSession.setVideoOutput(&FPreview);
    connect(FPreview.videoSink(), &QVideoSink::videoFrameChanged, this, &TCameraCapture::KeepFrame,
            Qt::DirectConnection);
    connect(&FListBox, &QListWidget::itemClicked, this, &TCameraCapture::ListBox1Click);
}

TCameraCapture::~TCameraCapture() {
    Stop();
}

void TCameraCapture::Start() {
    FVideoDevice = -1;
    FDevices.clear();
    FListBox.clear();
    if (FVirtualCamera) {
        FDevices.push_back({FVirtualCamera->Name(), std::nullopt});
    }
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        FDevices.push_back({camera.description(), camera});
    }
    if (FDevices.empty()) {
        return;
    }
    FVideoDevice = 0;
    for (const TDevice& device : FDevices) {
        FListBox.addItem(device.name);
    }
    FListBox.setCurrentRow(0);
    StartPreview();
}

void TCameraCapture::Stop() {
    StopPreview();
}

void TCameraCapture::ListBox1Click() {
    const int row = FListBox.currentRow();
    if (row < 0 || FListBox.selectedItems().isEmpty() || static_cast<size_t>(row) >= FDevices.size()) {
        return;
    }
    StopPreview();
    FVideoDevice = row;
    StartPreview();
}

void TCameraCapture::StartPreview() {
    const TDevice& device = FDevices[static_cast<size_t>(FVideoDevice)];
    QSize frameSize;
    if (device.camera) {
        const QList<QCameraFormat> formats = device.camera->videoFormats();
        if (!formats.isEmpty()) {
            frameSize = formats.first().resolution();
        }
    } else {
        frameSize = FVirtualCamera->FrameSize();
    }
    const QSize previewSize(PREVIEW_WIDTH, PreviewHeight(frameSize.width(), frameSize.height()));
    FPreview.setFixedSize(previewSize);
    emit PreviewResized(previewSize);

    if (device.camera) {
        FCamera = std::make_unique<QCamera>(*device.camera);
        FSession.setCamera(FCamera.get());
        FCamera->start();
    } else {
        FVirtualCamera->Start(FPreview.videoSink());
    }
}

void TCameraCapture::StopPreview() {
    if (FVirtualCamera) {
        FVirtualCamera->Stop();
    }
    if (FCamera) {
        FCamera->stop();
        FSession.setCamera(nullptr);
        FCamera.reset();
    }
    // A frame of the previous device must not be scanned as one of the next.
    QMutexLocker lock(&FFrameLock);
    FLatestFrame = QVideoFrame();
}

void TCameraCapture::KeepFrame(const QVideoFrame& frame) {
    QMutexLocker lock(&FFrameLock);
    FLatestFrame = frame;
}

TBitmap TCameraCapture::GrabFrame() {
    QVideoFrame frame;
    {
        QMutexLocker lock(&FFrameLock);
        frame = FLatestFrame;
    }
    return BitmapFromFrame(frame);
}

} // namespace pavonis
