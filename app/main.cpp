// pavonis: the scanner window. F10 in any application scans the camera for a
// second and types the first barcode text found, followed by Enter.
//
//   pavonis [--virtual-camera DIR]
#include "app/ui/main_window.h"
#include "app/ui/smoky_quartz_style.h"
#include "app/ui/virtual_camera.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

constexpr const char* USAGE =
    "usage: pavonis [--virtual-camera DIR]\n"
    "  Shows the scanner window. Press F10 in any application to scan the camera for one\n"
    "  second and type the first barcode text found, followed by Enter.\n"
    "  --virtual-camera DIR  add a camera that plays the images of DIR (sorted by name, looping)\n";

} // namespace

int main(int argc, char* argv[]) {
    QString virtualCameraDir;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("-h") || arg == QStringLiteral("--help")) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == QStringLiteral("--virtual-camera") && i + 1 < argc) {
            virtualCameraDir = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "pavonis: unknown argument '%s'\n%s", argv[i], USAGE);
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fputs("pavonis: no X display (DISPLAY is not set). Start it inside an X session, or under a\n"
                   "virtual display: xvfb-run -a pavonis --virtual-camera DIR\n",
                   stderr);
        return 2;
    }
    // The hot key, the typing and the sounds go through X11: use the xcb platform also under Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    pavonis::ApplySmokyQuartzStyle(application);
    try {
        std::unique_ptr<pavonis::TVirtualCamera> virtualCamera;
        if (!virtualCameraDir.isEmpty()) {
            virtualCamera = std::make_unique<pavonis::TVirtualCamera>(virtualCameraDir);
        }
        pavonis::TFormPavonis window(std::move(virtualCamera));
        window.show();
        return application.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pavonis: %s\n", error.what());
        return 1;
    }
}
