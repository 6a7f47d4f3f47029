// pavonis_e2e_probe: the end-to-end test's hands and eyes on the X display.
//
//   receive FILE            a small window with a text field; after every change
//                           FILE holds the field's text (UTF-8), Enter as "\n"
//   property WINDOW NAME    prints the UTF-8 property NAME of window WINDOW
//   blank FILE W H          writes a W x H grey PNG holding no symbol
//   damage IN OUT           writes IN with its right half painted over (a symbol cut in half)
//   screenshot WINDOW FILE  saves the window's pixels as PNG
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

namespace {

int receive(int argc, char* argv[], const QString& file) {
    QApplication application(argc, argv);
    QPlainTextEdit field;
    field.setWindowTitle(QStringLiteral("pavonis-receiver"));
    field.resize(320, 120);
    QObject::connect(&field, &QPlainTextEdit::textChanged, [&] {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(field.toPlainText().toUtf8());
        }
    });
    field.show();
    field.setFocus();
    return application.exec();
}

int property(const char* windowText, const char* name) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fputs("cannot connect to the display\n", stderr);
        return 1;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(windowText, nullptr, 0));
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::string(name).size()), name),
        nullptr);
    int status = 1;
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr);
        if (reply != nullptr && reply->format == 8) {
            std::fwrite(xcb_get_property_value(reply), 1,
                        static_cast<size_t>(xcb_get_property_value_length(reply)), stdout);
            status = 0;
        }
        std::free(reply);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return status;
}

int blank(char* argv[]) {
    QImage image(std::atoi(argv[3]), std::atoi(argv[4]), QImage::Format_RGB888);
    image.fill(QColor(0x90, 0x8a, 0x84));
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}

int damage(char* argv[]) {
    QImage image(QString::fromLocal8Bit(argv[2]));
    if (image.isNull()) {
        return 1;
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = image.width() / 2; x < image.width(); ++x) {
            image.setPixelColor(x, y, QColor(0xff, 0xff, 0xff));
        }
    }
    return image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}

int screenshot(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const auto window = static_cast<WId>(std::strtoul(argv[2], nullptr, 0));
    const QPixmap pixels = QGuiApplication::primaryScreen()->grabWindow(window);
    return pixels.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "receive" && argc == 3) {
            return receive(argc, argv, QString::fromLocal8Bit(argv[2]));
        }
        if (command == "property" && argc == 4) {
            return property(argv[2], argv[3]);
        }
        if (command == "blank" && argc == 5) {
            return blank(argv);
        }
        if (command == "damage" && argc == 4) {
            return damage(argv);
        }
        if (command == "screenshot" && argc == 4) {
            return screenshot(argc, argv);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pavonis_e2e_probe: %s\n", error.what());
        return 1;
    }
    std::fputs("usage: pavonis_e2e_probe receive FILE | property WINDOW NAME | blank FILE W H |"
               " damage IN OUT | screenshot WINDOW FILE\n",
               stderr);
    return 2;
}
