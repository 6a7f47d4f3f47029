// The frame path of the window: images and video frames to BGR bitmaps, the
// virtual camera's frames in name order, the camera capture's grab and camera
// choice; the settings file and dialog.
#include "app/ui/camera_capture.h"
#include "app/ui/frame_conversion.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/settings_store.h"
#include "app/ui/virtual_camera.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>
#include <QVideoWidget>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace pavonis {
namespace {

// An image whose pixel (x, y) has red x*40+tag, green y*50+tag, blue 7+tag: every byte tells where it came
// from.
QImage patternImage(int width, int height, int tag) {
    // For example, pixel (2, 1) with tag 1 is red 81, green 51, blue 8. The channels must stay
    // within 255, so with tags up to 55 an image can be at most 6 wide and 5 high.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(x * 40 + tag, y * 50 + tag, 7 + tag));
        }
    }
    return image;
}

void expectPattern(const TBitmap& bitmap, int width, int height, int tag) {
    // A failed ASSERT leaves only this function, before a row outside the bitmap is read; the
    // calling test goes on. Bytes in a row are in the order blue, green, red.
    ASSERT_EQ(bitmap.Width(), width);
    ASSERT_EQ(bitmap.Height(), height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            EXPECT_EQ(row[x * 3 + 0], 7 + tag) << x << "," << y;
            EXPECT_EQ(row[x * 3 + 1], y * 50 + tag) << x << "," << y;
            EXPECT_EQ(row[x * 3 + 2], x * 40 + tag) << x << "," << y;
        }
    }
}

// The capture's latest frame (the virtual camera's frames are BGRA: always colour).
TCameraFrame grab(TCameraCapture& capture) {
    // A new frame for each grab, so that nothing from an earlier grab can pass for the latest one.
    TCameraFrame frame;
    capture.GrabFrame(frame);
    return frame;
}

// Runs the event loop until the predicate holds or two seconds pass.
template <typename Predicate>
bool waitFor(Predicate predicate) {
    // The same loop delivers the video frames and fires the deadline timer, so both depend on
    // processEvents being called here. The predicate runs many times and must bear repeating; it
    // is asked once more at the end, so a condition met in the last pass still counts.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(2000);
    while (!predicate() && deadline.isActive()) {
        loop.processEvents(QEventLoop::AllEvents, 20);
    }
    return predicate();
}

TEST(FramePath, ImagesBecomeUnpaddedBgrRows) {
    // Widths 1, 3 and 5 give QImage rows padded to four bytes.
    for (const int width : {1, 3, 5}) {
        SCOPED_TRACE(width);
        // RGB888 rows of 3, 9 and 15 bytes are padded to 4, 12 and 16; copying them with the
        // padding would shift or lengthen the rows of the bitmap. The ARGB32 images below check
        // the same with four bytes a pixel.
        expectPattern(BitmapFromImage(patternImage(width, 4, 1)), width, 4, 1);
        expectPattern(BitmapFromImage(patternImage(width, 2, 3).convertToFormat(QImage::Format_ARGB32)),
                      width, 2, 3);
    }
    EXPECT_TRUE(BitmapFromImage(QImage()).Empty());
    EXPECT_TRUE(BitmapFromFrame(QVideoFrame()).Empty());
    // The frame starts with a 2 x 2 bitmap, so the check fails if an invalid video frame merely
    // leaves the old content in place.
    TCameraFrame frame(TBitmap(2, 2));
    FrameFromVideoFrame(QVideoFrame(), frame);
    EXPECT_TRUE(frame.Empty());
}

TEST(FramePath, VirtualCameraPlaysImagesByNameAndLoops) {
    QTemporaryDir dir;
    // b.png is written before a.png, so playing in order of creation would show; the different
    // sizes and tags tell the two apart.
    ASSERT_TRUE(patternImage(3, 2, 2).save(dir.filePath("b.png")));
    ASSERT_TRUE(patternImage(5, 3, 1).save(dir.filePath("a.png")));
    QFile notes(dir.filePath("c.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an image");
    notes.close();

    TVirtualCamera camera(dir.path());
    // The size is that of a.png, the first image by name, and is known before Start.
    EXPECT_EQ(camera.FrameSize(), QSize(5, 3));
    EXPECT_TRUE(camera.Name().contains(QDir(dir.path()).dirName()));

    QVideoSink sink;
    std::vector<TBitmap> frames;
    // Connected before Start, so that the first frame is not missed and frames[0] really is the
    // first one played.
    QObject::connect(&sink, &QVideoSink::videoFrameChanged,
                     [&](const QVideoFrame& frame) { frames.push_back(BitmapFromFrame(frame)); });
    camera.Start(&sink);
    // Two images and three frames: the third can only come from starting over with a.png.
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 3; }));
    camera.Stop();
    expectPattern(frames[0], 5, 3, 1);
    expectPattern(frames[1], 3, 2, 2);
    expectPattern(frames[2], 5, 3, 1);
}

TEST(FramePath, VirtualCameraNeedsAnImage) {
    QTemporaryDir dir;
    // A folder that exists but is empty and a folder that does not exist both make the constructor
    // throw.
    EXPECT_THROW(TVirtualCamera camera(dir.path()), std::runtime_error);
    EXPECT_THROW(TVirtualCamera camera(dir.filePath("missing")), std::runtime_error);
}

TEST(FramePath, CaptureListsTheVirtualCameraFirstAndGrabsItsLatestFrame) {
    QTemporaryDir dir;
    ASSERT_TRUE(patternImage(4, 3, 5).save(dir.filePath("frame.png")));
    // The list and the preview are declared before the capture, which takes them by reference, so
    // they are destroyed after it.
    QListWidget list;
    QVideoWidget preview;
    std::vector<std::unique_ptr<TVirtualCamera>> cameras;
    cameras.push_back(std::make_unique<TVirtualCamera>(dir.path()));
    TCameraCapture capture(list, preview, std::move(cameras));
    // The virtual camera has been handed over, but devices count only from Start on.
    EXPECT_FALSE(capture.HasDevices());
    EXPECT_TRUE(grab(capture).Empty()); // no frame yet: an empty bitmap, no error

    capture.Start();
    EXPECT_TRUE(capture.HasDevices());
    EXPECT_EQ(capture.VideoDevice(), 0);
    // Cameras of the machine running the test may follow the virtual one, so the count is only a
    // lower bound.
    ASSERT_GE(list.count(), 1);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(list.item(0)->text().startsWith("Virtual camera"));
    EXPECT_EQ(preview.size(), QSize(300, 225)); // 3 * 300 / 4
    // Start does not deliver a frame by itself; the first one arrives through the event loop.
    ASSERT_TRUE(waitFor([&] { return !grab(capture).Empty(); }));
    expectPattern(grab(capture).Colour(), 4, 3, 5);

    capture.Stop();
    EXPECT_TRUE(grab(capture).Empty()); // a stopped device leaves no stale frame behind
}

TEST(FramePath, ArrowKeysInTheListSwitchTheCamera) {
    QTemporaryDir first;
    QTemporaryDir second;
    // The two cameras differ in size and tag, so a grabbed frame shows which of them it came from.
    ASSERT_TRUE(patternImage(4, 3, 5).save(first.filePath("frame.png")));
    ASSERT_TRUE(patternImage(2, 2, 9).save(second.filePath("frame.png")));
    QListWidget list;
    QVideoWidget preview;
    std::vector<std::unique_ptr<TVirtualCamera>> cameras;
    cameras.push_back(std::make_unique<TVirtualCamera>(first.path()));
    cameras.push_back(std::make_unique<TVirtualCamera>(second.path()));
    TCameraCapture capture(list, preview, std::move(cameras));
    capture.Start();
    ASSERT_TRUE(waitFor([&] { return !grab(capture).Empty(); }));
    expectPattern(grab(capture).Colour(), 4, 3, 5);

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent handles the key before it returns and needs no focus or visible window, so the new
    // row and device can be checked at once.
    QApplication::sendEvent(&list, &down);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(capture.VideoDevice(), 1);
    EXPECT_EQ(preview.size(), QSize(300, 300)); // 2 * 300 / 2
    // Waiting for any frame would not do, as it might still be the 4 pixel wide one of the first
    // camera; width 2 can only be the second.
    ASSERT_TRUE(waitFor([&] { return grab(capture).Width() == 2; }));
    expectPattern(grab(capture).Colour(), 2, 2, 9);

    // The system's list changing (no camera gone) keeps the previewed device and says nothing.
    int32_t notices = 0;
    // Connected only now, so notices from starting and switching are not counted. The second
    // camera is the previewed one, which makes a fall back to row 0 visible.
    QObject::connect(&capture, &TCameraCapture::Notice, [&](const QString&) { ++notices; });
    capture.DevicesChanged();
    EXPECT_EQ(capture.VideoDevice(), 1);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_GE(list.count(), 2);
    EXPECT_EQ(notices, 0);

    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&list, &up);
    EXPECT_EQ(capture.VideoDevice(), 0);
    capture.Stop();
}

TEST(FramePath, FolderProblemsAreNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(patternImage(2, 2, 1).save(dir.filePath("ok.png")));
    QDir(dir.path()).mkdir("empty");
    QFile file(dir.filePath("file.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    // One readable image is enough: file.png in the same folder holds no image, yet there is no
    // problem to report.
    EXPECT_EQ(TVirtualCamera::FolderProblem(dir.path()), std::nullopt);
    EXPECT_EQ(TVirtualCamera::FolderProblem(dir.filePath("missing")),
              QStringLiteral("仮想カメラのフォルダ「%1」がありません。").arg(dir.filePath("missing")));
    EXPECT_EQ(
        TVirtualCamera::FolderProblem(dir.filePath("empty")),
        QStringLiteral("仮想カメラのフォルダ「%1」に読める画像がありません。").arg(dir.filePath("empty")));
    // A path that exists but is a file has its own message, distinct from a missing folder and
    // from one without images.
    EXPECT_EQ(TVirtualCamera::FolderProblem(dir.filePath("file.png")),
              QStringLiteral("仮想カメラのフォルダ「%1」を読めません。").arg(dir.filePath("file.png")));
}

TEST(Settings, SavedAndLoadedAgainBadValuesKeepTheirDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pavonis.conf");
    TSettings chosen;
    // The fields are the function key number, then Ctrl, Shift and Alt: this is saved as
    // Ctrl+Alt+F9, as checked below.
    chosen.hotKey = THotKey{9, true, false, true};
    chosen.typing = {TSuffix::Tab, false};
    chosen.sounds = false;
    chosen.formats = {TBarcodeFormat::EAN_13, TBarcodeFormat::QR_CODE};
    {
        // The store lives in its own block because its destructor writes pending values to the
        // file before the next store opens it.
        QSettings store(path, QSettings::IniFormat);
        EXPECT_EQ(LoadSettings(store), TSettings{}); // nothing saved yet: the defaults
        SaveSettings(chosen, store);
    }
    {
        const QSettings store(path, QSettings::IniFormat);
        EXPECT_EQ(LoadSettings(store), chosen);
        EXPECT_EQ(store.value("hotKey").toString(), "Ctrl+Alt+F9");
    }
    {
        QSettings store(path, QSettings::IniFormat);
        // There is a key in the file for each of these, but F13, space and loud are not values the
        // loader accepts, so those settings fall back to their defaults one by one.
        store.setValue("hotKey", "F13");
        store.setValue("suffix", "space");
        store.setValue("sounds", "loud");
        store.setValue("formats", "");
    }
    const QSettings store(path, QSettings::IniFormat);
    TSettings expected;
    // This false was saved with the chosen settings above and not overwritten, so it must survive
    // the bad values beside it.
    expected.typing.lineBreaksAndTabs = false; // still readable
    EXPECT_EQ(LoadSettings(store), expected);
}

TEST(Settings, DialogShowsAndReturnsTheSettings) {
    TSettings chosen;
    chosen.hotKey = THotKey{12, false, true, false};
    chosen.typing = {TSuffix::None, true};
    chosen.formats = {TBarcodeFormat::CODE_128};
    // Opening the dialog and changing nothing must give back the same settings, for the defaults
    // as well as for chosen ones.
    for (const TSettings& settings : {TSettings{}, chosen}) {
        TSettingsDialog dialog(settings);
        EXPECT_EQ(dialog.Chosen(), settings);
        EXPECT_TRUE(dialog.CanAccept());
    }
    TSettingsDialog dialog(chosen);
    // The boxes count from 0: index 8 is F9, and index 1 of the suffix box is Tab. Shift stays on
    // from the settings passed in, so ticking Ctrl gives Ctrl+Shift+F9.
    dialog.HotKeyBox().setCurrentIndex(8);
    dialog.CtrlBox().setChecked(true);
    dialog.SuffixBox().setCurrentIndex(1);
    dialog.LineBreaksBox().setChecked(false);
    dialog.SoundsBox().setChecked(false);
    // Starts from the settings passed in, so the formats, which are not touched here, must come
    // back unchanged.
    TSettings expected = chosen;
    expected.hotKey = THotKey{9, true, true, false};
    expected.typing = {TSuffix::Tab, false};
    expected.sounds = false;
    EXPECT_EQ(dialog.Chosen(), expected);
    for (QCheckBox* box : dialog.FormatBoxes()) {
        box->setChecked(false);
    }
    EXPECT_FALSE(dialog.CanAccept()); // no symbology: OK is off
}

} // namespace
} // namespace pavonis

int main(int argc, char* argv[]) {
    // No display needed: converting video frames only needs a GUI application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    // The tests create widgets, which need a QApplication that lives until they have all run. It
    // also takes the Qt options out of the arguments before googletest reads the rest.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
