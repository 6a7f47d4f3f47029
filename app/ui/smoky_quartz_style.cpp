// ApplySmokyQuartzStyle: palette colours of smoky quartz, a translucent brownish grey (see
// smoky_quartz_style.h).
#include "app/ui/smoky_quartz_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace pavonis {

// Gives the whole application the Fusion style and one dark palette, built from a few named
// colours that several palette roles share. General colours are set first and the disabled ones
// after them.
void ApplySmokyQuartzStyle(QApplication& application) {
    // create() returns null when the style is not available; the current style then stays and only
    // the palette is applied. On success setStyle() takes ownership of the object.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        application.setStyle(fusion);
    }
    // Also used for buttons and tooltips, so a change here shifts all three backgrounds.
    const QColor window(0x3b, 0x36, 0x33);
    const QColor base(0x2a, 0x26, 0x24);
    const QColor alternate(0x34, 0x2f, 0x2c);
    const QColor text(0xe8, 0xe2, 0xdc);
    const QColor highlight(0x8a, 0x6f, 0x58);
    const QColor disabledText(0x85, 0x7d, 0x76);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternate);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xff, 0xd0, 0xa0));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Link, QColor(0xc8, 0xa0, 0x7e));
    palette.setColor(QPalette::PlaceholderText, disabledText);
    // setColor() without a group writes the active, inactive and disabled groups alike. These
    // three lines must therefore follow the general ones, or disabled text would be overwritten
    // with the normal text colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    application.setPalette(palette);
}

} // namespace pavonis
