// A form that edits one upload-server entry of one type. Each form is a table of fields
// (server_forms.h); this class builds the rows and moves values between them and entries.
#pragma once

#include "settings_ui/field_notes.h"
#include "upload/server_entry.h"

#include <QWidget>

#include <span>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace glimbrel::settings_ui {

// The settings dialog's Upload page shows a few shorter placeholders than the window.
enum class FormVariant { UploadWindow, SettingsDialog };

enum class FieldKind {
    Text,       // trimmed; an empty field gives the fallback
    Secret,     // masked, taken exactly as typed
    Port,       // digits, 1 to 65535
    Flag,       // a check box that carries its label
    AuthHeader, // masked; the Authorization value of `headers`
};

// What an input must be before it may be stored.
enum class FieldCheck { None, ExistingFile, HttpUrl, HttpUrlOrEmpty };

struct FieldSpec {
    const char* label;
    const char* key;
    FieldKind kind;
    const char* fallback = ""; // initial text, load default and what an empty field gives
    const char* placeholder = "";
    const char* dialog_placeholder = nullptr; // the settings-dialog variant's; null: the same
    FieldCheck check = FieldCheck::None;
    int port = 0; // initial value and load default of a Port field
};

class ServerForm : public QWidget {
    Q_OBJECT

  public:
    const char* type_key() const { return type_key_; }

    // `type` and one value per field.
    upload::ServerEntry get_config() const;
    // Every field from the entry; a missing key gives the field's load default.
    void load_config(const upload::ServerEntry& entry);
    // Puts a message at each field whose input cannot be stored; true when there is none.
    bool check();
    // A message at the field of `key` (for problems found outside the form).
    void show_note(const char* key, const QString& text);

  protected:
    ServerForm(const char* type_key, std::span<const FieldSpec> fields, FormVariant variant,
               QWidget* parent);

  private:
    struct Field {
        const FieldSpec* spec;
        QLineEdit* edit = nullptr;
        QCheckBox* box = nullptr;
    };

    QString problem(const Field& field) const;

    const char* type_key_;
    std::vector<Field> fields_;
    FieldNotes notes_;
};

} // namespace glimbrel::settings_ui
