// TWin32FormPavonis: layout and wiring of the main window (see main_window.h).
#include "app/win32/main_window.h"

#include "app/cycle/key_typist.h"
#include "app/cycle/preview_size.h"
#include "app/cycle/scan_worker.h"
#include "app/platform/win32/hot_key.h"
#include "app/platform/win32/key_injector.h"
#include "app/platform/win32/settings_registry.h"
#include "app/platform/win32/sound_player.h"
#include "app/ui/engine_scanner.h"
#include "app/win32/settings_dialog.h"
#include "app/win32/ui_thread_queue.h"
#include "app/win32/window_services.h"

#include <stdexcept>
#include <vector>

namespace pavonis::win32 {

namespace {

// Builds the main window from Win32 controls, creates the services and connects them to a
// TScanCycle. WindowProc finds the object through the window's user data, and Handle turns
// messages into calls on the cycle, the cameras and the queue. The scan worker and the typist hand
// answers and errors to FUiQueue, whose calls run on the user-interface thread when
// WM_PAVONIS_CALLS arrives. Messages can arrive while the constructor is still running, so Handle
// tests the members it uses. Teardown does its work once, from WM_DESTROY or the destructor, and
// stops the threads before it closes the queue.
constexpr wchar_t WINDOW_CLASS[] = L"TFormPavonis";
constexpr wchar_t PREVIEW_CLASS[] = L"TPavonisPreview";
constexpr UINT_PTR TIMER1_ID = 1;
constexpr UINT_PTR TIMER2_ID = 2;
constexpr int LIST_BOX_ID = 101;
constexpr int SETTINGS_BUTTON_ID = 102;
// Posted when another thread has handed work to the user-interface thread.
constexpr UINT WM_PAVONIS_CALLS = WM_APP + 2;

constexpr int CLIENT_WIDTH = 484;
constexpr int CLIENT_HEIGHT = 361;
constexpr int TOP_PANEL_HEIGHT = 73;
constexpr int LABEL_PANEL_WIDTH = 128;
constexpr int LOG_PANEL_WIDTH = 180;

// For a child window CreateWindowExW takes the control's id in the menu parameter. WM_COMMAND
// brings it back in the low word of wParam, where Handle compares it; controls that Handle need
// not tell apart pass 0.
HWND child(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int width, int height,
           HWND parent, int id, HINSTANCE instance) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

// Scanners for the worker thread, made there, for the chosen symbologies.
TScanWorker::TScannerFactory scannerFactory(const std::vector<TBarcodeFormat>& formats) {
    // Captures a copy of the list, because the factory is called after this function has returned,
    // when the caller's vector may be gone.
    return [formats] { return std::make_unique<TEngineScanner>(formats); };
}

} // namespace

TWin32FormPavonis::TWin32FormPavonis(HINSTANCE instance, const TSettings& settings,
                                     std::vector<std::unique_ptr<ICaptureSource>> virtualCameras,
                                     const std::vector<std::u16string>& notes) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TWin32FormPavonis::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index in place of a brush must have one added, which keeps index 0 distinct
    // from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassExW(&windowClass);
    WNDCLASSEXW previewClass = windowClass;
    previewClass.lpfnWndProc = &TWin32FormPavonis::PreviewProc;
    previewClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    previewClass.lpszClassName = PREVIEW_CLASS;
    RegisterClassExW(&previewClass);

    RECT frame{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    const DWORD style = WS_OVERLAPPEDWINDOW;
    // The constants give the inside of the window. The call grows the rectangle by borders and
    // caption, which moves left and top below zero, so the outer size is right minus left and
    // bottom minus top.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    // The last argument, this, reaches WindowProc in the WM_NCCREATE message, before this call
    // returns.
    FWindow = CreateWindowExW(0, WINDOW_CLASS, L"ZelPavonis", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (FWindow == nullptr) {
        throw std::runtime_error("CreateWindowExW failed (error " + std::to_string(GetLastError()) + ")");
    }
    BuildLayout(instance);

    // BuildLayout() has to come before the services, since the cameras take ListBox1 and the log
    // pane takes Memo1. The typist likewise needs FInjector.
    FUiQueue = std::make_unique<TUiThreadQueue>(FWindow, WM_PAVONIS_CALLS);
    FHotKey = std::make_unique<TWin32HotKey>(FWindow);
    FInjector = std::make_unique<TWin32KeyInjector>();
    FSound = std::make_unique<TWin32SoundPlayer>();
    FCamera = std::make_unique<TWin32Cameras>(ListBox1, FWindow, std::move(virtualCameras));
    FLog = std::make_unique<TWin32LogPane>(Memo1);
    FErrors = std::make_unique<TWin32ErrorBox>();
    // The worker and typing threads hand their news to the user-interface thread through the queue.
    FTypist = std::make_unique<TKeyTypist>(*FInjector, [this](const std::string& message) {
        FUiQueue->Post([this, message] { FErrors->ShowError(message); });
    });
    // FCycle does not exist yet at this point; the inner lambda reads it only when the posted call
    // runs on the user-interface thread.
    FScanWorker = std::make_unique<TScanWorker>(scannerFactory(settings.formats), [this](TScanAnswer answer) {
        FUiQueue->Post([this, answer = std::move(answer)] { FCycle->ScanFinished(answer); });
    });
    Timer1 = std::make_unique<TWin32Timer>(FWindow, TIMER1_ID, TScanCycle::TIMER1_INTERVAL_MS, true);
    Timer2 = std::make_unique<TWin32Timer>(FWindow, TIMER2_ID, TScanCycle::TIMER2_INTERVAL_MS, false);
    FCycle = std::make_unique<TScanCycle>(TScanCycleServices{*FHotKey, *Timer2, *FLog, *FSound, *FCamera,
                                                             *FScanWorker, *FTypist, *FErrors, FClock},
                                          settings);
    FCycle->FormCreate();
    // The injector is told the hot key separately from the cycle, here and in OpenSettings(), so
    // both places must pass the key the cycle uses.
    FInjector->SetHotKey(settings.hotKey);
    // Appended after FormCreate(), so the notes follow whatever it logs.
    for (const std::u16string& note : notes) {
        FLog->AppendLine(note);
    }

    // The window was created without WS_VISIBLE, so it appears only now that the cycle and its
    // services are ready.
    ShowWindow(FWindow, SW_SHOWNORMAL);
    UpdateWindow(FWindow);
}

TWin32FormPavonis::~TWin32FormPavonis() {
    // FWindow keeps its old value after the user closes the window, hence the IsWindow test. If
    // the window still exists, DestroyWindow sends WM_DESTROY before it returns, and FormDestroy()
    // runs inside this call.
    if (FWindow != nullptr && IsWindow(FWindow) != FALSE) {
        DestroyWindow(FWindow);
    }
    FormDestroy();
    // Deleted last, when the controls that draw with the font are gone.
    if (FFont != nullptr) {
        DeleteObject(FFont);
    }
}

void TWin32FormPavonis::FormDestroy() {
    // FDestroyed lets only the first call through, whether from WM_DESTROY or the destructor. It
    // is set before the work starts, so a nested call returns here too.
    if (FDestroyed || !FCycle) {
        return;
    }
    FDestroyed = true;
    FCycle->FormDestroy();
    Timer1->SetEnabled(false);
    // Stop the threads while everything they report to still exists; then drop what they posted.
    FScanWorker.reset();
    FTypist.reset();
    FUiQueue->Close();
}

void TWin32FormPavonis::OpenSettings() {
    TSettings settings;
    // FDestroyed is tested after Run, because the window may have been destroyed while the dialog
    // was open. FormDestroy() would then have reset FScanWorker, which is used below.
    if (!TWin32SettingsDialog::Run(FWindow, FFont, FCycle->Settings(), settings) || FDestroyed) {
        return;
    }
    // A failed save is only reported; the new settings still apply to this run.
    if (!SaveRegistrySettings(settings)) {
        FErrors->ShowError("The settings could not be saved in the registry.");
    }
    // Compared with the settings in force, so this comes before ApplySettings(). The scanners are
    // rebuilt only on a difference, and since the lists are vectors, the same formats in another
    // order count as one.
    if (settings.formats != FCycle->Settings().formats) {
        FScanWorker->Rebuild(scannerFactory(settings.formats));
    }
    FCycle->ApplySettings(settings);
    FInjector->SetHotKey(settings.hotKey);
}

void TWin32FormPavonis::BuildLayout(HINSTANCE instance) {
    // The Shift-JIS character set makes a Japanese face stand in where the design font is missing.
    FFont = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS PGothic");
    // With the constants above, the list is 484 - 128 = 356 wide, the lower part 361 - 73 = 288
    // high, and the log starts at x = 484 - 180 = 304.
    const int listWidth = CLIENT_WIDTH - LABEL_PANEL_WIDTH;
    const int bottomHeight = CLIENT_HEIGHT - TOP_PANEL_HEIGHT;
    const int previewAreaWidth = CLIENT_WIDTH - LOG_PANEL_WIDTH;

    HWND label1 = child(L"STATIC", L"ビデオソース選択", SS_LEFT, 10, 29, 104, 17, FWindow, 0, instance);
    HWND settingsButton = child(L"BUTTON", L"設定...", BS_PUSHBUTTON, 10, 48, 104, 20, FWindow, SETTINGS_BUTTON_ID,
                                instance);
    ListBox1 = child(L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, LABEL_PANEL_WIDTH,
                     0, listWidth, TOP_PANEL_HEIGHT, FWindow, LIST_BOX_ID, instance);
    Memo1 = child(L"EDIT", L"", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                  previewAreaWidth, TOP_PANEL_HEIGHT, LOG_PANEL_WIDTH, bottomHeight, FWindow, 0, instance);
    // The fallback height holds until PaintPreview() gets a frame and fits the height to its
    // shape.
    VideoWindow1 = child(PREVIEW_CLASS, L"", 0, 0, TOP_PANEL_HEIGHT, PREVIEW_WIDTH, FALLBACK_PREVIEW_HEIGHT, FWindow,
                         0, instance);
    // child() passes no creation parameter, so the object is attached afterwards. Until then
    // PreviewProc finds null and leaves the messages to DefWindowProcW.
    SetWindowLongPtrW(VideoWindow1, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    for (HWND control : {label1, settingsButton, ListBox1, Memo1}) {
        // Controls do not take over a font from their parent; without this message they would draw
        // in the system font.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
    }
}

LRESULT CALLBACK TWin32FormPavonis::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // FWindow is set here and not only from the result of CreateWindowExW, because Handle passes
    // it to DefWindowProcW for messages that arrive before that call returns.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<TWin32FormPavonis*>(create->lpCreateParams);
        form->FWindow = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TWin32FormPavonis*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A few messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when no object is
    // attached yet.
    if (form == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->Handle(message, wParam, lParam);
}

LRESULT TWin32FormPavonis::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HOTKEY:
        if (FCycle) {
            FCycle->WMHotKey(static_cast<uint32_t>(wParam));
        }
        return 0;
    case WM_TIMER:
        if (FCycle && wParam == TIMER1_ID) {
            FCycle->Timer1Timer();
        } else if (FCycle && wParam == TIMER2_ID) {
            FCycle->Timer2Timer();
        }
        return 0;
    case WM_PAVONIS_CALLS:
        if (FUiQueue) {
            FUiQueue->RunPending();
        }
        return 0;
    case WM_PAVONIS_FRAME:
        if (VideoWindow1 != nullptr) {
            // FALSE leaves out the background erase, which would flash black between frames.
            // Invalidating only marks the area, so several frames in quick succession can end in
            // one WM_PAINT that draws the latest.
            InvalidateRect(VideoWindow1, nullptr, FALSE);
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == LIST_BOX_ID && HIWORD(wParam) == LBN_SELCHANGE && FCamera) {
            // LB_GETCURSEL gives the zero-based row, or LB_ERR (-1) when no row is selected; the
            // value is passed on unchecked.
            FCamera->Select(static_cast<int32_t>(SendMessageW(ListBox1, LB_GETCURSEL, 0, 0)));
        } else if (LOWORD(wParam) == SETTINGS_BUTTON_ID && HIWORD(wParam) == BN_CLICKED && FCycle) {
            OpenSettings();
        }
        return 0;
    case WM_DESTROY:
        // The window and its controls still exist during WM_DESTROY, so the teardown can use them.
        // PostQuitMessage then makes GetMessageW return 0, which ends the message loop.
        FormDestroy();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(FWindow, message, wParam, lParam);
    }
}

LRESULT CALLBACK TWin32FormPavonis::PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TWin32FormPavonis*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_PAINT && form != nullptr) {
        form->PaintPreview();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TWin32FormPavonis::PaintPreview() {
    PAINTSTRUCT paint{};
    // Each path out must reach EndPaint: BeginPaint validates the area, and without the pair
    // Windows would not get its display context back.
    HDC dc = BeginPaint(VideoWindow1, &paint);
    // Latest() returns a copy, so the capture thread can store new frames while this one is drawn.
    const TBitmap frame = FCamera ? FCamera->Store().Latest() : TBitmap();
    if (frame.Empty()) {
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(VideoWindow1, &paint);
        return;
    }
    const int32_t previewHeight = PreviewHeight(frame.Width(), frame.Height());
    RECT size{};
    GetClientRect(VideoWindow1, &size);
    // The comparison avoids moving the window on each paint. It relies on the preview having no
    // border, so that its client height equals the height given to SetWindowPos.
    if (size.bottom != previewHeight) {
        SetWindowPos(VideoWindow1, nullptr, 0, 0, PREVIEW_WIDTH, previewHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Device-independent rows are padded to four bytes.
    const size_t rowBytes = (static_cast<size_t>(frame.Stride()) + 3) & ~size_t{3};
    // A stride of 1923 bytes is padded to 1924, while 1920 stays as it is. The vector starts
    // zeroed, so the padding bytes are zero.
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(frame.Height()));
    for (int32_t y = 0; y < frame.Height(); ++y) {
        std::copy_n(frame.ScanLine(y), frame.Stride(), pixels.data() + static_cast<size_t>(y) * rowBytes);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = frame.Width();
    info.bmiHeader.biHeight = -frame.Height(); // top row first
    info.bmiHeader.biPlanes = 1;
    // With BI_RGB, 24 bits mean three bytes per pixel in the order blue, green, red. The rows were
    // copied unchanged, so the frame must already hold them in that order.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // HALFTONE averages source pixels when the frame is shrunk to the preview, which gives a
    // smoother picture than the default mode but takes longer.
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, 0, 0, PREVIEW_WIDTH, previewHeight, 0, 0, frame.Width(), frame.Height(), pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    EndPaint(VideoWindow1, &paint);
}

} // namespace pavonis::win32
