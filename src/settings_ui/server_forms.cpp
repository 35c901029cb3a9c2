/*
 * Describes the fields of four server types as constant tables and hands each one to ServerForm,
 * which builds the rows and reads and writes the values. ServerForm keeps pointers into these
 * tables, which works because they live as long as the program. make_server_form chooses the class
 * by index, and form_label_texts collects labels from the same tables, so a field added to a table
 * reaches both the form and the label list.
 */
#include "settings_ui/server_forms.h"

#include "settings_ui/server_types.h"

namespace glimbrel::settings_ui {
namespace {

using K = FieldKind;
using C = FieldCheck;

constexpr const char* SITE_SCREENSHOTS = "e.g. https://example.com/screenshots";
// The settings dialog's field is narrower than the upload window's.
constexpr const char* SITE_SHOTS = "e.g. https://example.com/shots";

// Rows are filled by position in FieldSpec's member order, so the Port row spells out the members
// before its last one, 22, which is the initial value and the load default. The key path is
// checked only when it is filled in.
constexpr FieldSpec SFTP_FIELDS[] = {
    {"Host:", "host", K::Text, "", "e.g. myserver.com"},
    {"Port:", "port", K::Port, "", "", nullptr, C::None, 22},
    {"Username:", "username", K::Text, "", "e.g. root"},
    {"Password:", "password", K::Secret, "", "Leave empty if using SSH key"},
    {"SSH Key:", "key_path", K::Text, "", "e.g. ~/.ssh/id_rsa (optional)", nullptr,
     C::ExistingFile},
    {"Remote Dir:", "remote_dir", K::Text, "", "e.g. /var/www/html/screenshots"},
    {"URL Prefix:", "url_prefix", K::Text, "", SITE_SCREENSHOTS, SITE_SHOTS},
};

// A flag takes no fallback: its box starts unchecked, and a missing "use_tls" loads as false.
// Ticking it leaves the port as it is.
constexpr FieldSpec FTP_FIELDS[] = {
    {"Host:", "host", K::Text, "", "e.g. ftp.myserver.com"},
    {"Port:", "port", K::Port, "", "", nullptr, C::None, 21},
    {"Username:", "username", K::Text},
    {"Password:", "password", K::Secret},
    {"Use TLS/SSL (FTPS)", "use_tls", K::Flag},
    {"Remote Dir:", "remote_dir", K::Text, "", "e.g. /public_html/screenshots"},
    {"URL Prefix:", "url_prefix", K::Text, "", SITE_SCREENSHOTS, SITE_SHOTS},
};

// An empty endpoint is accepted, but a filled one must be an http or https address. A blank region
// is stored as "auto".
constexpr FieldSpec S3_FIELDS[] = {
    {"Endpoint:", "endpoint_url", K::Text, "", "e.g. https://ACCTID.r2.cloudflarestorage.com",
     nullptr, C::HttpUrlOrEmpty},
    {"Region:", "region", K::Text, "auto", "auto for R2, us-east-1 for AWS", "auto for R2"},
    {"Bucket:", "bucket", K::Text, "", "e.g. glimbrels"},
    {"Key ID:", "s3_key_id", K::Text, "", "Access Key ID"},
    {"Key Secret:", "s3_key_secret", K::Secret, "", "Secret Access Key"},
    {"Key Prefix:", "prefix", K::Text, "", "e.g. glimbrels (optional subfolder)",
     "e.g. glimbrels (optional)"},
    {"URL Prefix:", "url_prefix", K::Text, "", "e.g. https://example.com/glimbrels"},
};

// The upload address is the one field here that may not be empty. A blank field name is stored as
// "file", and its empty dialog placeholder leaves the settings dialog without a hint there.
constexpr FieldSpec HTTP_FIELDS[] = {
    {"Upload URL:", "upload_url", K::Text, "", "e.g. https://example.com/api/upload", nullptr,
     C::HttpUrl},
    {"Field Name:", "field_name", K::Text, "file", "Form field name for file", ""},
    {"Auth Header:", "headers", K::AuthHeader, "", "e.g. Bearer your-token-here"},
    {"Response Key:", "response_url_key", K::Text, "", "e.g. url (JSON key in response)",
     "e.g. url"},
    {"URL Prefix:", "url_prefix", K::Text, "", "Fallback if no response key"},
};

} // namespace

// Built on the first call and shared afterwards. Labels used by several tables, such as "Host:",
// appear more than once. Flags are left out because their text sits on the check box, not in the
// label column.
const QStringList& form_label_texts() {
    static const QStringList texts = [] {
        QStringList all{"Name:", "Type:"};
        using Fields = std::span<const FieldSpec>;
        // The tables differ in length and so in array type; the span gives them one type to loop
        // over.
        for (const Fields fields :
             {Fields(SFTP_FIELDS), Fields(FTP_FIELDS), Fields(S3_FIELDS), Fields(HTTP_FIELDS)})
            for (const FieldSpec& spec : fields)
                if (spec.kind != FieldKind::Flag)
                    all << QString::fromUtf8(spec.label);
        return all;
    }();
    return texts;
}

// The string becomes the entry's "type" in get_config.
ServerFormSFTP::ServerFormSFTP(FormVariant variant, QWidget* parent)
    : ServerForm("sftp", SFTP_FIELDS, variant, parent) {}

ServerFormFTP::ServerFormFTP(FormVariant variant, QWidget* parent)
    : ServerForm("ftp", FTP_FIELDS, variant, parent) {}

ServerFormS3::ServerFormS3(FormVariant variant, QWidget* parent)
    : ServerForm("s3", S3_FIELDS, variant, parent) {}

ServerFormHTTP::ServerFormHTTP(FormVariant variant, QWidget* parent)
    : ServerForm("http", HTTP_FIELDS, variant, parent) {}

// The index must be from 0 to 3 and is not checked here; 2 gives the S3 form. The parent owns the
// new form, and with a null parent the caller does.
ServerForm* make_server_form(int index, FormVariant variant, QWidget* parent) {
    using Make = ServerForm* (*)(FormVariant, QWidget*);
    // In the order of TYPE_LABELS.
    static constexpr Make MAKERS[] = {
        [](FormVariant v, QWidget* p) -> ServerForm* { return new ServerFormSFTP(v, p); },
        [](FormVariant v, QWidget* p) -> ServerForm* { return new ServerFormFTP(v, p); },
        [](FormVariant v, QWidget* p) -> ServerForm* { return new ServerFormS3(v, p); },
        [](FormVariant v, QWidget* p) -> ServerForm* { return new ServerFormHTTP(v, p); },
    };
    // Stops the build when a type is added to one list only. It compares counts, not order, so the
    // order has to be kept by hand.
    static_assert(std::size(MAKERS) == TYPE_LABELS.size());
    return MAKERS[index](variant, parent);
}

} // namespace glimbrel::settings_ui
