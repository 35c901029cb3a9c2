#include "settings_ui/form_label.h"

#include "settings_ui/server_forms.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace glimbrel::settings_ui {

FormLabel::FormLabel(const QString& text, QWidget* field, QWidget* parent) : QLabel(text, parent) {
    setBuddy(field);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Screen readers find a buddy's name only among the label's siblings; a field with a
    // note under it sits one level deeper.
    if (!text.isEmpty())
        field->setAccessibleName(QString(text).remove(QRegularExpression(":$")));
}

QSize FormLabel::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& label : form_label_texts())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const QMargins margins = contentsMargins();
    return {widest + 1 + 2 * margin() + margins.left() + margins.right(),
            QLabel::sizeHint().height()};
}

QSize FormLabel::minimumSizeHint() const {
    return sizeHint();
}

} // namespace glimbrel::settings_ui
