// TCameraCapture: the camera list, the live preview and the latest frame.
//
// Start lists the cameras in enumeration order (the virtual cameras, when
// given, first), selects and previews line 0. The preview is 300 pixels wide
// and height * 300 / width high for the device's first offered format (225
// when that reports a width of 0). Choosing another line, with the mouse or
// the keyboard, rebuilds the capture for that device; a change to no line
// changes nothing. GrabFrame copies the latest frame that reached the
// preview's sink: its luminance plane when the camera delivers a YUV format,
// else a 24-bit BGR bitmap (see frame_conversion.h); empty before the first
// frame and while no camera is previewed.
//
// The list follows cameras being plugged in and removed. When the previewed
// camera disappears or reports an error, the preview moves to the first
// camera left (or none) and Notice carries one log line that says so.
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/cycle/preview_size.h"
#include "app/ui/virtual_camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QObject>
#include <QVideoFrame>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QVideoWidget;

namespace pavonis {

class TCameraCapture : public QObject, public IFrameSource {
    Q_OBJECT
public:
    // The list and the preview belong to the window; the virtual cameras are taken over.
    TCameraCapture(QListWidget& listBox, QVideoWidget& preview,
                   std::vector<std::unique_ptr<TVirtualCamera>> virtualCameras);
    ~TCameraCapture() override;

    void Start() override;
    void Stop() override;
    bool HasDevices() const override { return FVideoDevice >= 0; }
    void GrabFrame(TCameraFrame& into) override;

    int32_t VideoDevice() const { return FVideoDevice; }
    // Frames that reached the preview so far (from any thread).
    uint64_t FrameCount() const { return FFrameCount; }

    // Reads the device list again (called when the system's list changes).
    void DevicesChanged();

signals:
    // The preview widget was resized for a device.
    void PreviewResized(QSize size);
    // A line for the log pane.
    void Notice(const QString& line);

private:
    struct TDevice {
        std::string id;
        QString name;
        std::optional<QCameraDevice> camera; // empty for a virtual camera
        TVirtualCamera* virtualCamera = nullptr;
    };

    std::vector<TDevice> ListDevices() const;
    void ShowList();
    void ListBox1Click(int row);
    void CameraFailed(const std::string& id, const QString& reason);
    void StartPreview();
    void StopPreview();
    void KeepFrame(const QVideoFrame& frame);

    QListWidget& FListBox;
    QVideoWidget& FPreview;
    std::vector<std::unique_ptr<TVirtualCamera>> FVirtualCameras;
    std::vector<TDevice> FDevices;
    int32_t FVideoDevice = -1;
    bool FStarted = false;
    QMediaDevices FMediaDevices;
    QMediaCaptureSession FSession;
    std::unique_ptr<QCamera> FCamera;
    // Frames may arrive on a capture thread: the latest one is kept under a lock.
    QMutex FFrameLock;
    QVideoFrame FLatestFrame;
    std::atomic<uint64_t> FFrameCount = 0;
};

} // namespace pavonis
