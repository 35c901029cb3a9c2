/*
 * Builds the editor's bottom bar once in the constructor, left to right, and turns clicks and
 * slider moves into signals. The tool in use is held by the buttons and the stroke size by the
 * slider position, so the getters read the widgets; only the colour has a field of its own. User
 * choices update the bar first and then emit, while set_active_tool() changes the display
 * silently. Every child widget is parented to the bar, which therefore owns it.
 */
#include "editor/toolbar.h"

#include "core/build_info.h"
#include "editor/annotation.h"
#include "editor/color_picker_popup.h"
#include "editor/color_swatch.h"
#include "editor/tip_button.h"
#include "editor/tool_button.h"
#include "editor/toolbar_tools.h"
#include "editor/tooltip_manager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>

namespace glimbrel::editor {

namespace {

// Index into WIDTH_PRESETS, not a width: 2 selects 6. Both the constructor and show_defaults() use
// it, so a fresh bar and a reset one agree.
constexpr int DEFAULT_WIDTH_INDEX = 2;

// Half the size as corner radius turns the square into a disc: 6 gives a radius of 3, 14 gives 7.
// The two dots stand at the thin and thick ends of the slider.
QFrame* make_dot(int size, QWidget* parent) {
    auto* dot = new QFrame(parent);
    dot->setFixedSize(size, size);
    dot->setStyleSheet(QString("background: #888; border-radius: %1px;").arg(size / 2));
    return dot;
}

// The layout must already be installed on a widget, because the button takes
// layout->parentWidget() as its parent. The button is returned so that the caller can connect it
// or attach a menu.
TipButton* add_action_button(QBoxLayout* layout, const QString& text, QSize size,
                             const QString& style, const QString& tip_label,
                             const QString& tip_shortcut = {}) {
    auto* button = new TipButton(text, layout->parentWidget());
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    // Clicking the button leaves keyboard focus where it was, so key presses keep going to the
    // widget being worked in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(style);
    button->set_custom_tooltip(tip_label, tip_shortcut);
    layout->addWidget(button);
    return button;
}

} // namespace

AnnotationToolbar::AnnotationToolbar(QWidget* parent) : QWidget(parent), _color(DEFAULT_COLOR) {
    setFixedHeight(TOOLBAR_HEIGHT);
    // The background comes from the palette, which needs auto-fill to be painted. A style sheet
    // set on the bar would cascade into its child widgets.
    setAutoFillBackground(true);
    QPalette bar = palette();
    bar.setColor(QPalette::Window, QColor(TOOLBAR_BG));
    setPalette(bar);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);

    _swatch = new ColorSwatch(_color, 28, this);
    _swatch->setAccessibleName("Color");
    _swatch->setAccessibleDescription("Pick the color of new annotations");
    connect(_swatch, &ColorSwatch::clicked, this, &AnnotationToolbar::_show_color_popup);
    layout->addWidget(_swatch);
    _popup = new ColorPickerPopup(this);
    // A child that has been hidden explicitly stays hidden when its parent is shown; it appears
    // only through _show_color_popup().
    _popup->hide();
    connect(_popup, &ColorPickerPopup::color_selected, this,
            &AnnotationToolbar::_on_color_selected);

    layout->addSpacing(8);
    layout->addWidget(make_dot(6, this));
    layout->addSpacing(2);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setFixedWidth(80);
    // The slider moves over preset indices, 0 to 4 for the five widths, so its value can index
    // WIDTH_PRESETS without a check. Keep the range tied to the array size.
    _slider->setRange(0, static_cast<int>(WIDTH_PRESETS.size()) - 1);
    _slider->setValue(DEFAULT_WIDTH_INDEX);
    _slider->setFocusPolicy(Qt::NoFocus);
    _slider->setAccessibleName("Size");
    _slider->setAccessibleDescription("Stroke width of new annotations, from thin to thick");
    _slider->setStyleSheet(
        "QSlider::groove:horizontal { background: #555; height: 4px; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: #ccc; width: 14px; height: 14px;"
        " margin: -5px 0; border-radius: 7px; }"
        "QSlider::handle:horizontal:hover { background: #fff; }");
    // Connected after the initial setValue(), so construction emits no width_changed. The signal
    // carries the width, not the index: position 3 emits 9.
    connect(_slider, &QSlider::valueChanged, this,
            [this](int value) { emit width_changed(WIDTH_PRESETS[value]); });
    layout->addWidget(_slider);
    layout->addSpacing(2);
    layout->addWidget(make_dot(14, this));
    layout->addSpacing(8);

    auto* separator = new QFrame(this);
    separator->setFixedSize(1, 28);
    separator->setStyleSheet("background: #555;");
    layout->addWidget(separator);
    layout->addSpacing(4);

    // Bar order is the order of TOOLS. Each lambda captures its button pointer by value, since the
    // loop variable is gone by the time of a click.
    for (const KindInfo& tool : TOOLS) {
        auto* button = new ToolButton(tool.kind, tool.label, tool.shortcut,
                                      QString::fromUtf8(tool.description), this);
        connect(button, &ToolButton::clicked, this, [this, button] { _on_tool_clicked(button); });
        _tool_buttons.push_back(button);
        layout->addWidget(button);
    }
    // Needs the filled _tool_buttons; before the loop it would light nothing.
    set_active_tool("arrow");
    // Takes up the spare width, which keeps the tools at the left and the zoom reading and action
    // buttons at the right.
    layout->addStretch();

    _zoom_label = new QLabel(this);
    _zoom_label->setObjectName("zoom_label");
    _zoom_label->setAccessibleName("Zoom");
    _zoom_label->setFixedWidth(48);
    _zoom_label->setAlignment(Qt::AlignCenter);
    _zoom_label->setStyleSheet("color: #888; font-family: 'Segoe UI'; font-size: 11px;"
                               " background: transparent;");
    // Must follow the creation of _zoom_label, which it writes to without a null check.
    set_zoom_level(1.0);
    layout->addWidget(_zoom_label);
    layout->addSpacing(4);

    connect(add_action_button(layout, "Save", QSize(60, 30),
                              "QPushButton { background: #444; color: #ccc; font-size: 13px;"
                              " font-weight: bold; border: none; border-radius: 4px; }"
                              "QPushButton:hover { background: #555; }",
                              "Save Screenshot", "Ctrl+S"),
            &QPushButton::clicked, this, &AnnotationToolbar::save_clicked);
    layout->addSpacing(4);
    connect(add_action_button(layout, "Upload", QSize(80, 30),
                              "QPushButton { background: #0078d4; color: white; font-size: 13px;"
                              " font-weight: bold; border: none; border-radius: 4px; }"
                              "QPushButton:hover { background: #1a8ae6; }"
                              "QPushButton:pressed { background: #005a9e; }",
                              "Upload to Server", "Ctrl+U"),
            &QPushButton::clicked, this, &AnnotationToolbar::upload_clicked);
    layout->addSpacing(4);
    // Has to run before the menu button is made, as setMenu() below needs _menu to exist.
    _build_menu();
    add_action_button(layout, QString::fromUtf8("≡"), QSize(30, 30),
                      "QPushButton { background: #444; color: #ccc; font-size: 16px;"
                      " border: none; border-radius: 4px; }"
                      "QPushButton:hover { background: #555; }"
                      "QPushButton::menu-indicator { image: none; width: 0; }",
                      "Menu")
        ->setMenu(_menu);
}

// Each action is wired straight to a signal of the bar, so the bar carries out none of them
// itself. The text after a tab is only drawn in the menu's shortcut column; it registers no key.
void AnnotationToolbar::_build_menu() {
    _menu = new QMenu(this);
    // The menu grabs the pointer, so its button never hears that the pointer left.
    connect(_menu, &QMenu::aboutToShow, this, [] { _get_tooltip_mgr()->cancel(); });
    _menu->setStyleSheet("QMenu { background: #2a2a2a; color: #ddd; border: 1px solid #444;"
                         " border-radius: 4px; padding: 4px; }"
                         "QMenu::item { padding: 6px 20px; }"
                         "QMenu::item:selected { background: #0078d4; }"
                         "QMenu::separator { height: 1px; background: #444; margin: 4px 0; }");
    connect(_menu->addAction("Upload Settings..."), &QAction::triggered, this,
            &AnnotationToolbar::settings_clicked);
    connect(_menu->addAction("Settings..."), &QAction::triggered, this,
            &AnnotationToolbar::master_settings_clicked);
    _menu->addSeparator();
    connect(_menu->addAction("Copy to Clipboard\tCtrl+C"), &QAction::triggered, this,
            &AnnotationToolbar::copy_clicked);
    connect(_menu->addAction("Save As...\tCtrl+S"), &QAction::triggered, this,
            &AnnotationToolbar::save_clicked);
    _menu->addSeparator();
    connect(_menu->addAction("Keyboard Shortcuts..."), &QAction::triggered, this,
            &AnnotationToolbar::shortcuts_clicked);
    connect(_menu->addAction("Tutorial..."), &QAction::triggered, this,
            &AnnotationToolbar::tutorial_clicked);
    _menu->addSeparator();
    // A disabled entry serves as a plain version line that cannot be chosen.
    _menu->addAction(QString("Glimbrel v") + APP_VERSION)->setEnabled(false);
}

// Sets every button on each call, so the previously lit one goes off in the same pass. A kind that
// matches no button leaves them all off.
void AnnotationToolbar::set_active_tool(const QString& kind) {
    for (ToolButton* button : _tool_buttons)
        button->set_active(button->kind() == kind);
}

// The cast drops the fraction instead of rounding: 1.0 reads "100%", 0.125 gives 12.5 and reads
// "12%". The accessible description is updated along with the text so that screen readers get the
// same value.
void AnnotationToolbar::set_zoom_level(double factor) {
    const QString reading = QString::number(static_cast<int>(factor * 100)) + "%";
    _zoom_label->setText(reading);
    _zoom_label->setAccessibleDescription("Zoom level of the picture: " + reading);
}

// Tool and colour go back without tool_selected or color_changed. The slider is different: if it
// stood elsewhere, setValue() makes it emit width_changed(6); if it was already at index 2,
// nothing is emitted.
void AnnotationToolbar::show_defaults() {
    set_active_tool("arrow");
    _color = DEFAULT_COLOR;
    _swatch->set_color(_color);
    _slider->setValue(DEFAULT_WIDTH_INDEX);
}

QString AnnotationToolbar::current_tool() const {
    for (const ToolButton* button : _tool_buttons)
        if (button->isChecked())
            return button->kind();
    // No button is checked: callers get an empty string and must be ready for it.
    return {};
}

int AnnotationToolbar::current_width() const {
    return WIDTH_PRESETS[_slider->value()];
}

// The bar is brought up to date before the signal, so a slot that queries it sees the new choice.
void AnnotationToolbar::_on_tool_clicked(ToolButton* button) {
    set_active_tool(button->kind());
    emit tool_selected(button->kind());
}

// Opens the popup above the swatch, in screen coordinates, with a gap of 4 pixels: a swatch top at
// y = 900 and a popup height of 120 give 900 - 120 - 4 = 776. The height comes from sizeHint()
// because a widget not yet shown may not have its final size.
void AnnotationToolbar::_show_color_popup() {
    const QPoint at = _swatch->mapToGlobal(QPoint(0, 0));
    _popup->move(at.x(), at.y() - _popup->sizeHint().height() - 4);
    _popup->show();
}

void AnnotationToolbar::_on_color_selected(const QColor& color) {
    // Stored before the emit, so current_color() already returns the new colour inside connected
    // slots.
    _color = color;
    _swatch->set_color(color);
    emit color_changed(color);
}

} // namespace glimbrel::editor
