// Reading and writing the settings record through the key table: a value that is absent
// or fails its key's check reads as the key's default.
#include "core/settings_keys.h"
#include "test_profile.h"

#include <QTest>

namespace settings = glimbrel::settings;
using settings::Key;
using settings::Record;
using settings::Type;

// A data column of type Key needs this, and the macro must stand at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(Key)

namespace {

// What the typed accessor of the key's type gives, as JSON.
Record typed_read(const Record& record, Key key) {
    // Text that may be null goes through the same accessor as plain text, so a stored null comes
    // out as an empty string. Lists and maps come back as raw JSON.
    switch (settings::spec(key).type) {
    case Type::boolean:
        return settings::get_bool(record, key);
    case Type::whole_number:
        return settings::get_int(record, key);
    case Type::text:
    case Type::text_or_null:
        return settings::get_text(record, key);
    case Type::list:
    case Type::map:
        return settings::get_value(record, key);
    }
    // Reached only for a type without a case above. The null matches no expected value in the
    // table, so such a row fails.
    return nullptr;
}

} // namespace

class TestSettingsKeys : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    void typed_reads_data() {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("stored"); // JSON; empty: the key is absent
        QTest::addColumn<QString>("expected");
        // Both JSON columns are kept as text. The results are compared as dumped text too, so key
        // order and spacing in the expected literals count.
        const auto row = [](const char* name, Key key, const char* stored, const char* expected) {
            QTest::newRow(name) << key << QString(stored) << QString(expected);
        };
        row("flag set", Key::auto_copy_screenshot, "false", "false");
        row("flag absent", Key::auto_copy_screenshot, "", "true");
        // A value of the wrong type is not converted: the text "no" reads as the default true, not
        // as false.
        row("flag as text", Key::capture_include_own_windows, "\"no\"", "true");
        row("flag off by default", Key::tutorial_completed, "", "false");
        row("number", Key::jpeg_quality, "75", "75");
        row("number as text", Key::jpeg_quality, "\"75\"", "92");
        // A fraction is neither rounded nor cut to 75; the default 92 takes its place.
        row("number with fraction", Key::jpeg_quality, "75.5", "92");
        row("scrolling height", Key::scrolling_max_height, "", "30000");
        // A whole number below the allowed range gives the default 30000 and is not raised to the
        // lowest allowed value.
        row("scrolling height too small", Key::scrolling_max_height, "200", "30000");
        row("seconds", Key::account_cta_last_shown, "1700000000", "1700000000");
        row("format", Key::image_format, "\"jpg\"", "\"jpg\"");
        row("unknown format", Key::image_format, "\"gif\"", "\"png\"");
        row("folder", Key::save_dir, "\"/srv/shots\"", "\"/srv/shots\"");
        row("empty install id", Key::install_id, "\"\"", "\"\"");
        row("active server", Key::active_server_id, "\"u1\"", "\"u1\"");
        row("no active server", Key::active_server_id, "null", "\"\"");
        row("active server as number", Key::active_server_id, "5", "\"\"");
        row("tier", Key::account_cached_tier, "", "\"free\"");
        row("hotkeys", Key::hotkeys, R"({"region":"Ctrl+1"})", R"({"region":"Ctrl+1"})");
        // When the value is no map at all, the complete default map is returned, in the order of
        // the table's default.
        row("hotkeys as text", Key::hotkeys, "\"Ctrl+1\"",
            R"({"region":"Ctrl+Alt+5","fullscreen":"Ctrl+Alt+6","upload_region":"Ctrl+Alt+7"})");
        row("dashboard null", Key::self_host_dashboard, "null",
            R"({"url":"","api_key":"","share_url_base":""})");
        // An empty map does not pass for an empty list, though both hold nothing.
        row("servers as map", Key::upload_servers, "{}", "[]");
    }
    void typed_reads() {
        QFETCH(Key, key);
        QFETCH(QString, stored);

        Record record = Record::object();
        // An empty column leaves the key out, while the text null stores a JSON null; the two
        // cases stay apart.
        if (!stored.isEmpty())
            record[settings::name(key)] = Record::parse(stored.toStdString());
        QTEST(QString::fromStdString(typed_read(record, key).dump()), "expected");
    }

    void default_folder_is_the_desktop() {
        QCOMPARE(settings::get_text(Record::object(), Key::save_dir), profile_.desktop().string());
        QCOMPARE(settings::get_text(Record::object({{"save_dir", 42}}), Key::save_dir),
                 profile_.desktop().string());
    }

    // Every default passes its own check, but the install id, which the first load makes.
    void defaults_pass_their_checks() {
        // The comparison flips for the install id: its default must fail the check, and every
        // other default must pass.
        for (const settings::KeySpec& row : settings::key_table())
            QVERIFY2(row.valid(row.make_default()) == (row.key != Key::install_id), row.name);
    }

    void map_entries() {
        // A map that is present answers alone. The number 6 is no text and upload_region is
        // missing, so both give nothing instead of the default shortcut.
        const Record own = Record::object({{"hotkeys", {{"region", "Ctrl+1"}, {"fullscreen", 6}}}});
        QVERIFY(settings::get_entry_text(own, Key::hotkeys, "region") == "Ctrl+1");
        QVERIFY(!settings::get_entry_text(own, Key::hotkeys, "fullscreen"));
        QVERIFY(!settings::get_entry_text(own, Key::hotkeys, "upload_region"));
        // Here the map itself is invalid, so entries come from the default map: fullscreen is
        // found there, open_clipboard is not.
        const Record broken = Record::object({{"hotkeys", "Ctrl+1"}});
        QVERIFY(settings::get_entry_text(broken, Key::hotkeys, "fullscreen") == "Ctrl+Alt+6");
        QVERIFY(!settings::get_entry_text(broken, Key::hotkeys, "open_clipboard"));
    }

    void writes_are_checked() {
        Record record = Record::object({{"jpeg_quality", 80}});
        // A refused write must leave the record as it was, so the 80 is read back after the
        // exception.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 settings::set(record, Key::jpeg_quality, "high"));
        QCOMPARE(record["jpeg_quality"].get<int>(), 80);
        settings::set(record, Key::account_cta_last_shown, 1700000000);
        QCOMPARE(settings::get_int(record, Key::account_cta_last_shown), 1700000000);
        // Asking with the accessor of another type is an error in the calling code and throws,
        // unlike a bad stored value, which quietly gives the default.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, settings::get_bool(record, Key::save_dir));
    }
};

QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "test_settings_keys.moc"
