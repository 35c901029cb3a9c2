/*
 * Builds a form from a table of field specs and carries values between its inputs and a server
 * entry. The constructor makes one input per spec and records the pair in fields_, which the other
 * methods walk. load_config and get_config switch on the field's kind, so a new kind needs a case
 * in both. get_config does not refuse bad input but falls back or clamps, so check should run
 * before its result is stored.
 */
#include "settings_ui/server_form.h"

#include "settings_ui/form_label.h"
#include "settings_ui/record_values.h"
#include "settings_ui/server_list_rules.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QUrl>

namespace glimbrel::settings_ui {
namespace {

// The message in problem() spells this range out, so the two must change together.
constexpr int PORT_MIN = 1;
constexpr int PORT_MAX = 65535;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives the first string value whose key is_auth_header accepts. Missing headers, headers that are
// not an object, or no match all give an empty field.
QString auth_header_of(const upload::ServerEntry& entry) {
    const auto headers = entry.find("headers");
    if (headers == entry.end() || !headers->is_object())
        return {};
    for (auto it = headers->begin(); it != headers->end(); ++it)
        if (is_auth_header(it.key()) && it->is_string())
            return q(it->get<std::string>());
    return {};
}

bool is_web_address(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty();
}

} // namespace

// The type key and the specs are kept as pointers, not copied, so the string and the table must
// outlive the form.
ServerForm::ServerForm(const char* type_key, std::span<const FieldSpec> fields, FormVariant variant,
                       QWidget* parent)
    : QWidget(parent), type_key_(type_key) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(8);
    form->setHorizontalSpacing(FORM_COLUMN_GAP);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const FieldSpec& spec : fields) {
        Field field{&spec};
        // A flag has only a box and the other kinds have only an edit, which is why problem() and
        // show_note() test edit before using it.
        if (spec.kind == FieldKind::Flag) {
            field.box = new QCheckBox(QString::fromUtf8(spec.label), this);
            field.box->setObjectName(spec.key);
            // In the field column, under the fields it belongs with.
            form->addRow(new FormLabel({}, field.box, this), field.box);
            fields_.push_back(field);
            continue;
        }
        field.edit = new QLineEdit(this);
        field.edit->setObjectName(spec.key);
        // Only a null dialog placeholder falls back to the common one; an empty string counts as a
        // choice and shows no hint in the dialog.
        const char* placeholder = variant == FormVariant::SettingsDialog && spec.dialog_placeholder
                                      ? spec.dialog_placeholder
                                      : spec.placeholder;
        field.edit->setPlaceholderText(QString::fromUtf8(placeholder));
        if (spec.kind == FieldKind::Secret || spec.kind == FieldKind::AuthHeader)
            field.edit->setEchoMode(QLineEdit::Password);
        if (spec.kind == FieldKind::Port) {
            // Limits typing to six digits but not to the valid range: 70000 can be typed and is
            // caught later by problem().
            field.edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), field.edit));
            field.edit->setText(QString::number(spec.port));
        } else {
            field.edit->setText(QString::fromUtf8(spec.fallback));
        }
        form->addRow(new FormLabel(QString::fromUtf8(spec.label), field.edit, this),
                     notes_.wrap(field.edit, this));
        fields_.push_back(field);
    }
}

upload::ServerEntry ServerForm::get_config() const {
    upload::ServerEntry config = upload::ServerEntry::object();
    config["type"] = type_key_;
    for (const Field& field : fields_) {
        const FieldSpec& spec = *field.spec;
        switch (spec.kind) {
        case FieldKind::Text: {
            const QString text = field.edit->text().trimmed();
            // Text of spaces only counts as empty, so a region of "  " is stored as "auto".
            config[spec.key] = text.isEmpty() ? std::string(spec.fallback) : text.toStdString();
            break;
        }
        case FieldKind::Secret:
            config[spec.key] = field.edit->text().toStdString();
            break;
        case FieldKind::Port:
            // toInt gives 0 for empty text, which is clamped to 1, and 70000 becomes 65535.
            // check() reports both cases.
            config[spec.key] = std::clamp(field.edit->text().toInt(), PORT_MIN, PORT_MAX);
            break;
        case FieldKind::Flag:
            config[spec.key] = field.box->isChecked();
            break;
        case FieldKind::AuthHeader: {
            const QString text = field.edit->text().trimmed();
            // The key is written even when the field is blank, then with an empty object.
            config[spec.key] = upload::ServerEntry::object();
            if (!text.isEmpty())
                config[spec.key]["Authorization"] = text.toStdString();
            break;
        }
        }
    }
    return config;
}

void ServerForm::load_config(const upload::ServerEntry& entry) {
    for (const Field& field : fields_) {
        const FieldSpec& spec = *field.spec;
        switch (spec.kind) {
        case FieldKind::Text:
        case FieldKind::Secret:
            field.edit->setText(q(upload::text_or(entry, spec.key, spec.fallback)));
            break;
        case FieldKind::Port:
            field.edit->setText(
                QString::number(clamped_number(entry, spec.key, spec.port, PORT_MIN, PORT_MAX)));
            break;
        case FieldKind::Flag:
            field.box->setChecked(upload::flag_or(entry, spec.key, false));
            break;
        case FieldKind::AuthHeader:
            field.edit->setText(auth_header_of(entry));
            break;
        }
    }
    // Notes from an earlier check describe the values just replaced.
    notes_.clear();
}

// Returns the message to show, or an empty string when the input may be stored.
QString ServerForm::problem(const Field& field) const {
    const FieldSpec& spec = *field.spec;
    if (!field.edit)
        return {};
    const QString text = field.edit->text().trimmed();
    if (spec.kind == FieldKind::Port) {
        bool number = false;
        const int port = text.toInt(&number);
        if (!number || port < PORT_MIN || port > PORT_MAX)
            return QStringLiteral("Enter a port from 1 to 65535.");
    }
    // The text was trimmed above, as it is in get_config, so a trailing line break is dropped and
    // only one inside the value is refused.
    if (spec.kind == FieldKind::AuthHeader && text.contains(QRegularExpression("[\\r\\n]")))
        return QStringLiteral("The header may not hold a line break.");
    switch (spec.check) {
    case FieldCheck::None:
        break;
    // The key file is optional, so empty text passes. The home directory is expanded just for this
    // lookup and the message; get_config stores the path as typed. A directory does not count as a
    // file.
    case FieldCheck::ExistingFile: {
        if (text.isEmpty())
            break;
        const QString path = q(upload::expand_home(text.toStdString()));
        if (!QFileInfo(path).isFile())
            return QStringLiteral("No key file at %1.").arg(path);
        break;
    }
    // Empty text passes here; anything else falls through to the HttpUrl test, which would refuse
    // empty text.
    case FieldCheck::HttpUrlOrEmpty:
        if (text.isEmpty())
            break;
        [[fallthrough]];
    case FieldCheck::HttpUrl:
        if (!is_web_address(text))
            return QStringLiteral("Enter an address that starts with http:// or https://.");
        break;
    }
    return {};
}

bool ServerForm::check() {
    notes_.clear();
    bool valid = true;
    // Does not stop at the first problem, so each bad field gets its note. Going backwards makes
    // the topmost one the last shown.
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
        if (const QString text = problem(*it); !text.isEmpty()) {
            notes_.show(it->edit, text);
            valid = false;
        }
    return valid;
}

// Converting to std::string compares the characters; two const char* would compare addresses. An
// unknown key, or that of a flag, shows nothing.
void ServerForm::show_note(const char* key, const QString& text) {
    for (const Field& field : fields_)
        if (field.edit && std::string(field.spec->key) == key)
            notes_.show(field.edit, text);
}

} // namespace glimbrel::settings_ui
