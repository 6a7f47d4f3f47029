// Media Foundation device enumeration and frame reading (see media_foundation_camera.h).
#include "app/win32/media_foundation_camera.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

namespace pavonis::win32 {

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T> class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;

    T* Get() const { return FPointer; }
    // Drops any interface already held before handing out the address, so a call that writes a new
    // pointer there cannot leak the old one.
    T** Put() {
        Reset();
        return &FPointer;
    }
    T* operator->() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }
    // Clearing the pointer after Release means a second Reset, or the destructor after it, does
    // nothing.
    void Reset() {
        if (FPointer != nullptr) {
            FPointer->Release();
            FPointer = nullptr;
        }
    }

private:
    T* FPointer = nullptr;
};

// Copies a 32-bit RGB frame (B, G, R, X per pixel; scanline0 is the top row, pitch may be negative) to 24 bits.
TBitmap toBitmap(const BYTE* scanline0, LONG pitch, int32_t width, int32_t height) {
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // The signed offset lets a negative pitch walk upwards through memory: with a pitch of
        // -2560, row 2 starts 5120 bytes before scanline0.
        const BYTE* source = scanline0 + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* target = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            // Source pixels take four bytes and target pixels three, so the fourth byte is
            // dropped: pixel 2 goes from bytes 8 to 10 to bytes 6 to 8.
            target[3 * x] = source[4 * x];
            target[3 * x + 1] = source[4 * x + 1];
            target[3 * x + 2] = source[4 * x + 2];
        }
    }
    return frame;
}

// One sample's frame, or an empty bitmap when the buffer cannot be read.
TBitmap frameOf(IMFSample* sample, int32_t width, int32_t height) {
    TComPtr<IMFMediaBuffer> buffer;
    if (FAILED(sample->ConvertToContiguousBuffer(buffer.Put()))) {
        return {};
    }
    // The 2D interface is tried first because it reports the real top row and pitch. When the
    // buffer lacks it or Lock2D fails, the plain Lock below is used.
    TComPtr<IMF2DBuffer> twoD;
    if (SUCCEEDED(buffer->QueryInterface(IID_PPV_ARGS(twoD.Put())))) {
        BYTE* scanline0 = nullptr;
        LONG pitch = 0;
        if (SUCCEEDED(twoD->Lock2D(&scanline0, &pitch))) {
            // The pixels are copied before Unlock2D, since scanline0 is valid only while the
            // buffer is locked.
            TBitmap frame = toBitmap(scanline0, pitch, width, height);
            twoD->Unlock2D();
            return frame;
        }
    }
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(buffer->Lock(&data, nullptr, &length))) {
        return {};
    }
    TBitmap frame;
    const auto pitch = static_cast<LONG>(width) * 4;
    // A buffer too short for the whole picture leaves the frame empty instead of being read past
    // its end. For 640 x 480 the pitch is 2560 and 1,228,800 bytes are needed; the product is
    // taken in 64 bits so that it cannot overflow.
    if (static_cast<int64_t>(length) >= static_cast<int64_t>(pitch) * height) {
        // A plain buffer of RGB32 lies bottom row first.
        frame = toBitmap(data + static_cast<ptrdiff_t>(height - 1) * pitch, -pitch, width, height);
    }
    buffer->Unlock();
    return frame;
}

} // namespace

TMediaFoundationCamera::TMediaFoundationCamera(IMFActivate* device, std::wstring name)
    : FDevice(device), FName(std::move(name)) {
    // This reference is paired with the Release in the destructor, so EnumerateCameras can drop
    // its own reference straight after construction.
    FDevice->AddRef();
}

TMediaFoundationCamera::~TMediaFoundationCamera() {
    // The reading thread uses FDevice until its last steps, so it has to be joined before the
    // device is released.
    Stop();
    FDevice->Release();
}

void TMediaFoundationCamera::Start(TFrameStore& store, HWND frameReady) {
    // Joins an earlier thread first: assigning to a std::thread that is still joinable ends the
    // program, and clearing FStopping too early would let the old loop run on.
    Stop();
    FStopping = false;
    // The thread keeps a reference to the store, so the store must live until Stop has returned.
    FThread = std::thread([this, &store, frameReady] { ReadFrames(store, frameReady); });
}

void TMediaFoundationCamera::Stop() {
    FStopping = true;
    if (FThread.joinable()) {
        FThread.join(); // a blocking read returns within one frame period
    }
}

void TMediaFoundationCamera::ReadFrames(TFrameStore& store, HWND frameReady) {
    // COM is initialised per thread, so the caller's initialisation does not serve here. A failed
    // call must not be balanced by CoUninitialize, hence the plain return.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        return;
    }
    {
        // The inner block makes these pointers release their interfaces before CoUninitialize runs
        // at the end of the thread.
        TComPtr<IMFMediaSource> source;
        TComPtr<IMFAttributes> attributes;
        TComPtr<IMFSourceReader> reader;
        TComPtr<IMFMediaType> wanted;
        TComPtr<IMFMediaType> actual;
        UINT32 width = 0;
        UINT32 height = 0;
        // Each step needs the results of the ones before it, and the chain stops at the first
        // failure. The frame size is read from the type in force after RGB32 was requested,
        // because the request itself names no size.
        const bool ready =
            SUCCEEDED(FDevice->ActivateObject(IID_PPV_ARGS(source.Put()))) &&
            SUCCEEDED(MFCreateAttributes(attributes.Put(), 1)) &&
            SUCCEEDED(attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, TRUE)) &&
            SUCCEEDED(MFCreateSourceReaderFromMediaSource(source.Get(), attributes.Get(), reader.Put())) &&
            SUCCEEDED(MFCreateMediaType(wanted.Put())) &&
            SUCCEEDED(wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video)) &&
            SUCCEEDED(wanted->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32)) &&
            SUCCEEDED(reader->SetCurrentMediaType(static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM), nullptr,
                                                  wanted.Get())) &&
            SUCCEEDED(reader->GetCurrentMediaType(static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM),
                                                  actual.Put())) &&
            SUCCEEDED(MFGetAttributeSize(actual.Get(), MF_MT_FRAME_SIZE, &width, &height)) && width > 0 &&
            height > 0;
        // When the set-up failed the loop is skipped, but the shut-down steps after it still run.
        while (ready && !FStopping) {
            DWORD flags = 0;
            LONGLONG timestamp = 0;
            TComPtr<IMFSample> sample;
            if (FAILED(reader->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM), 0, nullptr,
                                          &flags, &timestamp, sample.Put())) ||
                (flags & static_cast<DWORD>(MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_ENDOFSTREAM)) != 0) {
                break;
            }
            if (!sample) {
                continue; // a stream tick without a frame
            }
            TBitmap frame = frameOf(sample.Get(), static_cast<int32_t>(width), static_cast<int32_t>(height));
            // A sample whose buffer could not be read is neither stored nor announced.
            if (!frame.Empty()) {
                // The frame is stored before the message is posted, so it is already there when
                // the window handles the message.
                store.Put(std::move(frame));
                PostMessageW(frameReady, WM_PAVONIS_FRAME, 0, 0);
            }
        }
        // The source is null when activation failed.
        if (source) {
            source->Shutdown();
        }
    }
    FDevice->ShutdownObject();
    CoUninitialize();
}

std::vector<std::unique_ptr<ICaptureSource>> EnumerateCameras() {
    std::vector<std::unique_ptr<ICaptureSource>> cameras;
    TComPtr<IMFAttributes> attributes;
    if (FAILED(MFCreateAttributes(attributes.Put(), 1)) ||
        FAILED(attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID))) {
        return cameras;
    }
    IMFActivate** devices = nullptr;
    UINT32 count = 0;
    // On success the caller owns both the array and one reference to each entry; the loop releases
    // the entries and CoTaskMemFree the array.
    if (FAILED(MFEnumDeviceSources(attributes.Get(), &devices, &count))) {
        return cameras;
    }
    for (UINT32 i = 0; i < count; ++i) {
        WCHAR* name = nullptr;
        UINT32 length = 0;
        // Stands in when the device gives no name; it counts from one, so index 0 becomes "Camera
        // 1".
        std::wstring friendlyName = L"Camera " + std::to_wstring(i + 1);
        if (SUCCEEDED(devices[i]->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, &name, &length))) {
            friendlyName.assign(name, length);
            CoTaskMemFree(name);
        }
        cameras.push_back(std::make_unique<TMediaFoundationCamera>(devices[i], std::move(friendlyName)));
        devices[i]->Release();
    }
    CoTaskMemFree(devices);
    return cameras;
}

} // namespace pavonis::win32
