// TCameraCapture: the camera list, the live preview and the latest frame.
//
// Start lists the cameras once, in enumeration order (the virtual camera, when
// given, first), selects and previews line 0. The preview is 300 pixels wide
// and height * 300 / width high for the device's first offered format (225
// when that reports a width of 0). Clicking another line rebuilds the capture
// for that device; a click with no line selected changes nothing. GrabFrame
// hands out a copy of the latest frame that reached the preview's sink as a
// 24-bit BGR bitmap, empty before the first frame.
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/cycle/preview_size.h"
#include "app/ui/virtual_camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMutex>
#include <QObject>
#include <QVideoFrame>
#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QVideoWidget;

namespace pavonis {

class TCameraCapture : public QObject, public IFrameSource {
    Q_OBJECT
public:
    // The list and the preview belong to the window; the virtual camera (may be null) is taken over.
    TCameraCapture(QListWidget& listBox, QVideoWidget& preview,
                   std::unique_ptr<TVirtualCamera> virtualCamera);
    ~TCameraCapture() override;

    void Start() override;
    void Stop() override;
    bool HasDevices() const override { return !FDevices.empty(); }
    TBitmap GrabFrame() override;

    int32_t VideoDevice() const { return FVideoDevice; }

signals:
    // The preview widget was resized for a device.
    void PreviewResized(QSize size);

private:
    struct TDevice {
        QString name;
        std::optional<QCameraDevice> camera; // empty for the virtual camera
    };

    void ListBox1Click();
    void StartPreview();
    void StopPreview();
    void KeepFrame(const QVideoFrame& frame);

    QListWidget& FListBox;
    QVideoWidget& FPreview;
    std::unique_ptr<TVirtualCamera> FVirtualCamera;
    std::vector<TDevice> FDevices;
    int32_t FVideoDevice = -1;
    QMediaCaptureSession FSession;
    std::unique_ptr<QCamera> FCamera;
    // Frames may arrive on a capture thread: the latest one is kept under a lock.
    QMutex FFrameLock;
    QVideoFrame FLatestFrame;
};

} // namespace pavonis
