// Texts and pictures a widget paints itself, as boxes: the widget paints from this list, and
// checks of the layout read the same list to see cut text, overlaps and missing glyphs.
#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

namespace glimbrel::widgets {

struct PaintedText {
    QRectF box;
    QString text; // empty for a drawn picture
    QFont font;
    int flags = 0; // Qt::AlignmentFlag | Qt::TextFlag, as given to drawText
};

class PaintsTexts {
  public:
    virtual ~PaintsTexts() = default;
    virtual QList<PaintedText> painted_texts() const = 0;
};

} // namespace glimbrel::widgets
