/*
 * Builds the whole page once, in the constructor: a group of labels describing the application,
 * then a group with two buttons. The page keeps no pointers to these widgets and does no work on a
 * click; it only turns each click into one of its own signals. Widgets and layouts belong to their
 * Qt parents, so they go away with the page.
 */
#include "settings_ui/about_page.h"

#include "core/build_info.h"
#include "settings_ui/dialog_style.h"
#include "settings_ui/page_frame.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {

AboutPage::AboutPage(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* layout = frame_page(this, "About", "Application information and support");
    const QString version = QString::fromLatin1(APP_VERSION);

    auto* application = new QGroupBox("Application", this);
    auto* info = new QVBoxLayout(application);
    info->setSpacing(10);
    auto* name = new QLabel("Glimbrel v" + version, application);
    name->setStyleSheet(
        "font-family: 'Segoe UI'; font-size: 16pt; font-weight: bold; color: white;");
    info->addWidget(name);
    auto* tagline = new QLabel("Screenshot Perfected", application);
    tagline->setStyleSheet("color: #666; font-size: 12px;");
    info->addWidget(tagline);
    info->addSpacing(8);
    // All four values go through one arg() call, which replaces the markers in a single pass, so a
    // percent sign inside the platform name is not taken for a marker. Of the service base URL
    // just the host is shown, without scheme, port or path.
    auto* details =
        new QLabel(QString("Version: %1\nPlatform: %2\nBuilt with: Qt %3 and C++20\nWebsite: %4")
                       .arg(version, QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()),
                            QUrl(QString::fromStdString(api_base())).host()),
                   application);
    details->setObjectName("about_details");
    details->setTextFormat(Qt::PlainText);
    details->setStyleSheet("color: #999; font-size: 11px;");
    info->addWidget(details);
    layout->addWidget(application);

    auto* actions = new QGroupBox("Actions", this);
    auto* buttons = new QVBoxLayout(actions);
    buttons->setSpacing(8);
    auto* check = make_button("Check for Updates", ButtonRole::Plain, actions);
    auto* tutorial = make_button("Replay Tutorial", ButtonRole::Plain, actions);
    for (QPushButton* button : {check, tutorial}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    // A lambda is needed because clicked carries a checked flag, while this signal has to carry
    // the button itself.
    connect(check, &QPushButton::clicked, this,
            [this, check] { emit check_for_updates_clicked(check); });
    connect(tutorial, &QPushButton::clicked, this, &AboutPage::replay_tutorial_clicked);
    layout->addWidget(actions);
    layout->addStretch(1);
}

} // namespace glimbrel::settings_ui
