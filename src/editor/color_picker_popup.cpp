/*
 * Builds a popup with a grid of colour swatches and a button for the system colour dialog. A
 * swatch click and an accepted dialog both end in _pick, which announces the colour and hides the
 * popup. Hiding does not delete it, so the same object can be shown again.
 */
#include "editor/color_picker_popup.h"

#include "editor/color_swatch.h"
#include "editor/toolbar_tools.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimbrel::editor {

ColorPickerPopup::ColorPickerPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName("color_popup");
    setStyleSheet("#color_popup { background: #3a3a3a; border: 1px solid #555;"
                  " border-radius: 6px; padding: 8px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* grid = new QGridLayout();
    grid->setSpacing(5);
    for (int i = 0; i < static_cast<int>(COLORS.size()); ++i) {
        auto* swatch = new ColorSwatch(COLORS[i], 34, this);
        const QColor color = COLORS[i];
        // The clicked signal carries no colour, so each connection keeps its own copy.
        connect(swatch, &ColorSwatch::clicked, this, [this, color] { _pick(color); });
        // Five to a row: index 7 lands in row 1, column 2.
        grid->addWidget(swatch, i / 5, i % 5);
    }
    layout->addLayout(grid);

    auto* custom = new QPushButton("Custom...", this);
    custom->setObjectName("custom_color");
    custom->setStyleSheet("QPushButton { background: #555; color: #ccc; border: none;"
                          " border-radius: 4px; padding: 5px 10px; font-size: 11px; }"
                          "QPushButton:hover { background: #666; }");
    connect(custom, &QPushButton::clicked, this, &ColorPickerPopup::_pick_custom);
    layout->addWidget(custom);
}

void ColorPickerPopup::_pick(const QColor& color) {
    // Directly connected slots run before the popup is hidden.
    emit color_selected(color);
    hide();
}

void ColorPickerPopup::_pick_custom() {
    const QColor color = QColorDialog::getColor(Qt::white, this);
    // Cancelling the dialog yields an invalid colour; then nothing is emitted and _pick does not
    // hide the popup.
    if (color.isValid())
        _pick(color);
}

} // namespace glimbrel::editor
