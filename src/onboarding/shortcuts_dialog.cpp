/*
 * Builds the window that lists the keyboard shortcuts. shortcut_groups() yields the titles and
 * rows, mostly fixed text, with the global hotkeys looked up in the settings record. The
 * constructor turns each group into a ShortcutGroup inside a scroll area, between a heading and a
 * Close button. The settings are read once, during construction, so an open window does not follow
 * later changes. show_shortcuts() is the way in for callers and leaves it to
 * show_single_instance() whether a new window is made.
 */
#include "onboarding/shortcuts_dialog.h"

#include "core/settings.h"
#include "hotkeys/hotkey_ids.h"
#include "hotkeys/hotkey_settings.h"
#include "onboarding/fonts.h"
#include "onboarding/shortcut_group.h"
#include "widgets/app_icon.h"
#include "widgets/single_instance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace glimbrel::onboarding {
namespace {

struct GroupContent {
    QString title;
    QList<Shortcut> shortcuts;
};

QList<GroupContent> shortcut_groups(const settings::Record& record) {
    // The fixed rows are plain text tied to no key handling, so a changed editor shortcut must be
    // changed here by hand. Only the last group asks the record.
    const auto hotkey = [&record](int id) { return hotkeys::configured_combination(record, id); };
    return {
        {"Annotation Tools",
         {{"A", "Arrow"},
          {"Shift+A", "Arrow + Text"},
          {"L", "Line"},
          {"R", "Rectangle"},
          {"E", "Ellipse"},
          {"P", "Pen"},
          {"M", "Highlighter / Marker"},
          {"T", "Text"},
          {"Shift+T", "Bold Text"},
          {"B", "Blur"},
          {"C", "Crop"},
          {"N", "Numbering"}}},
        {"Drawing Modifiers",
         {{"Shift", "Straight lines, perfect squares/circles"},
          {"Ctrl", "Filled rectangles and ellipses"},
          {"Alt", "Draw shapes from center"}}},
        {"Editing",
         {{"Click", "Select annotation"},
          {"Double-Click", "Edit text annotation"},
          {"Drag", "Move selected annotation"},
          {"Handles", "Resize selected annotation"},
          {"←↑→↓", "Nudge 1px"},
          {"Shift+Arrows", "Nudge 10px"},
          {"Delete", "Remove selected"},
          {"Ctrl+A", "Select last annotation"},
          {"Ctrl+D", "Duplicate selected"},
          {"Esc", "Finish text, or clear the selection"},
          {"Shift+R", "Redact secrets"}}},
        {"File & Clipboard",
         {{"Ctrl+C", "Copy canvas to clipboard"},
          {"Ctrl+Shift+C", "Copy and close the editor"},
          {"Ctrl+V", "Paste text as an annotation"},
          {"Ctrl+S", "Save screenshot"},
          {"Ctrl+U", "Upload screenshot"},
          {"Ctrl+P", "Pin to the screen"},
          {"Ctrl+Shift+O", "Copy the text of the picture"},
          {"Shift+Q", "Read a QR or bar code"},
          {"Ctrl+Shift+T", "Reopen the capture closed last"}}},
        {"Undo & Redo",
         {{"Ctrl+Z", "Undo"}, {"Ctrl+Y", "Redo"}, {"Ctrl+Shift+Z", "Redo (alternative)"}}},
        {"Zoom",
         {{"Ctrl+Scroll", "Zoom in/out"},
          {"Ctrl+0", "Fit to window"},
          {"Ctrl+1", "Zoom to 100%"},
          {"Ctrl+=", "Zoom in"},
          {"Ctrl+-", "Zoom out"}}},
        {"Global Hotkeys (Customizable)",
         {{hotkey(hotkeys::HOTKEY_REGION), "Capture region"},
          {hotkey(hotkeys::HOTKEY_FULLSCREEN), "Capture full screen"},
          {hotkey(hotkeys::HOTKEY_UPLOAD_REGION), "Capture region + upload"},
          {hotkey(hotkeys::HOTKEY_OPEN_CLIPBOARD), "Open clipboard image"},
          {hotkey(hotkeys::HOTKEY_OPEN_LATEST), "Open newest saved image"}}},
    };
}

constexpr const char* SCROLL_STYLE =
    "QScrollArea { border: none; background: transparent; }"
    "QScrollBar:vertical { width: 8px; background: #1a1a22; margin: 0px; }"
    "QScrollBar::handle:vertical { background: #444; border-radius: 4px; min-height: 20px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

constexpr const char* CLOSE_STYLE =
    "QPushButton { background: #333340; color: #ccc; border: none; border-radius: 6px; }"
    "QPushButton:hover { background: #404050; }";

} // namespace

ShortcutsDialog::ShortcutsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Keyboard Shortcuts");
    setWindowIcon(widgets::get_app_icon());
    setMinimumSize(440, 580);
    // The dark background comes from the palette and not from a style sheet, which would be passed
    // on to the child widgets.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x1a, 0x1a, 0x22));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(0);

    auto* heading = new QLabel("Keyboard Shortcuts");
    heading->setFont(point_font(UI_FACE, 16, QFont::Bold));
    heading->setStyleSheet("color: white; background: transparent; padding: 0px 20px;");
    column->addWidget(heading);
    column->addSpacing(16);

    auto* scroll = new QScrollArea;
    scroll->setAccessibleName("Keyboard shortcuts");
    scroll->setStyleSheet(SCROLL_STYLE);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the groups are fitted to it and the horizontal
    // bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName("shortcutsContent");
    // QScrollArea::setWidget() makes its widget fill its own background; the transparent rule lets
    // the dark window show through. The selector by object name keeps the rule from the groups
    // inside.
    content->setStyleSheet("#shortcutsContent { background: transparent; }");
    auto* groups = new QVBoxLayout(content);
    groups->setContentsMargins(4, 0, 4, 0);
    groups->setSpacing(8);
    // The returned list owns its strings, so it does not matter that the temporary record is gone
    // while the loop runs.
    for (const GroupContent& group : shortcut_groups(settings::load_settings())) {
        auto* widget = new ShortcutGroup(group.title, group.shortcuts);
        groups->addWidget(widget);
        // Kept for groups() only; the widgets belong to the content widget through its layout.
        _groups << widget;
    }
    // Takes up spare height at the end, so the groups stay together at the top.
    groups->addStretch();
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch factor gives extra height to the list, while heading and button row keep theirs.
    column->addWidget(scroll, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 12, 20, 0);
    row->addStretch();
    auto* close = new QPushButton("Close");
    close->setFixedSize(100, 36);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(CLOSE_STYLE);
    close->setFont(pixel_font(UI_FACE, 13));
    // A push button in a QDialog is an auto-default one unless told otherwise, and Enter could
    // then press it and close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    row->addWidget(close);
    column->addLayout(row);
}

QDialog* show_shortcuts(QPointer<QWidget>& slot, QWidget* parent) {
    // `parent` is used only inside the lambda, so it matters just when a window is made, not when
    // one is raised. The cast gives null if `slot` holds a widget that is no QDialog, so a slot
    // should be kept for this window alone.
    return qobject_cast<QDialog*>(widgets::show_single_instance(
        slot, [parent]() -> QWidget* { return new ShortcutsDialog(parent); }));
}

} // namespace glimbrel::onboarding
