// The settings store against real files and the real keyring of the test session.
#include "core/build_info.h"
#include "core/credentials.h"
#include "core/settings.h"
#include "core/settings_secrets.h"
#include "test_profile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using glimbrel::settings::Record;

// Compares JSON values (key order included) and prints both on failure.
#define COMPARE_JSON(actual, expected)                                                             \
    QCOMPARE(QString::fromStdString(Record(actual).dump()),                                        \
             QString::fromStdString(Record(expected).dump()))
namespace settings = glimbrel::settings;
namespace secrets = glimbrel::settings::secrets;
namespace fs = std::filesystem;

// Lets a data column hold a function that creates a file. The macro must stand at global scope.
Q_DECLARE_METATYPE(std::function<void(const std::filesystem::path&)>)

namespace {

const fs::path FIXTURES = fs::path(glimbrel::build::SOURCE_DIR) / "tests/unit/core/fixtures";

// Binary mode keeps CR LF visible to the comparisons. A file that cannot be opened gives an empty
// string, not an exception.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The parent folder is made first because init() removes it before each test. The temporary stream
// closes at the end of the statement, so the bytes are written out before the caller goes on.
void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Goes around the store on purpose: nothing is merged, checked or moved to the keyring, so a test
// can plant content that save_settings would not write.
void write_settings_file(const Record& content) {
    write_bytes(settings::settings_path(), content.dump(2));
}

// Parsing throws on a missing or broken file, which fails the calling test.
Record file_content() {
    return Record::parse(read_bytes(settings::settings_path()));
}

// What the keyring holds, asked from outside the process (the store's own reads are cached).
std::optional<QString> stored_secret(const std::string& credential) {
    QProcess tool;
    tool.start("secret-tool", {"lookup", "server", settings::CREDENTIAL_SERVICE, "user",
                               QString::fromStdString(credential)});
    tool.waitForFinished(10000);
    // The tool exits non-zero when nothing matches. That maps to nullopt, so a deleted credential
    // differs from one holding empty text.
    if (tool.exitCode() != 0)
        return std::nullopt;
    // Credentials are written as bytes, which QtKeychain keeps base64-encoded.
    return QString::fromUtf8(QByteArray::fromBase64(tool.readAllStandardOutput()));
}

// The least an entry needs here. Secrets, headers and URLs are added by the tests that want them.
Record server(const std::string& id, const std::string& type) {
    Record entry = Record::object();
    entry["id"] = id;
    entry["name"] = "Server " + id;
    entry["type"] = type;
    return entry;
}

// Keeps the list's order, so comparisons also check positions. An entry without an id shows as "?"
// instead of throwing. The record must have upload_servers, since reading through a const record
// does not create it.
QStringList ids_of(const Record& record) {
    QStringList ids;
    for (const auto& entry : record["upload_servers"])
        ids << QString::fromStdString(entry.value("id", std::string("?")));
    return ids;
}

} // namespace

// The slots share one profile and one process. Files are wiped between them, but keyring entries
// and secrets already read by the process stay, so a test that needs an unknown credential must
// use an id no other test uses.
class TestSettingsStore : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    // Runs before every test function and every data row. Removing a folder that does not exist is
    // no error.
    void init() { fs::remove_all(profile_.user_dir()); }

    void first_start_creates_folder_and_file() {
        QVERIFY(!fs::exists(profile_.user_dir()));
        // Loading also writes: with no folder present, this one call creates the folder, the file
        // and the install id, with no save in between.
        const Record record = settings::load_settings();

        QVERIFY(fs::is_directory(profile_.user_dir()));
        QVERIFY(fs::exists(profile_.user_dir() / "settings.json"));
        const QString install_id = QString::fromStdString(record["install_id"].get<std::string>());
        // The form of a random UUID: the third group starts with version digit 4, the fourth with
        // 8, 9, a or b.
        QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                    "[0-9a-f]{12}$")
                     .match(install_id)
                     .hasMatch(),
                 qPrintable(install_id));
        COMPARE_JSON(file_content()["install_id"], record["install_id"]);
        // A second load must find the id in the file and not make a new one.
        COMPARE_JSON(settings::load_settings()["install_id"], record["install_id"]);

        QCOMPARE(ids_of(record), QStringList{"glimbrel"});
        COMPARE_JSON(record["active_server_id"], "glimbrel");
        const Record& builtin = record["upload_servers"][0];
        COMPARE_JSON(builtin["name"], "Glimbrel Cloud");
        COMPARE_JSON(builtin["upload_url"], "http://127.0.0.1:8123/files/upload");
        COMPARE_JSON(builtin["url_prefix"], "http://127.0.0.1:8123/files");
        // A build without an upload key names none, not an empty one.
        QCOMPARE(builtin["headers"].contains("X-Upload-Key"), *glimbrel::upload_key() != 0);
        COMPARE_JSON(record["save_dir"], profile_.desktop().string());
        COMPARE_JSON(record["hotkeys"]["upload_region"], "Ctrl+Alt+7");
    }

    // The whole load-and-save path: defaults merged in, known keys in table order, unknown
    // keys after them in file order, the built-in entry renewed at the head, secrets out of
    // the file, non-ASCII escaped, CR LF, no final line end.
    void written_file_matches_fixture_byte_for_byte() {
        // The input is planted byte for byte, then loaded and saved, so the comparison covers both
        // directions at once.
        write_bytes(settings::settings_path(), read_bytes(FIXTURES / "settings_input.json"));
        const Record record = settings::load_settings();
        settings::save_settings(record);

        const std::string written = read_bytes(settings::settings_path());
        const std::string expected = read_bytes(FIXTURES / "settings_expected.json");
        QCOMPARE(QString::fromStdString(written), QString::fromStdString(expected));
        // An empty key would be found at position 0 of any text, so the search makes sense only in
        // a build that has one.
        if (std::string_view(glimbrel::build::UPLOAD_KEY).size())
            QVERIFY(written.find(glimbrel::build::UPLOAD_KEY) == std::string::npos);
        // The clear-text password of an older file moved into the keyring.
        QCOMPARE(stored_secret(secrets::server_credential("a1b2c3d4", "password")),
                 QString("legacy-clear-text"));
        // Only the file loses the password; the loaded record still carries it. Index 1 is the
        // first user entry, after the built-in one.
        COMPARE_JSON(record["upload_servers"][1]["password"], "legacy-clear-text");
    }

    void stale_builtin_entry_replaced_at_head() {
        Record content = Record::object();
        content["upload_servers"] = Record::array();
        // The built-in id appears twice, at positions 2 and 4, both with an outdated URL. Five
        // entries must become four: one fresh built-in entry in front, then u1, u2 and u3 in their
        // old order.
        for (const auto& id : {"u1", "u2", "glimbrel", "u3", "glimbrel"}) {
            Record entry = server(id, "http");
            entry["upload_url"] = "https://old.test/files/upload";
            content["upload_servers"].push_back(entry);
        }
        write_settings_file(content);

        const Record record = settings::load_settings();
        QCOMPARE(ids_of(record), (QStringList{"glimbrel", "u1", "u2", "u3"}));
        // Equality with a newly made entry proves that the old URL is gone and that the entry was
        // not merely moved.
        COMPARE_JSON(record["upload_servers"][0], settings::builtin_server_entry());
    }

    void active_server_id_rules_data() {
        QTest::addColumn<QString>("in_file"); // JSON text, or empty for a missing key
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("active_entry"); // id get_active_server finds, or empty
        QTest::newRow("user server kept") << R"("u1")"
                                          << R"("u1")"
                                          << "u1";
        QTest::newRow("empty text") << R"("")"
                                    << R"("glimbrel")"
                                    << "glimbrel";
        QTest::newRow("null") << "null"
                              << R"("glimbrel")"
                              << "glimbrel";
        QTest::newRow("missing") << ""
                                 << R"("glimbrel")"
                                 << "glimbrel";
        // An id that matches no entry is kept as written, not reset to the built-in server.
        // get_active_server then finds nothing, so callers must handle an empty result.
        QTest::newRow("names no entry") << R"("gone")"
                                        << R"("gone")"
                                        << "";
    }
    void active_server_id_rules() {
        QFETCH(QString, in_file);
        QFETCH(QString, expected);
        QFETCH(QString, active_entry);
        Record content = Record::object();
        // Neither entry is the built-in one. Loading adds it, which is why the rows that fall back
        // to its id still find an active entry.
        content["upload_servers"] = Record::array({server("u1", "sftp"), server("u2", "ftp")});
        // The row for empty text holds two quote characters, so it is not empty here and is stored
        // as "". Only the row for the missing key skips this step.
        if (!in_file.isEmpty())
            content["active_server_id"] = Record::parse(in_file.toStdString());
        write_settings_file(content);

        const Record record = settings::load_settings();
        COMPARE_JSON(record["active_server_id"], Record::parse(expected.toStdString()));
        const auto active = settings::get_active_server(record);
        // On a mismatch QCOMPARE leaves the function; a matching empty result is then held back by
        // the test below, so the optional is read only when it has a value.
        QCOMPARE(active.has_value(), !active_entry.isEmpty());
        if (active)
            COMPARE_JSON((*active)["id"], active_entry.toStdString());
    }

    void add_server_appends_and_activates_only_when_none_is_active() {
        Record record = settings::load_settings();
        // The load has just made the built-in server active, so the id must be cleared to reach
        // the case where none is.
        record["active_server_id"] = nullptr;
        Record first = server("ignored", "sftp");
        first.erase("id");
        const std::string id = settings::add_server(record, first);
        QVERIFY(QRegularExpression("^[0-9a-f]{8}$").match(QString::fromStdString(id)).hasMatch());
        // add_server writes the new id into the caller's entry as well as into the record.
        COMPARE_JSON(first["id"], id);
        COMPARE_JSON(record["active_server_id"], id);

        // By now the first added server is active, so adding another must not take its place.
        Record second = server("ignored", "ftp");
        const std::string second_id = settings::add_server(record, second);
        QVERIFY(second_id != id);
        COMPARE_JSON(record["active_server_id"], id);
        QCOMPARE(ids_of(record), (QStringList{"glimbrel", QString::fromStdString(id),
                                              QString::fromStdString(second_id)}));
        // No save is called here: add_server has already written the record to disk.
        QCOMPARE(ids_of(file_content()), ids_of(record));
    }

    void remove_server_hands_over_active() {
        Record record = settings::load_settings();
        Record entry = server("", "sftp");
        const std::string id = settings::add_server(record, entry);
        // Adding did not activate the entry, because the built-in server was active after the
        // load. Without this line the removal would have no active id to hand over.
        record["active_server_id"] = id;

        settings::remove_server(record, id);
        COMPARE_JSON(record["active_server_id"], "glimbrel");
        QCOMPARE(ids_of(record), QStringList{"glimbrel"});
        QCOMPARE(ids_of(file_content()), QStringList{"glimbrel"});

        // The built-in entry can be removed as well. With no server left to take over, the active
        // id becomes null and the list in the file is empty.
        settings::remove_server(record, "glimbrel");
        QVERIFY(record["active_server_id"].is_null());
        QVERIFY(file_content()["upload_servers"].empty());
        // That removal lasts only until the next load, which puts the built-in entry back and
        // makes it active again.
        const Record reloaded = settings::load_settings();
        QCOMPARE(ids_of(reloaded), QStringList{"glimbrel"});
        COMPARE_JSON(reloaded["active_server_id"], "glimbrel");
    }

    void self_host_dashboard_not_a_map_gets_default_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("null") << "null";
        QTest::newRow("text") << R"("https://dash.test")";
        QTest::newRow("list") << R"(["https://dash.test"])";
    }
    void self_host_dashboard_not_a_map_gets_default() {
        QFETCH(QString, value);
        Record content = Record::object();
        content["self_host_dashboard"] = Record::parse(value.toStdString());
        write_settings_file(content);
        // api_key may come from the keyring, which other tests share.
        Record dashboard = settings::load_settings()["self_host_dashboard"];
        // The shape is checked before the key is blanked, since the next line assigns into the
        // map.
        QVERIFY(dashboard.is_object() && dashboard["api_key"].is_string());
        dashboard["api_key"] = "";
        COMPARE_JSON(dashboard, settings::default_settings()["self_host_dashboard"]);
    }

    void partial_hotkeys_map_replaces_default_whole() {
        Record content = Record::object();
        // Only one of the default shortcuts is given. The others must not be filled in: defaults
        // are merged per top-level key, not inside this map.
        content["hotkeys"] = {{"region", "Ctrl+Shift+5"}};
        write_settings_file(content);
        COMPARE_JSON(settings::load_settings()["hotkeys"], content["hotkeys"]);
    }

    void malformed_file_replaced_by_defaults_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("broken JSON") << QByteArray(R"({"image_format": "jpg",)");
        // Valid JSON, but the top level must be an object, so it counts as malformed all the same.
        QTest::newRow("top level list") << QByteArray(R"([{"image_format": "jpg"}])");
        // The byte f6 is an o with umlaut in Latin-1 and can never start a UTF-8 sequence, so the
        // text is invalid although its JSON structure is whole.
        QTest::newRow("not UTF-8") << QByteArray("{\"save_dir\": \"/home/j\xf6rg\"}");
        QTest::newRow("empty") << QByteArray();
    }
    void malformed_file_replaced_by_defaults() {
        QFETCH(QByteArray, bytes);
        write_bytes(settings::settings_path(), bytes.toStdString());

        const Record record = settings::load_settings();
        // Two of the rows contain jpg. Seeing png shows that nothing is salvaged from a file that
        // fails to load.
        COMPARE_JSON(record["image_format"], "png");
        COMPARE_JSON(record["save_dir"], profile_.desktop().string());
        // The load itself has replaced the file; the new install id is already on disk without a
        // save.
        const Record written = file_content();
        COMPARE_JSON(written["install_id"], record["install_id"]);
        COMPARE_JSON(written["image_format"], "png");
        // The user's broken file is kept beside the new one.
        QCOMPARE(read_bytes(profile_.user_dir() / "settings.json.bad"), bytes.toStdString());
    }

    // What is not a regular file is never read (a FIFO blocks the start, a device never
    // ends): set aside, and the defaults stand.
    void special_file_set_aside_without_reading_it_data() {
        // The column holds a function because these kinds of file cannot be given as bytes.
        QTest::addColumn<std::function<void(const fs::path&)>>("make");
        // The wrapping in std::function is needed: the column type must match exactly, and a bare
        // lambda has a type of its own. QVERIFY inside returns from the lambda only, so the test
        // body goes on after a failure there.
        QTest::newRow("FIFO") << std::function<void(const fs::path&)>(
            [](const fs::path& p) { QVERIFY(mkfifo(p.c_str(), 0600) == 0); });
        QTest::newRow("link to /dev/zero") << std::function<void(const fs::path&)>(
            [](const fs::path& p) { fs::create_symlink("/dev/zero", p); });
    }
    void special_file_set_aside_without_reading_it() {
        QFETCH(std::function<void(const fs::path&)>, make);
        // write_bytes() is not used here, so the folder that init() removed has to be made by
        // hand.
        fs::create_directories(settings::settings_path().parent_path());
        make(settings::settings_path());
        const Record record = settings::load_settings();
        COMPARE_JSON(record["image_format"], "png");
        // symlink_status looks at the link itself. With plain status, a link still in place would
        // be judged by its target.
        QVERIFY(fs::is_regular_file(fs::symlink_status(settings::settings_path())));
        // The special file must have been moved as it is: what lies in the .bad place is still a
        // FIFO or a link, not a copy of its content.
        const auto kept = fs::symlink_status(profile_.user_dir() / "settings.json.bad").type();
        QVERIFY(kept == fs::file_type::fifo || kept == fs::file_type::symlink);
    }

    // Nested far past any stack: set aside like any file that does not load, not a crash at
    // every start.
    void deep_file_kept_aside_and_next_load_works() {
        // The brackets balance, so the text is well-formed JSON and only its depth of 100 000
        // arrays makes it unusable.
        const std::string deep = R"({"image_format": "jpg", "deep": )" + std::string(100000, '[') +
                                 std::string(100000, ']') + "}";
        write_bytes(settings::settings_path(), deep);

        const Record record = settings::load_settings();
        COMPARE_JSON(record["image_format"], "png");
        QVERIFY(!record.contains("deep"));
        QCOMPARE(read_bytes(profile_.user_dir() / "settings.json.bad"), deep);
        // The second load reads the replacement, so the install id stays the same and nothing more
        // is set aside.
        const Record again = settings::load_settings();
        COMPARE_JSON(again["install_id"], record["install_id"]);
        QVERIFY(!fs::exists(profile_.user_dir() / "settings.json.bad.bad"));
        COMPARE_JSON(file_content()["install_id"], record["install_id"]);
    }

    // An entry written without an id (by hand, or by an older copy) gets one that is saved,
    // so its password has a credential and is there at the next start.
    void server_without_id_keeps_its_password() {
        Record content = Record::object();
        Record entry = server("", "sftp");
        // The first entry has no id key at all, the second an empty one. Both must be given an id.
        entry.erase("id");
        entry["password"] = "hand-written";
        content["upload_servers"] = Record::array({entry, server("", "ftp")});
        write_settings_file(content);

        const Record record = settings::load_settings();
        const QStringList ids = ids_of(record);
        // Two entries from the file plus the built-in one that loading puts in front.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids[0], QString(settings::BUILTIN_SERVER_ID));
        static const QRegularExpression hex8("^[0-9a-f]{8}$");
        QVERIFY2(hex8.match(ids[1]).hasMatch() && hex8.match(ids[2]).hasMatch(),
                 qPrintable(ids.join(",")));
        QVERIFY(ids[1] != ids[2]);
        COMPARE_JSON(record["upload_servers"][1]["password"], "hand-written");

        // What the next start finds: the ids in the file, the password in the keyring only.
        const Record file = file_content();
        const QStringList file_ids = ids_of(file);
        // Checked before the next lookup: indexOf gives -1 for an id that is not there, which is
        // no valid index into the list.
        QVERIFY2(file_ids.contains(ids[1]) && file_ids.contains(ids[2]),
                 qPrintable(file_ids.join(",")));
        COMPARE_JSON(file["upload_servers"][file_ids.indexOf(ids[1])]["password"], "");
        QCOMPARE(stored_secret(secrets::server_credential(ids[1].toStdString(), "password")),
                 QString("hand-written"));
        const Record next = settings::load_settings();
        // Equal ids show that they were read back. Had they been made anew at each load, the
        // password's credential name would no longer match.
        QCOMPARE(ids_of(next), ids);
        COMPARE_JSON(next["upload_servers"][1]["password"], "hand-written");
    }

    // A reader that needs no secret does not get them from the store, and a save of its
    // record leaves the credentials it never saw in place.
    void record_without_secrets_keeps_stored_ones() {
        // The id is fixed so that the credential name is known before anything is loaded.
        Record entry = server("5ec0f111", "sftp");
        entry["password"] = "";
        Record content = Record::object();
        content["upload_servers"] = Record::array({entry});
        write_settings_file(content);
        const std::string credential = secrets::server_credential("5ec0f111", "password");
        // Written straight to the keyring, past the settings store, so the store has not yet seen
        // this value. The call returns something that tests false on success.
        QVERIFY(!glimbrel::core::write_credential(settings::CREDENTIAL_SERVICE, credential,
                                                  "stored before"));

        Record plain = settings::load_settings_without_secrets();
        // Empty here means not fetched, not emptied by the user. The save below must not take it
        // for a deletion.
        COMPARE_JSON(plain["upload_servers"][1]["password"], "");
        plain["save_dir"] = "/elsewhere";
        settings::save_settings(plain);
        QCOMPARE(stored_secret(credential), QString("stored before"));
        COMPARE_JSON(file_content()["save_dir"], "/elsewhere");

        // Once read, the value is known to this process and no store call is needed for it.
        COMPARE_JSON(settings::load_settings()["upload_servers"][1]["password"], "stored before");
        COMPARE_JSON(settings::load_settings_without_secrets()["upload_servers"][1]["password"],
                     "stored before");
    }

    void non_ascii_save_dir_escaped_and_read_back() {
        Record record = settings::load_settings();
        // The characters take two, three and four bytes in UTF-8, so each escape length is
        // covered, including one beyond the 16-bit range.
        const std::string dir = "/home/j\u00f6rg/\u622a\u56fe/\U0001F4F7";
        record["save_dir"] = dir;
        settings::save_settings(record);

        const std::string bytes = read_bytes(settings::settings_path());
        // Plain char may be signed. Without the cast a byte such as c3 would be negative and pass
        // as below 0x80.
        QVERIFY(std::all_of(bytes.begin(), bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        // The raw string looks for literal backslash escapes. U+1F4F7 does not fit in four hex
        // digits and becomes the pair d83d dcf7: minus 10000 it is f4f7, whose upper bits give 3d
        // and whose lower ten bits give f7.
        QVERIFY(bytes.find(R"("/home/j\u00f6rg/\u622a\u56fe/\ud83d\udcf7")") != std::string::npos);
        COMPARE_JSON(settings::load_settings()["save_dir"], dir);
    }

    void secrets_live_in_keyring_not_in_file() {
        Record record = settings::load_settings();
        Record sftp = server("", "sftp");
        sftp["password"] = "p\u00e4ss w\u00f6rd";
        Record s3 = server("", "s3");
        s3["s3_key_secret"] = "s3-secret";
        Record http = server("", "http");
        // The odd header name contains a colon and a percent sign, which a credential name has to
        // keep apart from its own separators.
        http["headers"] = {{"Authorization", "Bearer token-1"}, {"X:Odd%Name", "odd-value"}};
        const std::string sftp_id = settings::add_server(record, sftp);
        const std::string s3_id = settings::add_server(record, s3);
        // Set in the record only. The add_server call for the http entry saves the whole record
        // and so carries this key into the keyring.
        record["self_host_dashboard"]["api_key"] = "dash-key";
        const std::string http_id = settings::add_server(record, http);

        const std::string bytes = read_bytes(settings::settings_path());
        // Non-ASCII letters are escaped in the file, so a search for the whole first password
        // could never match. Its plain ASCII part "ss w" would still show up.
        for (const char* secret : {"ss w", "s3-secret", "token-1", "odd-value", "dash-key"})
            QVERIFY2(bytes.find(secret) == std::string::npos, secret);
        const Record file = file_content();
        COMPARE_JSON(file["upload_servers"][1]["password"], "");
        // The header's name stays in the file with an empty value, so that loading knows which
        // credential to ask for.
        COMPARE_JSON(file["upload_servers"][3]["headers"]["X:Odd%Name"], "");
        // Saving blanks the secrets in what it writes, not in the caller's record.
        COMPARE_JSON(record["upload_servers"][1]["password"], "p\u00e4ss w\u00f6rd");

        QCOMPARE(stored_secret(secrets::server_credential(sftp_id, "password")),
                 QString::fromUtf8("p\u00e4ss w\u00f6rd"));
        QCOMPARE(stored_secret(secrets::server_credential(s3_id, "s3_key_secret")),
                 QString("s3-secret"));
        QCOMPARE(stored_secret(secrets::header_credential(http_id, "X:Odd%Name")),
                 QString("odd-value"));
        QCOMPARE(stored_secret(secrets::DASHBOARD_KEY_CREDENTIAL), QString("dash-key"));
        // Loading joins file and keyring again: the result must equal the record in memory,
        // secrets and key order included.
        COMPARE_JSON(settings::load_settings(), record);

        // Emptying a secret deletes its credential; removing a server deletes all of its.
        record["upload_servers"][1]["password"] = "";
        // The process knows this password, so an empty value now means deletion. For a password
        // that was never fetched, an empty value leaves the credential alone.
        settings::save_settings(record);
        QCOMPARE(stored_secret(secrets::server_credential(sftp_id, "password")), std::nullopt);
        COMPARE_JSON(settings::load_settings()["upload_servers"][1]["password"], "");
        // Both headers of the entry had a credential, and one call must delete the two of them.
        settings::remove_server(record, http_id);
        QCOMPARE(stored_secret(secrets::header_credential(http_id, "Authorization")), std::nullopt);
        QCOMPARE(stored_secret(secrets::header_credential(http_id, "X:Odd%Name")), std::nullopt);
        record["self_host_dashboard"]["api_key"] = "";
        settings::save_settings(record);
        QCOMPARE(stored_secret(secrets::DASHBOARD_KEY_CREDENTIAL), std::nullopt);
    }

    // An entry saved over with another type or fewer headers leaves no secret behind; the
    // ones it keeps stay.
    void replacing_a_server_forgets_only_dropped_secrets() {
        Record record = settings::load_settings();
        Record http = server("", "http");
        http["headers"] = {{"Authorization", "Bearer old"}, {"X-Key", "key-1"}};
        const std::string id = settings::add_server(record, http);
        // The same id as before, which is how replace_server finds the entry to put this one over.
        Record sftp = server(id, "sftp");
        sftp["password"] = "pw";
        // X-Key comes again with its old value while Authorization is left out, so one credential
        // must stay and the other must go.
        sftp["headers"] = {{"X-Key", "key-1"}};
        settings::replace_server(record, sftp);
        QCOMPARE(stored_secret(secrets::header_credential(id, "Authorization")), std::nullopt);
        QCOMPARE(stored_secret(secrets::header_credential(id, "X-Key")), QString("key-1"));
        QCOMPARE(stored_secret(secrets::server_credential(id, "password")), QString("pw"));

        // This entry has neither a password nor headers, so everything the previous one stored
        // must be deleted, and only the new secret remains.
        Record s3 = server(id, "s3");
        s3["s3_key_secret"] = "s3-secret";
        settings::replace_server(record, s3);
        QCOMPARE(stored_secret(secrets::server_credential(id, "password")), std::nullopt);
        QCOMPARE(stored_secret(secrets::header_credential(id, "X-Key")), std::nullopt);
        QCOMPARE(stored_secret(secrets::server_credential(id, "s3_key_secret")),
                 QString("s3-secret"));
        const Record loaded = settings::load_settings();
        COMPARE_JSON(loaded["upload_servers"].back()["type"], "s3");
        // An equal count shows that the entry was replaced and not added a second time.
        QCOMPARE(loaded["upload_servers"].size(), record["upload_servers"].size());
    }

    void credential_names_are_unambiguous_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        using secrets::header_credential, secrets::server_credential;
        const auto q = [](const std::string& s) { return QString::fromStdString(s); };
        // Joined with plain colons, both would read a:header:b:header:c, and two servers would
        // share one secret.
        QTest::newRow("colon in id")
            << q(header_credential("a:header:b", "c")) << q(header_credential("a", "b:header:c"));
        // A server's field and a header must not meet either: unescaped, both names would be
        // a:header:x:password.
        QTest::newRow("id looks like header") << q(server_credential("a:header:x", "password"))
                                              << q(header_credential("a", "x:password"));
        // If only the colon were escaped, as %3A, a header really named %3A would get the same
        // name. The percent sign must be escaped too.
        QTest::newRow("escape in name")
            << q(header_credential("a", "%3A")) << q(header_credential("a", ":"));
        QTest::newRow("case kept") << q(header_credential("a", "Authorization"))
                                   << q(header_credential("a", "authorization"));
    }
    void credential_names_are_unambiguous() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(a != b);
    }

    void failed_save_raises() {
        Record record = settings::load_settings();
        // The file has to go first, because a folder cannot be created where a regular file
        // stands.
        fs::remove(settings::settings_path());
        // A folder with something in it now occupies the file's path, so the new file cannot be
        // put in place and the save must throw.
        fs::create_directories(settings::settings_path() / "blocked");
        QVERIFY_THROWS_EXCEPTION(fs::filesystem_error, settings::save_settings(record));
    }

    // Saves from several threads never leave a half-written file (or a secret) for a reader.
    void concurrent_saves_keep_file_whole() {
        // Creates the file before the reader starts; otherwise its first reads could come back
        // empty and count as bad.
        settings::load_settings();
        std::atomic<bool> writing = true;
        // The threads only count, and the checks run on the main thread after the joins.
        std::atomic<int> reads = 0, bad_reads = 0;
        std::thread reader([&] {
            while (writing) {
                const std::string bytes = read_bytes(settings::settings_path());
                // With false as the last argument, broken text gives a discarded value instead of
                // an exception, which would end the process if it left the thread.
                const auto parsed = Record::parse(bytes, nullptr, false);
                ++reads;
                // Every password written below begins with pw-, so finding that in the file means
                // a secret has leaked into it.
                if (parsed.is_discarded() || !parsed.is_object() ||
                    bytes.find("pw-") != std::string::npos)
                    ++bad_reads;
            }
        });
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([t] {
                // Each writer keeps a server of its own, so saves on every thread reach the
                // keyring.
                const std::string id = "thread" + std::to_string(t);
                // Four writers with 25 rounds each make 100 saves. Nothing here locks a load
                // together with its save, so one thread may overwrite another's changes; the test
                // asks for whole files, not for merged ones.
                for (int i = 0; i < 25; ++i) {
                    Record record = settings::load_settings();
                    record["writer_" + std::to_string(t)] = i;
                    // The sizes run from 20 000 to 23 000 characters by thread, so a mix of two
                    // writes, or one cut short, would hardly parse.
                    record["padding"] = std::string(20000 + 1000 * t, 'x');
                    auto& servers = record["upload_servers"];
                    auto own = std::find_if(servers.begin(), servers.end(), [&](const Record& e) {
                        return e.value("id", "") == id;
                    });
                    // The entry is missing in the first round and whenever another thread saved a
                    // record that did not have it, so it is added again when needed.
                    if (own == servers.end())
                        own = servers.insert(servers.end(), server(id, "ftp"));
                    (*own)["password"] = "pw-" + id;
                    settings::save_settings(record);
                }
            });
        for (auto& writer : writers)
            writer.join();
        // Cleared only after all writers have ended, so the reader runs for as long as there are
        // saves.
        writing = false;
        reader.join();

        QCOMPARE(bad_reads.load(), 0);
        // Without at least one read, the count of zero bad reads would prove nothing.
        QVERIFY(reads > 0);
        // Every writer sets padding, so it must be there whichever save came last. A single
        // writer's own key could have been overwritten.
        QVERIFY(file_content().contains("padding"));
        const auto stored = stored_secret(secrets::server_credential("thread0", "password"));
        QCOMPARE(stored, QString("pw-thread0"));
    }
};

// Starts the tests with a core application only, so no display is needed; the keyring of the
// session is.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
