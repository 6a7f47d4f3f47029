// TVirtualCamera: a folder of images as a looping frame source (see virtual_camera.h).
#include "app/ui/virtual_camera.h"

#include "app/cycle/device_list.h"

#include <QDir>
#include <QFileInfo>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>
#include <stdexcept>

namespace pavonis {

// Decodes the images of a folder up front and copies them one by one into video frames for a sink,
// one on each timer tick. FNext holds the position in the list between ticks; Start() sets the
// sink and Stop() clears it. The constructor throws unless at least one image was decoded, and the
// modulus in PushNextFrame() and the first-image access in FrameSize() depend on that.
TVirtualCamera::TVirtualCamera(const QString& folder) : FFolder(folder) {
    const QDir dir(folder);
    const QStringList names = dir.entryList({"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.ppm", "*.pgm"},
                                            QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        QImage image(dir.filePath(name));
        if (!image.isNull()) {
            // ARGB32 lies in memory as B, G, R, A on little-endian machines: the layout of BGRA8888 frames.
            FImages.push_back(image.convertToFormat(QImage::Format_ARGB32));
        }
    }
    if (FImages.empty()) {
        throw std::runtime_error("no readable image in " + folder.toStdString());
    }
    FTimer.setInterval(FRAME_INTERVAL_MS);
    connect(&FTimer, &QTimer::timeout, this, &TVirtualCamera::PushNextFrame);
}

std::optional<QString> TVirtualCamera::FolderProblem(const QString& folder) {
    const auto line = [&folder](TFolderProblem problem) {
        return QString::fromStdU16String(VirtualCameraFolderLine(problem, folder.toStdU16String()));
    };
    const QFileInfo info(folder);
    if (!info.exists()) {
        return line(TFolderProblem::Missing);
    }
    // On Unix-like systems a folder needs execute permission, besides read, before the files in it
    // can be opened.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        return line(TFolderProblem::Unreadable);
    }
    try {
        // Only whether the constructor throws matters here, but it decodes the whole folder, so
        // this check costs as much as making the camera.
        const TVirtualCamera camera(folder);
    } catch (const std::runtime_error&) {
        return line(TFolderProblem::NoImage);
    }
    return std::nullopt;
}

QString TVirtualCamera::Name() const {
    return QStringLiteral("Virtual camera (%1)").arg(QDir(FFolder).dirName());
}

void TVirtualCamera::Start(QVideoSink* sink) {
    FSink = sink;
    // The first frame goes out at once, not after the first interval. FNext is not reset, so a
    // restart goes on with the image after the last one taken.
    PushNextFrame();
    FTimer.start();
}

void TVirtualCamera::Stop() {
    FTimer.stop();
    FSink = nullptr;
}

void TVirtualCamera::PushNextFrame() {
    if (FSink == nullptr) {
        return;
    }
    const QImage& image = FImages[FNext];
    // With three images FNext runs 0, 1, 2, 0. It advances before the frame is mapped, so an image
    // whose frame cannot be mapped is passed over until the next round.
    FNext = (FNext + 1) % FImages.size();
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        // Copied row by row, because a row of the frame may be longer than the width times four
        // bytes.
        std::memcpy(frame.bits(0) + static_cast<qsizetype>(y) * frame.bytesPerLine(0), image.constScanLine(y),
                    rowBytes);
    }
    // Ends the write access before the frame is handed to the sink.
    frame.unmap();
    FSink->setVideoFrame(frame);
}

} // namespace pavonis
