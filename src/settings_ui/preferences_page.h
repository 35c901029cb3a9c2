// Preferences: where and how screenshots are saved, and the behaviour switches.
#pragma once

#include "core/settings.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace glimbrel::settings_ui {

class PreferencesPage : public QWidget {
    Q_OBJECT

  public:
    PreferencesPage(const settings::Record& record, QWidget* parent = nullptr);

  private:
    void _browse();
    void _save();

    QLineEdit* _save_dir;
    QComboBox* _format;
    QSpinBox* _quality;
    // In the order of the behaviour table, each with its settings key as object name.
    std::vector<QCheckBox*> _switches;
};

} // namespace glimbrel::settings_ui
