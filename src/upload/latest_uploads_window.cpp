#include "upload/latest_uploads_window.h"

#include "core/logging.h"
#include "net/url_text.h"
#include "platform/shell.h"
#include "upload/upload_history.h"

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

constexpr const char* SECONDARY_BUTTON =
    "QPushButton { background: #333; color: #ccc; border: 1px solid #444; border-radius: 4px;"
    " font-size: %1px; }"
    "QPushButton:hover { background: #444; }";

QLabel* make_label(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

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
    auto* link_label = make_label(shown, "color: #5baaff; font-size: 12px;", row);
    link_label->setObjectName("row_link");
    link_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long link is cut at the row's end rather than pushing the buttons out of sight.
    link_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(link_label);
    const QString time =
        entry.ts ? QDateTime::fromSecsSinceEpoch(entry.ts).toString("yyyy-MM-dd HH:mm") : "";
    auto* time_label = make_label(time, "color: #666; font-size: 10px;", row);
    time_label->setObjectName("row_time");
    text->addWidget(time_label);
    layout->addLayout(text, 1);

    auto* copy = new QPushButton("Copy", row);
    copy->setFixedSize(54, 26);
    copy->setStyleSheet("QPushButton { background: #0078d4; color: white; border: none;"
                        " border-radius: 4px; font-size: 11px; font-weight: bold; }"
                        "QPushButton:hover { background: #1a8ae6; }");
    QObject::connect(copy, &QPushButton::clicked, row,
                     [link] { QGuiApplication::clipboard()->setText(link); });
    layout->addWidget(copy);

    auto* open = new QPushButton("Open", row);
    open->setFixedSize(48, 26);
    open->setStyleSheet(QString(SECONDARY_BUTTON).arg(11));
    QObject::connect(open, &QPushButton::clicked, row, [link] { open_link(link); });
    layout->addWidget(open);
    return row;
}

} // namespace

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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Latest Uploads — Glimbrel"));
    setMinimumSize(480, 360);
    resize(520, 440);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor("#1e1e1e"));
    colours.setColor(QPalette::WindowText, QColor("#ddd"));
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(
        make_label("Latest Uploads", "color: white; font-size: 15px; font-weight: bold;", this));

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(
        "QScrollArea { background: #1e1e1e; border: none; }"
        "QScrollBar:vertical { background: #2a2a2a; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #555; border-radius: 4px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
    layout->addWidget(_scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* refresh_button = new QPushButton("Refresh", this);
    refresh_button->setFixedSize(80, 28);
    refresh_button->setStyleSheet(QString(SECONDARY_BUTTON).arg(12));
    connect(refresh_button, &QPushButton::clicked, this, &LatestUploadsWindow::refresh);
    buttons->addWidget(refresh_button);
    layout->addLayout(buttons);

    refresh();
}

void LatestUploadsWindow::refresh() {
    auto* list = new QWidget();
    list->setObjectName("upload_list");
    list->setStyleSheet("#upload_list { background: #1e1e1e; }");
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(6);

    const std::vector<UploadEntry> history = load_upload_history();
    if (history.empty()) {
        auto* empty =
            make_label("No uploads yet.\nUploads will appear here after you use the Upload button.",
                       "color: #666; font-size: 12px; padding: 40px;", list);
        empty->setObjectName("empty_history");
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        layout->addWidget(empty);
    } else {
        for (const UploadEntry& entry : history)
            layout->addWidget(make_row(entry, list));
        layout->addStretch();
    }
    _scroll->setWidget(list); // deletes the previous list
}

void LatestUploadsWindow::closeEvent(QCloseEvent* event) {
    if (_instance == this)
        _instance = nullptr;
    QWidget::closeEvent(event);
}

} // namespace glimbrel::upload
