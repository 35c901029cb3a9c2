// The four server forms: every key goes in and out unchanged, text is trimmed but secrets
// are not, missing keys give the load defaults, ports are clamped, and input that cannot be
// stored is refused with a message at its field.
#include "settings_ui/server_forms.h"
#include "settings_ui/server_types.h"

#include "dialog_probe.h"
#include "test_profile.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace glimbrel::settings_ui;
using glimbrel::upload::ServerEntry;

namespace {

// The form is made without a Qt parent, so the returned unique_ptr is its owner and deletes it at
// the end of the test.
std::unique_ptr<ServerForm> form_of(const QString& type,
                                    FormVariant variant = FormVariant::UploadWindow) {
    // The factory takes a position in the selector, not a key, so each test that names a type by
    // its key also depends on type_index giving the matching position.
    const int index = type_index(type.toStdString());
    return std::unique_ptr<ServerForm>(make_server_form(index, variant, nullptr));
}

// Entries are compared as JSON text so that a failing QCOMPARE prints both sides in full. It also
// makes value types count: the number 22 and the text "22" dump differently.
QString dump(const ServerEntry& entry) {
    return QString::fromStdString(entry.dump());
}

} // namespace

// Qt Test runs each private slot as a test and calls a function with the suffix _data first to
// fill its rows. The profile is a member, so it exists before the first test and one root
// directory serves the whole run.
class TestServerForms : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    void types_in_selector_order() {
        QStringList keys, labels;
        for (const auto& type : TYPE_LABELS) {
            keys << type.key;
            labels << type.label;
            // Two steps have to agree here: key to position in type_index, and position to form in
            // make_server_form. If their orders differed, picking one type would open the fields
            // of another.
            QCOMPARE(form_of(type.key)->type_key(), type.key);
        }
        // List comparison is sensitive to order, so moving an entry in TYPE_LABELS fails here even
        // while each key still finds its own form.
        QCOMPARE(keys, QStringList({"sftp", "ftp", "s3", "http"}));
        QCOMPARE(labels,
                 QStringList({"SFTP / SSH", "FTP", "S3 / Cloudflare R2", "Custom HTTP API"}));
        // A type outside the four keys gets a fallback label instead of an error.
        QCOMPARE(type_label("webdav"), QString("Unknown"));
        // An entry that names no type counts as sftp, whatever other keys it has.
        QCOMPARE(type_of({{"host", "h"}}), std::string("sftp"));
    }

    // Each row lists the full set of keys of its type, because the test compares whole dumps: a
    // key the form drops, renames or adds makes the row fail. Ports, region, field name and the
    // TLS flag differ from the load defaults, so a form that ignored them could not pass by
    // falling back.
    void every_key_round_trips_data() {
        QTest::addColumn<QString>("entry");
        // The password has spaces at both ends and in the middle; trimming it on the way in or out
        // would change the dump.
        QTest::newRow("sftp") << dump({{"type", "sftp"},
                                       {"host", "h.example"},
                                       {"port", 2222},
                                       {"username", "u"},
                                       {"password", " pass word "},
                                       {"key_path", ""},
                                       {"remote_dir", "/srv/shots"},
                                       {"url_prefix", "https://img.example/s"}});
        // A tab is whitespace to a trim as well, so "\tp " would come back as "p" if this field
        // were treated like ordinary text.
        QTest::newRow("ftp") << dump({{"type", "ftp"},
                                      {"host", "ftp.example"},
                                      {"port", 990},
                                      {"username", "u"},
                                      {"password", "\tp "},
                                      {"use_tls", true},
                                      {"remote_dir", "/pub"},
                                      {"url_prefix", "https://img.example/f"}});
        QTest::newRow("s3") << dump({{"type", "s3"},
                                     {"endpoint_url", "https://a.r2.example"},
                                     {"region", "eu-west-1"},
                                     {"bucket", "b"},
                                     {"s3_key_id", "id"},
                                     {"s3_key_secret", " s "},
                                     {"prefix", "shots"},
                                     {"url_prefix", "https://cdn.example/shots"}});
        // The headers are a nested object, while the form has a single text field for them.
        // Loading takes out the Authorization value and get_config has to build the object around
        // it again.
        QTest::newRow("http") << dump({{"type", "http"},
                                       {"upload_url", "https://up.example/upload"},
                                       {"field_name", "image"},
                                       {"headers", {{"Authorization", "Bearer t"}}},
                                       {"response_url_key", "link"},
                                       {"url_prefix", "https://up.example/i"}});
    }
    void every_key_round_trips() {
        QFETCH(QString, entry);
        const ServerEntry stored = ServerEntry::parse(entry.toStdString());
        // The form is picked by the type stored in the entry itself, so a row needs no second
        // column that could contradict it.
        auto form = form_of(QString::fromStdString(stored["type"]));
        form->load_config(stored);
        // Nothing is typed between loading and reading, so a difference comes from the form's own
        // conversion.
        QCOMPARE(dump(form->get_config()), dump(stored));
    }

    // The defaults that are not empty are port 22 for sftp, port 21 for ftp, region "auto" and
    // field name "file". The flag is false, the headers are an empty object and the remaining
    // texts are empty strings, not absent keys.
    void missing_keys_give_load_defaults_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sftp") << "sftp"
                              << dump({{"type", "sftp"},
                                       {"host", ""},
                                       {"port", 22},
                                       {"username", ""},
                                       {"password", ""},
                                       {"key_path", ""},
                                       {"remote_dir", ""},
                                       {"url_prefix", ""}});
        QTest::newRow("ftp") << "ftp"
                             << dump({{"type", "ftp"},
                                      {"host", ""},
                                      {"port", 21},
                                      {"username", ""},
                                      {"password", ""},
                                      {"use_tls", false},
                                      {"remote_dir", ""},
                                      {"url_prefix", ""}});
        QTest::newRow("s3") << "s3"
                            << dump({{"type", "s3"},
                                     {"endpoint_url", ""},
                                     {"region", "auto"},
                                     {"bucket", ""},
                                     {"s3_key_id", ""},
                                     {"s3_key_secret", ""},
                                     {"prefix", ""},
                                     {"url_prefix", ""}});
        // An explicit empty object dumps as {}, which is what the form must give without a header;
        // null would not match.
        QTest::newRow("http") << "http"
                              << dump({{"type", "http"},
                                       {"upload_url", ""},
                                       {"field_name", "file"},
                                       {"headers", ServerEntry::object()},
                                       {"response_url_key", ""},
                                       {"url_prefix", ""}});
    }
    void missing_keys_give_load_defaults() {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        auto form = form_of(type);
        // A fresh form shows the same values as one loaded from an empty entry.
        QCOMPARE(dump(form->get_config()), expected);
        // Loading has to reset fields, not just fill them. This entry first puts in values other
        // than the defaults, then the empty one must clear them: a form that skipped missing keys
        // would still hold host "x" or port 1. Each type reacts to the keys it knows, so s3 is
        // tested by region alone, and http, which has none of the four, by loading twice.
        form->load_config({{"host", "x"}, {"port", 1}, {"region", "r"}, {"use_tls", true}});
        form->load_config(ServerEntry::object());
        QCOMPARE(dump(form->get_config()), expected);
    }

    // The last column is JSON text as dump writes it: strings carry their quotes, the port is a
    // bare number and the headers are an object.
    void typed_text_is_trimmed_but_secrets_are_not_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("host") << "sftp"
                              << "host"
                              << "  h.example "
                              << "\"h.example\"";
        QTest::newRow("sftp password") << "sftp"
                                       << "password"
                                       << " p w "
                                       << "\" p w \"";
        QTest::newRow("ftp password") << "ftp"
                                      << "password"
                                      << " p "
                                      << "\" p \"";
        QTest::newRow("s3 secret") << "s3"
                                   << "s3_key_secret"
                                   << " s "
                                   << "\" s \"";
        // The key id sits beside the secret but is ordinary text: " id " is stored as "id", while
        // the secret " s " keeps its spaces.
        QTest::newRow("s3 key id") << "s3"
                                   << "s3_key_id"
                                   << " id "
                                   << "\"id\"";
        // Three spaces trim to nothing, and then the same default as for a missing key takes over,
        // so the stored region is "auto" and not an empty string.
        QTest::newRow("empty region") << "s3"
                                      << "region"
                                      << "   "
                                      << "\"auto\"";
        QTest::newRow("empty field name") << "http"
                                          << "field_name"
                                          << " "
                                          << "\"file\"";
        // The header value is masked like a password, yet it is trimmed like ordinary text before
        // it goes under Authorization.
        QTest::newRow("auth header") << "http"
                                     << "headers"
                                     << " Bearer t "
                                     << "{\"Authorization\":\"Bearer t\"}";
        // Blank text must leave the header out. An Authorization key with an empty value would be
        // a different object and fail the row.
        QTest::newRow("empty auth header") << "http"
                                           << "headers"
                                           << "  "
                                           << "{}";
        QTest::newRow("port") << "ftp"
                              << "port"
                              << "2121"
                              << "2121";
    }
    void typed_text_is_trimmed_but_secrets_are_not() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto form = form_of(type);
        // A fresh ftp form already shows 21 in its port field, so the port row counts on type_into
        // replacing the text; typed after it, 2121 would make 212121.
        glimbrel::test::type_into(form.get(), key, typed);
        QCOMPARE(QString::fromStdString(form->get_config()[key.toStdString()].dump()), stored);
    }

    void secrets_are_masked() {
        // The first element spells out std::pair because the type of the list is deduced from it;
        // the bare braces after it are then read as the same pair. The headers field is included
        // since its text is an authorization value.
        for (const auto& [type, key] : {std::pair{"sftp", "password"},
                                        {"ftp", "password"},
                                        {"s3", "s3_key_secret"},
                                        {"http", "headers"}}) {
            auto form = form_of(type);
            QCOMPARE(glimbrel::test::field(form.get(), key)->echoMode(), QLineEdit::Password);
        }
    }

    // A port from the file is corrected silently, unlike a typed one, which check() refuses.
    // Numbers go to the nearest end of 1 to 65535, so -5 becomes 1 and 70000 becomes 65535. Text
    // made of digits is read as a number, and other text gives the sftp default 22, not the lower
    // end 1.
    void stored_port_is_clamped_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-5" << 1;
        QTest::newRow("too large") << "70000" << 65535;
        QTest::newRow("digits as text") << "\"2222\"" << 2222;
        QTest::newRow("not a number") << "\"ssh\"" << 22;
    }
    void stored_port_is_clamped() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        auto form = form_of("sftp");
        // The column is pasted into the JSON unquoted, which lets one row store a number and
        // another a string.
        form->load_config(ServerEntry::parse("{\"port\": " + stored.toStdString() + "}"));
        // The field and the returned entry are both checked, so the user sees the same port that
        // would be saved.
        QCOMPARE(glimbrel::test::field(form.get(), "port")->text(), QString::number(shown));
        QCOMPARE(form->get_config()["port"].get<int>(), shown);
    }

    // The upload key of the built-in entry and other headers stay out of the field.
    void auth_header_field_shows_only_authorization() {
        auto form = form_of("http");
        form->load_config({{"headers", {{"X-Upload-Key", "k"}, {"Authorization", "A"}}}});
        QCOMPARE(glimbrel::test::field(form.get(), "headers")->text(), QString("A"));
        // Loading the same form again without an Authorization header must empty the field; the
        // "A" from the first load may not stay behind.
        form->load_config({{"headers", {{"X-Upload-Key", "k"}}}});
        QCOMPARE(glimbrel::test::field(form.get(), "headers")->text(), QString());
        // get_config builds the headers from the field alone, so with an empty field the result is
        // {} and X-Upload-Key is not in it.
        QCOMPARE(dump(form->get_config()["headers"]), QString("{}"));
    }

    void settings_variant_changes_four_placeholders_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("region") << "s3"
                                << "region"
                                << "auto for R2, us-east-1 for AWS"
                                << "auto for R2";
        QTest::newRow("prefix") << "s3"
                                << "prefix"
                                << "e.g. glimbrels (optional subfolder)"
                                << "e.g. glimbrels (optional)";
        QTest::newRow("field name") << "http"
                                    << "field_name"
                                    << "Form field name for file"
                                    << "";
        QTest::newRow("response key") << "http"
                                      << "response_url_key"
                                      << "e.g. url (JSON key in response)"
                                      << "e.g. url";
        // This row is the control: a placeholder outside the four has the same text in both
        // variants.
        QTest::newRow("unchanged") << "sftp"
                                   << "key_path"
                                   << "e.g. ~/.ssh/id_rsa (optional)"
                                   << "e.g. ~/.ssh/id_rsa (optional)";
    }
    void settings_variant_changes_four_placeholders() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, window);
        QFETCH(QString, dialog);
        // Both forms are of the same type and differ in the variant alone, so a difference in the
        // text comes from there.
        auto plain = form_of(type, FormVariant::UploadWindow);
        auto variant = form_of(type, FormVariant::SettingsDialog);
        QCOMPARE(glimbrel::test::field(plain.get(), key)->placeholderText(), window);
        QCOMPARE(glimbrel::test::field(variant.get(), key)->placeholderText(), dialog);
    }

    // The port rows sit on the edges of the range: 0 and 65536 are the nearest values outside it
    // and 65535 is the last one inside. An empty port is refused too, not replaced by the default.
    void input_that_cannot_be_stored_is_refused_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString port = "Enter a port from 1 to 65535.";
        const QString web = "Enter an address that starts with http:// or https://.";
        QTest::newRow("port 0") << "sftp"
                                << "port"
                                << "0" << port;
        QTest::newRow("port 65536") << "ftp"
                                    << "port"
                                    << "65536" << port;
        QTest::newRow("no port") << "sftp"
                                 << "port"
                                 << "" << port;
        QTest::newRow("port 65535") << "sftp"
                                    << "port"
                                    << "65535"
                                    << "";
        QTest::newRow("missing key file") << "sftp"
                                          << "key_path"
                                          << "/nonexistent/id_rsa"
                                          << "No key file at /nonexistent/id_rsa.";
        // This path is accepted because the test points HOME at the profile root and creates
        // id_test there; the form has to resolve the tilde before it looks for the file.
        QTest::newRow("key file under ~") << "sftp"
                                          << "key_path"
                                          << "~/id_test"
                                          << "";
        QTest::newRow("no key file") << "sftp"
                                     << "key_path"
                                     << ""
                                     << "";
        QTest::newRow("ftp endpoint") << "s3"
                                      << "endpoint_url"
                                      << "ftp://r2.example" << web;
        QTest::newRow("bare endpoint") << "s3"
                                       << "endpoint_url"
                                       << "r2.example" << web;
        // An s3 entry may leave its endpoint empty, whereas the http form refuses an empty upload
        // address two rows further on.
        QTest::newRow("no endpoint") << "s3"
                                     << "endpoint_url"
                                     << ""
                                     << "";
        QTest::newRow("https endpoint") << "s3"
                                        << "endpoint_url"
                                        << "https://r2.example"
                                        << "";
        QTest::newRow("no upload url") << "http"
                                       << "upload_url"
                                       << "" << web;
        QTest::newRow("file upload url") << "http"
                                         << "upload_url"
                                         << "file:///tmp/x" << web;
        QTest::newRow("http upload url") << "http"
                                         << "upload_url"
                                         << "http://127.0.0.1:9/u"
                                         << "";
    }
    void input_that_cannot_be_stored_is_refused() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // HOME has to be set and the file written before check() runs, or the row with the tilde
        // would find no key file.
        qputenv("HOME", profile_.root().c_str());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the form looks for it.
        std::ofstream(profile_.root() / "id_test") << "key";
        auto form = form_of(type);
        // Everything else valid, so that only the field under test can be refused.
        form->load_config({{"upload_url", "https://up.example/u"}});
        glimbrel::test::type_into(form.get(), key, typed);
        QCOMPARE(form->check(), message.isEmpty());
        auto* note = glimbrel::test::note_of(form.get(), key);
        // The note must exist for accepted rows as well; there it is expected to be hidden, not
        // missing.
        QVERIFY(note);
        // isHidden is used because the form is never shown: isVisible would be false for each note
        // here, refused or not.
        QCOMPARE(!note->isHidden(), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(note->text(), message);
            // Typing again takes the message away.
            QTest::keyClicks(glimbrel::test::field(form.get(), key), "1");
            // The edit itself hides the message, not a new check that passes: "r2.example1" still
            // has no scheme and would be refused again.
            QVERIFY(note->isHidden());
        }
    }

    void flag_is_a_check_box() {
        auto form = form_of("ftp");
        // The box is looked up by its object name, which is the same as its key in the entry.
        auto* box = form->findChild<QCheckBox*>("use_tls");
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Use TLS/SSL (FTPS)"));
        QVERIFY(!box->isChecked());
        box->setChecked(true);
        // The entry must hold the boolean true; a number or the text "true" would not compare
        // equal.
        QVERIFY(form->get_config()["use_tls"] == true);
    }
};

// The macro supplies main with the application object that widgets need. The moc file is included
// below it because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestServerForms)
#include "test_server_forms.moc"
