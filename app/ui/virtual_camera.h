// TVirtualCamera: plays the images of a folder as camera frames.
//
// The images (PNG, JPEG, BMP, PPM/PGM) are read once, sorted by file name, and
// pushed into a video sink one after the other, looping, about ten frames a
// second. The sink is the same one a real camera feeds, so preview and frame
// grabs take the same path. FolderProblem says, as a line for the log pane,
// why a folder cannot be played.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

class QVideoSink;

namespace pavonis {

class TVirtualCamera : public QObject {
    Q_OBJECT
public:
    static constexpr int FRAME_INTERVAL_MS = 100;

    // Throws std::runtime_error when the folder holds no readable image.
    explicit TVirtualCamera(const QString& folder);

    QString Name() const;
    QString Folder() const { return FFolder; }
    // Size of the first image.
    QSize FrameSize() const { return FImages.front().size(); }

    void Start(QVideoSink* sink);
    void Stop();

    // Why the folder cannot be played (missing, unreadable, no readable image), or nothing when it can.
    static std::optional<QString> FolderProblem(const QString& folder);

private:
    void PushNextFrame();

    QString FFolder;
    std::vector<QImage> FImages;
    size_t FNext = 0;
    QVideoSink* FSink = nullptr;
    QTimer FTimer;
};

} // namespace pavonis
