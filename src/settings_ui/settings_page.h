// A page of the settings dialog that shows part of settings.json: it can tell whether the
// user changed what it shows since it last showed or saved it, and show a record anew.
#pragma once

#include "core/settings.h"

namespace glimbrel::settings_ui {

class SettingsPage {
  public:
    virtual ~SettingsPage() = default;
    virtual bool has_unsaved_edits() const = 0;
    // Shows `record` in place of what the page showed; its edits are dropped.
    virtual void reload(const settings::Record& record) = 0;
};

} // namespace glimbrel::settings_ui
