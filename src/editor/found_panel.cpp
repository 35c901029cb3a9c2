/*
 * Holds one summary line and a button that dismisses it. show_found() fills and shows the panel; a
 * click runs mark_reviewed(), which clears the count, hides the panel and emits reviewed().
 */
#include "editor/found_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace glimbrel::editor {

FoundPanel::FoundPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _label = new QLabel(this);
    _label->setStyleSheet("color: #e0c060; font-size: 12px;");
    _label->setAccessibleName(QStringLiteral("Found secrets"));
    auto* done = new QPushButton(QStringLiteral("Reviewed"), this);
    done->setAccessibleName(QStringLiteral("Mark the redactions reviewed"));
    done->setStyleSheet("QPushButton { background: #3a3a3a; color: #ddd; border: none;"
                        " border-radius: 3px; padding: 1px 8px; }"
                        "QPushButton:hover { background: #4a4a4a; }");
    connect(done, &QPushButton::clicked, this, &FoundPanel::mark_reviewed);
    _done = done;
    layout->addWidget(_label);
    layout->addWidget(done);
    hide();
}

void FoundPanel::show_found(const QString& summary, int hits) {
    _hits = hits;
    _label->setText(summary);
    _done->setVisible(hits > 0);
    show();
}

QString FoundPanel::summary() const {
    // isHidden() is false once show() was called, even while the parent window is not visible yet,
    // so the text counts from then on.
    return isVisible() || !isHidden() ? _label->text() : QString();
}

void FoundPanel::mark_reviewed() {
    // Cleared before the signal, so a slot that asks unreviewed() gets 0.
    _hits = 0;
    hide();
    emit reviewed();
}

} // namespace glimbrel::editor
