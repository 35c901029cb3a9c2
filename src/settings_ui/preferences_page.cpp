#include "settings_ui/preferences_page.h"

#include "settings_ui/dialog_style.h"
#include "settings_ui/page_frame.h"
#include "settings_ui/record_values.h"
#include "settings_ui/saving.h"
#include "textscan/ocr.h"
#include "upload/server_entry.h"
#include "widgets/running_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {
namespace {

struct Switch {
    const char* key;
    const char* label;
    const char* note = nullptr; // a muted line under the box
    bool on_by_default = true;
};

constexpr Switch SWITCHES[] = {
    {"auto_copy_url", "Auto-copy upload URL to clipboard"},
    {"show_notifications", "Show upload toast notifications"},
    {"auto_copy_screenshot", "Auto-copy screenshot to clipboard on capture"},
    {"check_updates", "Automatically check for updates on startup"},
    {"auto_install_updates", "Silently download and install updates when available"},
    {"capture_include_own_windows", "Include Glimbrel windows in screenshots",
     "So you can capture your own editor or settings."},
    {"take_selection_on_release", "Take the selection on release",
     "Off: adjust it first, then Enter or a double-click takes it."},
    {"save_without_asking", "Save without asking",
     "Ctrl+S writes into the folder above under the file name above.", false},
    {"telemetry_enabled", "Send anonymous usage statistics"},
    {"redact_before_upload", "Redact before every upload",
     "Covers e-mail addresses, tokens and other secrets found before anything is sent.", false},
};

constexpr const char* DEFAULT_FILE_NAME = "Glimbrel {date} {time}";

constexpr int QUALITY_MIN = 50;
constexpr int QUALITY_MAX = 100;

} // namespace

PreferencesPage::PreferencesPage(const settings::Record& record, QWidget* parent)
    : QWidget(parent), _save_dir(new QLineEdit(this)), _format(new QComboBox(this)),
      _quality(new QSpinBox(this)), _language(new QComboBox(this)),
      _file_name(new QLineEdit(this)) {
    QVBoxLayout* layout =
        frame_page(this, "Preferences", "Screenshot saving, capture behavior, and app preferences");

    auto* shots = new QGroupBox("Screenshots", this);
    auto* rows = new QFormLayout(shots);
    rows->setVerticalSpacing(10);
    _save_dir->setObjectName("save_dir");
    _save_dir->setReadOnly(true);
    auto* browse = make_button("Browse...", ButtonRole::Plain, shots);
    connect(browse, &QPushButton::clicked, this, &PreferencesPage::_browse);
    auto* folder = new QHBoxLayout();
    folder->addWidget(_save_dir, 1);
    folder->addWidget(browse);
    rows->addRow("Save to:", folder);

    _format->setObjectName("image_format");
    _format->addItem("PNG (lossless)", "png");
    _format->addItem("JPEG (smaller)", "jpg");
    rows->addRow("Default format:", _format);

    _quality->setObjectName("jpeg_quality");
    _quality->setRange(QUALITY_MIN, QUALITY_MAX);
    _quality->setSuffix("%");
    rows->addRow("JPEG quality:", _quality);

    _file_name->setObjectName("file_name_pattern");
    _file_name->setPlaceholderText(DEFAULT_FILE_NAME);
    _file_name->setToolTip("{date}, {time}, {counter} and {title} (the window's title) are "
                           "filled in when a screenshot is saved");
    _file_name->setAccessibleName("File name");
    rows->addRow("File name:", _file_name);
    layout->addWidget(shots);

    auto* reading = new QGroupBox("Text in pictures", this);
    auto* reading_rows = new QFormLayout(reading);
    _language->setObjectName("ocr_language");
    _language->setAccessibleName("Text recognition language");
    for (const QString& installed : textscan::installed_languages())
        _language->addItem(installed, installed);
    reading_rows->addRow("Language:", _language);
    if (_language->count() == 0) {
        auto* missing = new QLabel("No language is installed for reading text: install the "
                                   "package tesseract-ocr-eng (or another tesseract-ocr-*).",
                                   reading);
        missing->setWordWrap(true);
        reading_rows->addRow(missing);
    }
    layout->addWidget(reading);

    auto* behavior = new QGroupBox("Behavior", this);
    auto* checks = new QVBoxLayout(behavior);
    checks->setSpacing(10);
    for (const Switch& entry : SWITCHES) {
        auto* box = new QCheckBox(entry.label, behavior);
        box->setObjectName(entry.key);
        checks->addWidget(box);
        if (entry.note) {
            auto* note = new QLabel(entry.note, behavior);
            note->setWordWrap(true);
            note->setStyleSheet("color: #888; font-size: 11px;");
            // Under the box's text, not under its indicator.
            note->setContentsMargins(24, 0, 0, 0);
            box->setAccessibleDescription(note->text());
            checks->addSpacing(-8);
            checks->addWidget(note);
        }
        _switches.push_back(box);
    }
    layout->addWidget(behavior);
    layout->addStretch(1);

    auto* save = make_button("Save Changes", ButtonRole::Primary, this);
    connect(save, &QPushButton::clicked, this, &PreferencesPage::_save);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    bottom->addWidget(save);
    layout->addLayout(bottom);
    reload(record);
}

void PreferencesPage::reload(const settings::Record& record) {
    // A folder stored with either separator reads the same; it shows, and is saved again, as
    // the system writes paths.
    _save_dir->setText(
        QDir::toNativeSeparators(QString::fromStdString(upload::text_or(record, "save_dir", ""))));
    _format->setCurrentIndex(std::max(0, _format->findData(QString::fromStdString(
                                             upload::text_or(record, "image_format", "png")))));
    _quality->setValue(clamped_number(record, "jpeg_quality", 92, QUALITY_MIN, QUALITY_MAX));
    _file_name->setText(
        QString::fromStdString(upload::text_or(record, "file_name_pattern", DEFAULT_FILE_NAME)));
    for (std::size_t i = 0; i < _switches.size(); ++i)
        _switches[i]->setChecked(
            upload::flag_or(record, SWITCHES[i].key, SWITCHES[i].on_by_default));
    const QString language =
        QString::fromStdString(upload::text_or(record, "ocr_language", textscan::DEFAULT_LANGUAGE));
    if (_language->findData(language) < 0)
        _language->addItem(language + " (not installed)", language);
    _language->setCurrentIndex(_language->findData(language));
    _shown = _values();
}

bool PreferencesPage::has_unsaved_edits() const {
    return _values() != _shown;
}

settings::Record PreferencesPage::_values() const {
    settings::Record values = settings::Record::object();
    values["save_dir"] = _save_dir->text().toStdString();
    values["image_format"] = _format->currentData().toString().toStdString();
    values["jpeg_quality"] = _quality->value();
    const QString file_name = _file_name->text().trimmed();
    values["file_name_pattern"] =
        (file_name.isEmpty() ? QString(DEFAULT_FILE_NAME) : file_name).toStdString();
    for (const QCheckBox* box : _switches)
        values[box->objectName().toStdString()] = box->isChecked();
    values["ocr_language"] = _language->currentData().toString().toStdString();
    return values;
}

void PreferencesPage::_browse() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, "Select Save Directory", _save_dir->text());
    if (!folder.isEmpty())
        _save_dir->setText(QDir::toNativeSeparators(folder));
}

void PreferencesPage::_save() {
    settings::Record record = settings::load_settings();
    const settings::Record values = _values();
    for (const auto& [key, value] : values.items())
        record[key] = value;
    if (!store_or_warn(this, "preferences", [&] { settings::save_settings(record); }))
        return;
    _shown = values;
    widgets::ask_controller("set_usage_statistics",
                            Q_ARG(bool, record["telemetry_enabled"].get<bool>()));
    show_message(this, QMessageBox::Information, "Saved", "Preferences saved.");
}

} // namespace glimbrel::settings_ui
