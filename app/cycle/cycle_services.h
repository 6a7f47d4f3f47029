// What the scan cycle needs from the platform, as small interfaces.
//
// The cycle (scan_cycle.h) relies only on the effects stated here, so the same
// rules run behind the Qt/X11 layer and behind the fakes of the unit tests.
// Every call happens on the one user-interface thread, except where a
// comment says otherwise.
#pragma once

#include "app/cycle/camera_frame.h"
#include "app/cycle/keystroke_plan.h"
#include "app/cycle/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pavonis {

// What became of a hot-key registration.
enum class THotKeyRegistration {
    Registered,
    Taken,     // another program holds the key
    NoSuchKey, // the keyboard has no key for it
};

// The global hot key (F10 with no modifiers by default) and the identifier it is registered under.
class IHotKeyService {
public:
    virtual ~IHotKeyService() = default;
    // An identifier made from the name; the same name gives the same identifier. 0 on failure.
    virtual uint32_t AddAtom(const std::u16string& name) = 0;
    // Drops one reference to the identifier (a no-op where identifiers live for the session).
    virtual void DeleteAtom(uint32_t atom) = 0;
    // Grabs the key globally; its presses (with exactly its modifiers; CapsLock and NumLock do not
    // matter) then arrive as TScanCycle::WMHotKey(id).
    virtual THotKeyRegistration RegisterHotKey(uint32_t id, const THotKey& key) = 0;
    virtual void UnregisterHotKey(uint32_t id) = 0;
};

// Milliseconds on a clock that never goes back (the start is arbitrary).
class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t NowMs() const = 0;
};

// A repeating timer whose handler runs on the user-interface thread; enabling restarts the count.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

// The read-only log pane.
class ILogPane {
public:
    virtual ~ILogPane() = default;
    virtual void Clear() = 0;
    virtual void AppendLine(const std::u16string& line) = 0;
};

// System sounds by message-beep type.
enum class TBeepType : uint32_t {
    MB_OK = 0,         // success ("complete")
    MB_ICONERROR = 16, // error ("dialog-error")
};

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual void MessageBeep(TBeepType type) = 0;
};

// The camera: device list, preview and the latest frame.
class IFrameSource {
public:
    virtual ~IFrameSource() = default;
    // Lists the devices and starts the preview of the first one (if any).
    virtual void Start() = 0;
    // Stops the preview and releases the capture.
    virtual void Stop() = 0;
    virtual bool HasDevices() const = 0;
    // Puts the latest frame into `frame`, reusing its buffers: the luminance plane when the camera
    // delivers a YUV format, else a 24-bit BGR bitmap; empty before the first frame arrived. The frame
    // owns its pixels (nothing refers to the camera's buffer afterwards).
    virtual void GrabFrame(TCameraFrame& frame) = 0;
};

// The recognition engine: a frame in, the decoded text (or nothing) out. May throw.
class IFrameScanner {
public:
    virtual ~IFrameScanner() = default;
    virtual std::optional<std::u16string> Scan(const TCameraFrame& frame) = 0;
};

// The answer to one frame handed to the scan worker.
struct TScanAnswer {
    std::optional<std::u16string> text; // the decoded text, if any
    std::optional<std::string> error;   // the message of an error raised while scanning
};

// Scans frames away from the user-interface thread. The answer to each frame arrives later, on the
// user-interface thread, as TScanCycle::ScanFinished; the cycle hands over a new frame only after the
// previous one was answered.
class IScanWorker {
public:
    virtual ~IScanWorker() = default;
    // Takes the frame over and leaves a spent frame (one already scanned, or an empty one) in its
    // place, whose buffers the next grab reuses.
    virtual void Submit(TCameraFrame& frame) = 0;
};

// Synthetic keyboard input to the active window. As the cycle sees it, SendKeys hands the plan over and
// returns at once; plans are typed one after the other, in the order given (see key_typist.h).
class IKeyInjector {
public:
    virtual ~IKeyInjector() = default;
    virtual void SendKeys(const std::vector<TKeyStep>& plan) = 0;
};

// Shows the text of an error raised during a tick without stopping the cycle.
class IErrorReporter {
public:
    virtual ~IErrorReporter() = default;
    virtual void ShowError(const std::string& message) = 0;
};

} // namespace pavonis
