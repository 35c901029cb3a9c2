/*
 * Shows the kept captures as rows, newest change first, in a single window. show_window() creates
 * that window or refreshes the one already open; refresh() asks the store for the captures and
 * rebuilds the whole list through _make_row(), whose buttons call the CaptureActions handed in or
 * the store itself. The buttons carry only a capture's id, and outcomes are shown in the status
 * line through _tell().
 */
#include "recent/recent_captures_window.h"

#include "net/url_text.h"
#include "platform/shell.h"
#include "recent/capture_store.h"
#include "widgets/list_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace glimbrel::recent {
namespace {

constexpr const char* ROW_BUTTON =
    "QPushButton { background: #333; color: #ccc; border: 1px solid #444; border-radius: 4px;"
    " font-size: 11px; padding: 0 8px; }"
    "QPushButton:hover, QPushButton:focus { background: #444; border-color: #0078d4; }";
constexpr const char* PRIMARY_BUTTON =
    "QPushButton { background: #0078d4; color: white; border: none; border-radius: 4px;"
    " font-size: 11px; font-weight: bold; padding: 0 8px; }"
    "QPushButton:hover, QPushButton:focus { background: #1a8ae6; }";
constexpr const char* DANGER_BUTTON =
    "QPushButton { background: #3a2020; color: #ff6b6b; border: 1px solid #553333;"
    " border-radius: 4px; font-size: 11px; padding: 0 8px; }"
    "QPushButton:hover, QPushButton:focus { background: #4a2828; }";
constexpr QSize THUMBNAIL_BOX(160, 90);

// Stored times are UTC, but this conversion yields local time, which is what the user sees.
QString shown_time(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss");
}

// The record is a file on disk: a right-to-left override in it must not turn what the user
// reads into something else.
QString visible(const QString& text) {
    return QString::fromStdString(net::visible_text(text.toStdString()));
}

// Saved and uploaded as far as the latest change: an edit after either is not in them.
QString state_of(const Capture& capture) {
    // With `saved` at 1000 and `updated` at 2000 the text gains "(changed since)"; with equal
    // times it doesn't. A capture neither saved nor uploaded and still open reads "Not saved ·
    // open in an editor".
    QStringList parts;
    if (capture.saved)
        parts << "Saved as " + visible(QFileInfo(capture.saved_path).fileName()) +
                     (capture.saved < capture.updated ? " (changed since)" : "");
    if (capture.uploaded)
        parts << "Uploaded " + visible(capture.uploaded_url);
    if (parts.isEmpty())
        parts << "Not saved";
    if (!capture.closed)
        parts << "open in an editor";
    return parts.join(QString::fromUtf8(" · "));
}

} // namespace

QPointer<RecentCapturesWindow> RecentCapturesWindow::_instance;

RecentCapturesWindow* RecentCapturesWindow::show_window(CaptureActions actions) {
    // A QPointer turns null when its window is destroyed, so this also holds after a deletion
    // elsewhere. When a window is already there, it keeps the actions it was built with.
    if (!_instance) {
        _instance = new RecentCapturesWindow(std::move(actions));
        _instance->show();
    } else {
        _instance->refresh();
    }
    _instance->raise();
    _instance->activateWindow();
    return _instance;
}

RecentCapturesWindow::RecentCapturesWindow(CaptureActions actions) : _actions(std::move(actions)) {
    const widgets::ListWindowFrame frame =
        widgets::build_list_window(*this, QString::fromUtf8("Recent Captures — Glimbrel"),
                                   "Recent Captures", QSize(560, 380), QSize(680, 520));
    _scroll = frame.scroll;
    _status = widgets::plain_label({}, "color: #888; font-size: 12px;", this);
    _status->setObjectName("recent_status");
    frame.bottom->insertWidget(0, _status, 1);
    connect(frame.refresh, &QPushButton::clicked, this, &RecentCapturesWindow::refresh);
    refresh();
}

void RecentCapturesWindow::refresh() {
    const auto [list, layout] = widgets::new_list("capture_list");
    const std::vector<Capture> captures = list_captures();
    if (captures.empty()) {
        widgets::add_empty_text(
            layout, "No recent captures yet.\nEvery capture you open in the editor is kept here.",
            "empty_captures");
    } else {
        for (const Capture& capture : captures)
            layout->addWidget(_make_row(capture, list));
        layout->addStretch();
    }
    _scroll->setWidget(list); // deletes the previous list
}

QWidget* RecentCapturesWindow::_make_row(const Capture& capture, QWidget* parent) {
    // Copied because the button handlers run long after refresh() has let go of the captures it
    // listed.
    const std::string id = capture.id;
    const QString time = shown_time(capture.created);
    auto* row = new QFrame(parent);
    row->setObjectName("capture_row");
    row->setProperty("capture_id", QString::fromStdString(id));
    row->setStyleSheet("#capture_row { background: #2a2a2a; border-radius: 6px; }");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 12, 6);
    layout->setSpacing(10);

    auto* thumbnail = new QLabel(row);
    thumbnail->setFixedSize(THUMBNAIL_BOX);
    thumbnail->setAlignment(Qt::AlignCenter);
    thumbnail->setAccessibleName("Capture of " + time);
    // May be the full picture when there is no thumbnail yet. If the image doesn't load, the label
    // stays blank but keeps its fixed size, so the rows still line up.
    const QImage image(QString::fromStdString(thumbnail_path(capture).string()));
    if (!image.isNull())
        thumbnail->setPixmap(QPixmap::fromImage(
            image.scaled(THUMBNAIL_BOX, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(thumbnail);

    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    text->addWidget(widgets::plain_label(time, "color: #ddd; font-size: 12px;", row));
    auto* state = widgets::plain_label(state_of(capture), "color: #888; font-size: 11px;", row);
    state->setObjectName("capture_state");
    state->setWordWrap(true);
    // An ignored width hint keeps a long URL or file name from widening the row; the text wraps
    // within the space left.
    state->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(state);
    text->addWidget(widgets::plain_label(
        QString("%1 × %2").arg(capture.size.width()).arg(capture.size.height()),
        "color: #666; font-size: 10px;", row));
    layout->addLayout(text, 1);

    const auto button = [&](const QString& label, const char* style, auto action) {
        auto* b = new QPushButton(label, row);
        b->setFixedHeight(26);
        b->setStyleSheet(style);
        b->setAccessibleName(label + " the capture of " + time);
        // `this` as context ends the connection with the window, so no handler runs on a destroyed
        // one.
        connect(b, &QPushButton::clicked, this, action);
        layout->addWidget(b);
    };
    button("Open", PRIMARY_BUTTON, [this, id] {
        if (_actions.open)
            _actions.open(id);
    });
    button("Copy", ROW_BUTTON, [this, id] {
        // The test comes first because calling an empty std::function throws; a missing action is
        // reported like a failed copy.
        _tell(_actions.copy && _actions.copy(id) ? "Copied to the clipboard."
                                                 : "Could not copy the capture.");
    });
    button("Save", ROW_BUTTON, [this, id] {
        if (!_actions.save)
            return;
        if (const auto path = _actions.save(id, this)) {
            refresh();
            _tell("Saved as " + *path);
        }
    });
    button("Delete", DANGER_BUTTON, [this, id, row] {
        // Only queues the deletion, yet a refresh right after won't show the row again, because
        // list_captures() takes pending removals into account. The row goes through deleteLater()
        // since the clicked button is its child and is still delivering its signal.
        remove_capture(id);
        row->hide();
        row->deleteLater();
        _tell("Deleted.");
    });
    button("Reveal", ROW_BUTTON, [this] {
        if (!platform::open_folder(captures_dir().string()))
            _tell("No file manager could show " + QString::fromStdString(captures_dir().string()));
    });
    return row;
}

void RecentCapturesWindow::_tell(const QString& text) {
    _status->setText(text);
}

void RecentCapturesWindow::closeEvent(QCloseEvent* event) {
    // Cleared at once, so the next show_window() builds a new window even if this one still
    // exists; the comparison keeps a closing window from clearing a newer one's entry.
    if (_instance == this)
        _instance = nullptr;
    QWidget::closeEvent(event);
}

} // namespace glimbrel::recent
