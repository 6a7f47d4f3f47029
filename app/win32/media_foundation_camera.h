// Media Foundation cameras: the device list and one device's frames.
//
// EnumerateCameras lists the video capture devices (MFEnumDeviceSources with
// the video capture source type), in the system's order. A
// TMediaFoundationCamera reads its device on its own thread through a source
// reader that converts every frame to 32-bit RGB (video processing on); each
// frame becomes a 24-bit blue-green-red TBitmap, top row first.
//
// The calling thread must have COM initialised and MFStartup called (the
// window does both). Not verified on real hardware: under Wine the device list
// is empty.
#pragma once

#include "app/win32/capture_source.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct IMFActivate;

namespace pavonis::win32 {

class TMediaFoundationCamera : public ICaptureSource {
public:
    // Takes one reference to the device's activation object.
    TMediaFoundationCamera(IMFActivate* device, std::wstring name);
    ~TMediaFoundationCamera() override;
    TMediaFoundationCamera(const TMediaFoundationCamera&) = delete;
    TMediaFoundationCamera& operator=(const TMediaFoundationCamera&) = delete;

    std::wstring Name() const override { return FName; }
    void Start(TFrameStore& store, HWND frameReady) override;
    void Stop() override;

private:
    void ReadFrames(TFrameStore& store, HWND frameReady);

    IMFActivate* FDevice;
    std::wstring FName;
    std::atomic<bool> FStopping{false};
    std::thread FThread;
};

// The video capture devices of the system; empty when there are none or the enumeration fails.
std::vector<std::unique_ptr<ICaptureSource>> EnumerateCameras();

} // namespace pavonis::win32
