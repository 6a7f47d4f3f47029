// pavonis: the scanner window. The hot key (F10) in any application scans the
// camera for a second and types the first barcode text found, followed by Enter.
//
//   pavonis [options]      (pavonis --help lists them)
#include "app/cycle/command_line.h"
#include "app/ui/main_window.h"
#include "app/ui/settings_store.h"
#include "app/ui/smoky_quartz_style.h"
#include "app/ui/virtual_camera.h"

#include <QApplication>
#include <QSettings>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char* argv[]) {
    const pavonis::TCommandLine line =
        pavonis::ParseCommandLine(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "pavonis: %s\n%s", line.error.c_str(), pavonis::UsageText().data());
        return 2;
    }
    if (line.help) {
        std::fputs(pavonis::UsageText().data(), stdout);
        return 0;
    }
    if (line.version) {
        std::fputs(pavonis::VersionText().c_str(), stdout);
        return 0;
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
        const QSettings store(QStringLiteral("Pavonis"), QStringLiteral("pavonis"));
        pavonis::TSettings settings = pavonis::LoadSettings(store);
        line.ApplyTo(settings); // for this run only

        // A folder that cannot be played leaves the window as on a machine without that camera.
        std::vector<std::unique_ptr<pavonis::TVirtualCamera>> virtualCameras;
        QStringList notes;
        for (const std::string& folder : line.virtualCameras) {
            const QString path = QString::fromLocal8Bit(folder.c_str());
            try {
                virtualCameras.push_back(std::make_unique<pavonis::TVirtualCamera>(path));
            } catch (const std::runtime_error& error) {
                notes.push_back(pavonis::TVirtualCamera::FolderProblem(path).value_or(
                    QString::fromLocal8Bit(error.what())));
            }
        }
        pavonis::TFormPavonis window(settings, std::move(virtualCameras), notes);
        window.show();
        return application.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pavonis: %s\n", error.what());
        return 1;
    }
}
