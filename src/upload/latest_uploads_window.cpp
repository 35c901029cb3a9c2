#include "upload/latest_uploads_window.h"

#include "core/logging.h"
#include "net/url_text.h"
#include "platform/shell.h"
#include "upload/notification_presets.h"
#include "upload/upload_history.h"
#include "widgets/list_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace glimbrel::upload {

namespace {

// %1 is the font size in pixels, filled in with arg() where a button is made.
constexpr const char* SECONDARY_BUTTON =
    "QPushButton { background: #333; color: #ccc; border: 1px solid #444; border-radius: 4px;"
    " font-size: %1px; }"
    "QPushButton:hover { background: #444; }";

// Links come from upload servers; only web addresses go to the browser.
void open_link(const QString& link) {
    if (const auto problem = net::link_problem(link.toStdString()))
        log::get("glimbrel")->warn("Not opening a link from the history: {}", *problem);
    else
        platform::open_url(link.toStdString());
}

QWidget* make_row(const UploadEntry& entry, QWidget* parent) {
    const QString link = QString::fromStdString(entry.url);
    // The history file is outside input: a right-to-left override in it must not turn
    // the address the user reads into another one.
    const QString shown = QString::fromStdString(net::visible_text(entry.url));
    auto* row = new QFrame(parent);
    row->setObjectName("upload_row");
    row->setFixedHeight(56);
    row->setStyleSheet("#upload_row { background: #2a2a2a; border-radius: 6px; }");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);

    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    auto* link_label = widgets::plain_label(shown, "color: #5baaff; font-size: 12px;", row);
    link_label->setObjectName("row_link");
    link_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long link is cut at the row's end rather than pushing the buttons out of sight.
    link_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(link_label);
    const QString time =
        entry.ts ? QDateTime::fromSecsSinceEpoch(entry.ts).toString("yyyy-MM-dd HH:mm") : "";
    auto* time_label = widgets::plain_label(time, "color: #666; font-size: 10px;", row);
    time_label->setObjectName("row_time");
    text->addWidget(time_label);
    layout->addLayout(text, 1);

    auto* copy = new QPushButton("Copy", row);
    copy->setFixedSize(54, 26);
    copy->setStyleSheet("QPushButton { background: #0078d4; color: white; border: none;"
                        " border-radius: 4px; font-size: 11px; font-weight: bold; }"
                        "QPushButton:hover { background: #1a8ae6; }");
    QObject::connect(copy, &QPushButton::clicked, row, [link] {
        QGuiApplication::clipboard()->setText(link);
        show_confirmation("Link copied", shorten_link(link));
    });
    layout->addWidget(copy);

    auto* open = new QPushButton("Open", row);
    open->setFixedSize(48, 26);
    open->setStyleSheet(QString(SECONDARY_BUTTON).arg(11));
    QObject::connect(open, &QPushButton::clicked, row, [link] { open_link(link); });
    layout->addWidget(open);
    return row;
}

} // namespace

// A QPointer turns null by itself when the window is destroyed, so show_window() cannot find a
// dangling address here.
QPointer<LatestUploadsWindow> LatestUploadsWindow::_instance;

LatestUploadsWindow* LatestUploadsWindow::show_window() {
    if (_instance) {
        _instance->raise();
        _instance->activateWindow();
        _instance->refresh();
        return _instance;
    }
    _instance = new LatestUploadsWindow();
    _instance->show();
    _instance->raise();
    _instance->activateWindow();
    return _instance;
}

LatestUploadsWindow::LatestUploadsWindow() {
    const widgets::ListWindowFrame frame =
        widgets::build_list_window(*this, QString::fromUtf8("Latest Uploads — Glimbrel"),
                                   "Latest Uploads", QSize(480, 360), QSize(520, 440));
    _scroll = frame.scroll;
    connect(frame.refresh, &QPushButton::clicked, this, &LatestUploadsWindow::refresh);
    refresh();
}

void LatestUploadsWindow::refresh() {
    const auto [list, layout] = widgets::new_list("upload_list");
    const std::vector<UploadEntry> history = load_upload_history();
    if (history.empty()) {
        widgets::add_empty_text(
            layout, "No uploads yet.\nUploads will appear here after you use the Upload button.",
            "empty_history");
    } else {
        for (const UploadEntry& entry : history)
            layout->addWidget(make_row(entry, list));
        layout->addStretch();
    }
    _scroll->setWidget(list); // deletes the previous list
}

void LatestUploadsWindow::closeEvent(QCloseEvent* event) {
    // Deletion on close waits for the event loop, so the pointer would stay set for a while and
    // show_window() could bring back a window about to vanish. The comparison keeps a closing
    // window from clearing the pointer to a newer one.
    if (_instance == this)
        _instance = nullptr;
    QWidget::closeEvent(event);
}

} // namespace glimbrel::upload
