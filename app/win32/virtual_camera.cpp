// TVirtualCamera: a folder of images as a looping frame source (see virtual_camera.h).
#include "app/win32/virtual_camera.h"

#include "app/cycle/device_list.h"
#include "tools/scan/image_loader.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace pavonis::win32 {

namespace {

// The length -1 makes the size count the terminating null, which the final resize removes: "abc"
// gives 4, then 3. A failed conversion gives 0, raised to 1, and so an empty string.
std::string utf8Of(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(std::max(size, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    result.resize(result.size() - 1);
    return result;
}

// Compares in lower case on its own copy, so "A.JPG" passes. The name must be longer than the
// extension: a file called just ".png" does not count.
bool isImageName(std::wstring name) {
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return towlower(c); });
    for (const wchar_t* extension : {L".png", L".jpg", L".jpeg", L".bmp", L".ppm", L".pgm"}) {
        const std::wstring suffix(extension);
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TVirtualCamera::TVirtualCamera(const std::wstring& folder) : FFolder(folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isImageName(found.cFileName)) {
                names.emplace_back(found.cFileName);
            }
        } while (FindNextFileW(search, &found) != FALSE);
        FindClose(search);
    }
    // The search returns names in an order set by the file system. Sorting compares character
    // codes, so "10.png" plays before "2.png".
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names) {
        auto loaded = scan::loadImage(utf8Of(folder + L"\\" + name));
        // A file that fails to load is skipped; the others still play.
        if (auto* frame = std::get_if<TBitmap>(&loaded)) {
            FImages.push_back(std::move(*frame));
        }
    }
    // Guarantees at least one image, which Start relies on when it indexes FImages and takes the
    // remainder by its size.
    if (FImages.empty()) {
        throw std::runtime_error("no readable image in " + utf8Of(folder));
    }
}

std::optional<std::u16string> TVirtualCamera::FolderProblem(const std::wstring& folder) {
    const std::u16string name(folder.begin(), folder.end());
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // The error code is read at once, before another system call can replace it.
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return VirtualCameraFolderLine(missing ? TFolderProblem::Missing : TFolderProblem::Unreadable, name);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return VirtualCameraFolderLine(TFolderProblem::Unreadable, name);
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return VirtualCameraFolderLine(TFolderProblem::Unreadable, name);
    }
    FindClose(search);
    try {
        // Builds a whole camera to see whether an image really loads, then discards it, so the
        // check costs as much as loading the folder.
        const TVirtualCamera camera(folder);
    } catch (const std::runtime_error&) {
        return VirtualCameraFolderLine(TFolderProblem::NoImage, name);
    }
    return std::nullopt;
}

TVirtualCamera::~TVirtualCamera() {
    // The thread uses the images, the mutex and the condition variable, so it must be joined
    // before they are destroyed.
    Stop();
}

std::wstring TVirtualCamera::Name() const {
    std::wstring folder = FFolder;
    // Trailing separators would leave an empty last part: "C:\shots\" is shown as "Virtual camera
    // (shots)".
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    const size_t slash = folder.find_last_of(L"\\/");
    return L"Virtual camera (" + (slash == std::wstring::npos ? folder : folder.substr(slash + 1)) + L")";
}

void TVirtualCamera::Start(TFrameStore& store, HWND frameReady) {
    Stop();
    // Needs no lock, because Stop has just joined any earlier thread.
    FStopping = false;
    FThread = std::thread([this, &store, frameReady] {
        size_t next = 0;
        // The mutex is held except while waiting, so Stop cannot set the flag between the loop's
        // check and the start of the wait.
        std::unique_lock lock(FMutex);
        while (!FStopping) {
            // The image is not moved out, since the loop comes back to it: three images play as 0,
            // 1, 2, 0.
            store.Put(FImages[next]);
            next = (next + 1) % FImages.size();
            PostMessageW(frameReady, WM_PAVONIS_FRAME, 0, 0);
            // Normally runs out after the frame interval; the condition lets Stop end the wait
            // early and ignores spurious wake-ups.
            FWake.wait_for(lock, std::chrono::milliseconds(FRAME_INTERVAL_MS), [this] { return FStopping; });
        }
    });
}

void TVirtualCamera::Stop() {
    // Covers a camera that was never started or is already stopped, so Stop can be called
    // repeatedly.
    if (!FThread.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    // Notified after the lock is released, so the woken thread can take the mutex at once.
    FWake.notify_all();
    FThread.join();
}

} // namespace pavonis::win32
