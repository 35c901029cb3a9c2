// Preferences: where and how screenshots are saved, the behaviour switches and the language
// text is read in.
#pragma once

#include "core/settings.h"
#include "settings_ui/settings_page.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace glimbrel::settings_ui {

class PreferencesPage : public QWidget, public SettingsPage {
    Q_OBJECT

  public:
    PreferencesPage(const settings::Record& record, QWidget* parent = nullptr);

    bool has_unsaved_edits() const override;
    void reload(const settings::Record& record) override;

  private:
    void _browse();
    void _save();
    // The page's keys as its fields hold them.
    settings::Record _values() const;

    QLineEdit* _save_dir;
    QComboBox* _format;
    QSpinBox* _quality;
    // The installed Tesseract languages, each with its name as data.
    QComboBox* _language;
    QLineEdit* _file_name;
    // In the order of the behaviour table, each with its settings key as object name.
    std::vector<QCheckBox*> _switches;
    // _values() when the page last showed or saved them.
    settings::Record _shown;
};

} // namespace glimbrel::settings_ui
