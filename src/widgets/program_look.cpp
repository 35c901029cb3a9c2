/*
 * Sets one dark palette on the whole application, on top of a style that draws with it. The
 * palette is built from a single base colour and then overridden role by role.
 */
#include "widgets/program_look.h"

#include <QStyleFactory>

namespace glimbrel::widgets {

QPalette program_palette() {
    // The colours of the settings dialogs' style sheet.
    const QColor window(0x1e, 0x1e, 0x1e);
    const QColor field(0x2a, 0x2a, 0x2a);
    const QColor text(0xdd, 0xdd, 0xdd);
    const QColor accent(0x00, 0x78, 0xd4);
    // Qt derives a full set of colours from this one, so roles not set below, such as the bevel
    // shades, are dark too.
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::AlternateBase, QColor(0x24, 0x24, 0x28));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::PlaceholderText, QColor(0x88, 0x88, 0x88));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, field);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x58, 0xa6, 0xff));
    palette.setColor(QPalette::BrightText, Qt::white);
    // This must follow the calls above: setColor without a group writes the disabled group as
    // well, and would replace the grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x77, 0x77, 0x77));
    return palette;
}

void use_program_look(QApplication& app) {
    // The factory returns null for a style it does not know; the current style then stays. The
    // application takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        QApplication::setStyle(fusion);
    app.setPalette(program_palette());
}

} // namespace glimbrel::widgets
