/*
 * Tests the record of past uploads from both ends: the functions that load and add entries, and
 * the window that lists them. Many tests plant a file of chosen bytes, call the loader, the
 * recorder or the window, and compare the entries, the rows or the bytes left on disk. With an
 * unusable file, loading yields an empty history, while recording either starts anew or leaves the
 * file alone, depending on what is there. The tests share one profile folder, so the file is
 * removed before each.
 */
#include "test_profile.h"
#include "upload/latest_uploads_window.h"
#include "upload/notification.h"
#include "upload/upload_history.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "url_catcher.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

using glimbrel::upload::LatestUploadsWindow;
using glimbrel::upload::load_upload_history;
using glimbrel::upload::save_upload_entry;

namespace {

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the folder too, since a fresh profile may not have it yet. The temporary stream closes
// at the end of its statement, so the bytes are in the file before the caller goes on to read it.
void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::int64_t now_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Labels are found by object name. A row without a time still contributes an empty text, which
// keeps the lists for row_link and row_time aligned.
QStringList texts(QWidget* window, const char* name) {
    QStringList found;
    for (QLabel* label : window->findChildren<QLabel*>(name))
        found << label->text();
    return found;
}

QPushButton* button(QWidget* window, const QString& text, int row = 0) {
    QList<QPushButton*> matches;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            matches << b;
    return matches.value(row);
}

} // namespace

class TestUploadHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<glimbrel::test::TestProfile> profile;

    std::filesystem::path history_file() const {
        return profile->user_dir() / "upload_history.json";
    }

  private slots:
    // One profile for the whole run: the program fixes its per-user folder on first use.
    void initTestCase() { profile = std::make_unique<glimbrel::test::TestProfile>(); }

    // Runs before each test, where a missing file is no error for remove. The path is compared as
    // well, so that a test doesn't start if the history lies outside the test profile.
    void init() {
        std::filesystem::remove(history_file());
        QCOMPARE(glimbrel::upload::upload_history_path(), history_file());
    }

    // The newest entry comes first: of 1 to 51 the front is 51, the back is 2, and 1 is gone. The
    // time is compared with a range because the clock can tick between saving and checking.
    void the_51st_upload_drops_the_oldest() {
        QVERIFY(load_upload_history().empty());
        const std::int64_t before = now_seconds();
        for (int i = 1; i <= 51; ++i)
            save_upload_entry("https://x.test/" + std::to_string(i));
        const auto history = load_upload_history();
        QCOMPARE(history.size(), std::size_t(50));
        QCOMPARE(history.front().url, std::string("https://x.test/51"));
        QCOMPARE(history.back().url, std::string("https://x.test/2"));
        QVERIFY(history.front().ts >= before && history.front().ts <= now_seconds());
        QCOMPARE(history.front().filename, std::string());
    }

    // Fixes the exact bytes on disk. U+00E9 becomes one escape, while U+1F600 lies beyond 16 bits
    // and needs the surrogate pair d83d de00. The times come from the loaded entries, so the
    // comparison doesn't depend on the clock.
    void written_as_escaped_ascii_with_crlf_and_no_final_line_end() {
        save_upload_entry("https://x.test/first");
        save_upload_entry("https://x.test/caf\xc3\xa9-\xf0\x9f\x98\x80.png", "shot.png");
        const auto history = load_upload_history();
        QCOMPARE(history.size(), std::size_t(2));
        const std::string expected =
            "[\r\n"
            "  {\r\n"
            "    \"url\": \"https://x.test/caf\\u00e9-\\ud83d\\ude00.png\",\r\n"
            "    \"filename\": \"shot.png\",\r\n"
            "    \"ts\": " +
            std::to_string(history[0].ts) +
            "\r\n"
            "  },\r\n"
            "  {\r\n"
            "    \"url\": \"https://x.test/first\",\r\n"
            "    \"filename\": \"\",\r\n"
            "    \"ts\": " +
            std::to_string(history[1].ts) +
            "\r\n"
            "  }\r\n"
            "]";
        QCOMPARE(QString::fromStdString(read_bytes(history_file())),
                 QString::fromStdString(expected));
        // Read back and shown as it was.
        QCOMPARE(history[0].url, std::string("https://x.test/caf\xc3\xa9-\xf0\x9f\x98\x80.png"));
        LatestUploadsWindow* window = LatestUploadsWindow::show_window();
        QCOMPARE(texts(window, "row_link").first(), QString::fromUtf8("https://x.test/café-😀.png"));
        window->close();
    }

    // Text that can't be parsed holds no entries to keep, so recording starts a new list. Valid
    // JSON of another shape is treated differently, as the JSON map and JSON text rows show.
    void a_file_that_is_not_json_is_replaced() {
        write_bytes(history_file(), "{ not json at all");
        QVERIFY(load_upload_history().empty());
        save_upload_entry("https://x.test/new");
        const auto history = load_upload_history();
        QCOMPARE(history.size(), std::size_t(1));
        QCOMPARE(history[0].url, std::string("https://x.test/new"));
    }

    // Deeper than any history: read as no history, replaced by the next recording, and
    // never walked recursively on the way (100 000 levels overflow the stack).
    void a_file_nested_too_deep_is_replaced() {
        // The brackets balance and a proper entry follows them, so an empty result means the file
        // was refused for its depth and not for a syntax error.
        write_bytes(history_file(), "[" + std::string(100000, '[') + std::string(100000, ']') +
                                        ", {\"url\": \"https://x.test/old\"}]");
        QVERIFY(load_upload_history().empty());
        save_upload_entry("https://x.test/new");
        const auto history = load_upload_history();
        QCOMPARE(history.size(), std::size_t(1));
        QCOMPARE(history[0].url, std::string("https://x.test/new"));
    }

    // Times that are no time at all read as none instead of overflowing the conversion.
    void times_out_of_range_read_as_none_data() {
        QTest::addColumn<QString>("ts");
        QTest::addColumn<qint64>("read");
        QTest::newRow("1e300") << "1e300" << qint64(0);
        QTest::newRow("-1e300") << "-1e300" << qint64(0);
        QTest::newRow("beyond int64") << "18446744073709551615" << qint64(0);
        QTest::newRow("negative") << "-5" << qint64(0);
        // The fraction is cut, not rounded: rounding would give 1700000001.
        QTest::newRow("fraction") << "1700000000.75" << qint64(1700000000);
        QTest::newRow("whole") << "1700000000" << qint64(1700000000);
    }
    void times_out_of_range_read_as_none() {
        QFETCH(QString, ts);
        QFETCH(qint64, read);
        write_bytes(history_file(),
                    "[{\"url\": \"https://x.test/a\", \"ts\": " + ts.toStdString() + "}]");
        const auto history = load_upload_history();
        QCOMPARE(history.size(), std::size_t(1));
        QCOMPARE(qint64(history[0].ts), read);
    }

    // Both contents are valid JSON but no list, so there is no place for a new entry. Recording
    // then gives up and the bytes stay the same, unlike with a file that can't be parsed.
    void a_file_that_cannot_take_the_entry_is_left_as_it_was_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("JSON map") << "{\"url\": \"https://x.test/kept\"}";
        QTest::newRow("JSON text") << "\"https://x.test/kept\"";
    }
    void a_file_that_cannot_take_the_entry_is_left_as_it_was() {
        QFETCH(QString, content);
        write_bytes(history_file(), content.toStdString());
        save_upload_entry("https://x.test/new");
        QCOMPARE(QString::fromStdString(read_bytes(history_file())), content);
        QVERIFY(load_upload_history().empty());
    }

    // A history grown far past its limit (by hand, or by another program) is read only as
    // far as its newest entries: loading, recording and the window see 50.
    void a_long_history_is_read_only_to_its_newest_entries() {
        // Entry 0 stands first in the file and so counts as the newest; the 50 read are 0 to 49.
        // After one recording they are the new one and 0 to 48, and the file is rewritten with
        // just these, shrinking from about 5 MB to under 10000 bytes.
        std::string bytes = "[";
        for (int i = 0; i < 100000; ++i)
            bytes += (i ? ",\r\n" : "") + std::string("{\"url\": \"https://x.test/") +
                     std::to_string(i) + "\", \"ts\": 1700000000}";
        write_bytes(history_file(), bytes + "]");
        const auto history = load_upload_history();
        QCOMPARE(history.size(), std::size_t(50));
        QCOMPARE(history.back().url, std::string("https://x.test/49"));

        LatestUploadsWindow* window = LatestUploadsWindow::show_window();
        QCOMPARE(texts(window, "row_link").size(), 50);
        window->close();

        save_upload_entry("https://x.test/new");
        const auto recorded = load_upload_history();
        QCOMPARE(recorded.size(), std::size_t(50));
        QCOMPARE(recorded.front().url, std::string("https://x.test/new"));
        QCOMPARE(recorded.back().url, std::string("https://x.test/48"));
        QVERIFY(read_bytes(history_file()).size() < 10000);
    }

    // A FIFO in the file's place would block the GUI thread on open.
    void a_history_that_is_no_regular_file_is_not_opened() {
        // Opening a FIFO for reading waits until somebody opens it for writing, so without the
        // check on the file's type this test would hang rather than fail. Recording must not put a
        // plain file in its place either.
        std::filesystem::create_directories(history_file().parent_path());
        QVERIFY(mkfifo(history_file().c_str(), 0600) == 0);
        QVERIFY(load_upload_history().empty());
        save_upload_entry("https://x.test/new");
        QVERIFY(std::filesystem::is_fifo(history_file()));
        std::filesystem::remove(history_file());
    }

    // With a folder where the file should be, neither reading nor writing can work, and both must
    // return quietly. The final remove deletes only an empty folder, and would throw if recording
    // had left something inside.
    void an_unreadable_history_never_fails_the_caller() {
        std::filesystem::create_directories(history_file()); // a folder in its place
        save_upload_entry("https://x.test/new");
        QVERIFY(load_upload_history().empty());
        QVERIFY(std::filesystem::is_directory(history_file()));
        std::filesystem::remove(history_file());
    }

    // Four elements give three rows: the bare 7 is dropped, while the entry without a link keeps
    // its row with an empty text. A time of 0 or none is shown as blank, and 1700000000 is
    // 22:13:20 UTC on that day, shown without its seconds.
    void the_window_lists_entries_as_they_are() {
        write_bytes(history_file(), "[{\"url\": \"https://x.test/a\", \"ts\": 1700000000},"
                                    " 7, {\"url\": \"https://x.test/zero\", \"ts\": 0},"
                                    " {\"filename\": \"no-link.png\"}]");
        LatestUploadsWindow* window = LatestUploadsWindow::show_window();
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Latest Uploads — Glimbrel"));
        QCOMPARE(window->size(), QSize(520, 440));
        QCOMPARE(texts(window, "row_link"),
                 (QStringList{"https://x.test/a", "https://x.test/zero", ""}));
        QCOMPARE(texts(window, "row_time"), (QStringList{"2023-11-14 22:13", "", ""}));
        QVERIFY(texts(window, "empty_history").isEmpty());

        button(window, "Copy", 1)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("https://x.test/zero"));
        // The window has no other word for it: a toast confirms the copy.
        const auto toasts = glimbrel::upload::ToastNotification::active_toasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0]->findChild<QLabel*>("toast_message")->text(),
                 QString("https://x.test/zero"));
        // The list of toasts is shared by the process, so this one is removed rather than left to
        // later tests.
        delete toasts[0];
        window->close();
    }

    void open_sends_only_web_links_to_the_browser() {
        write_bytes(history_file(), "[{\"url\": \"https://x.test/a\", \"ts\": 1},"
                                    " {\"url\": \"file:///etc/passwd\", \"ts\": 1}]");
        // Catching file as well gives the check its force: if the second link were opened, it
        // would turn up in opened.
        UrlCatcher catcher({"https", "file"});
        LatestUploadsWindow* window = LatestUploadsWindow::show_window();
        button(window, "Open", 0)->click();
        button(window, "Open", 1)->click();
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://x.test/a")});
        window->close();
    }

    // What the history file holds is shown, never obeyed: a right-to-left override would
    // make "https://x.test/<U+202E>gnp.exe" read as an address ending in ".png".
    void control_and_formatting_characters_are_shown_as_code_points() {
        // The file holds the characters as JSON escapes, which loading turns into the real ones;
        // the labels then spell them out by number. The link with the override isn't opened
        // either, although its scheme is https.
        write_bytes(history_file(), "[{\"url\": \"https://x.test/\\u202egnp.exe\", \"ts\": 1},"
                                    " {\"url\": \"https://x.test/a\\u0007b\\u2066c\", \"ts\": 1}]");
        UrlCatcher catcher({"https"});
        LatestUploadsWindow* window = LatestUploadsWindow::show_window();
        QCOMPARE(texts(window, "row_link"), (QStringList{"https://x.test/[U+202E]gnp.exe",
                                                         "https://x.test/a[U+0007]b[U+2066]c"}));
        button(window, "Open", 0)->click();
        QVERIFY(catcher.opened.isEmpty());
        window->close();
    }

    void one_window_at_a_time_refreshed_when_asked_again() {
        LatestUploadsWindow* first = LatestUploadsWindow::show_window();
        QCOMPARE(texts(first, "empty_history"),
                 QStringList{"No uploads yet.\nUploads will appear here after you use the "
                             "Upload button."});
        save_upload_entry("https://x.test/one");
        QCOMPARE(LatestUploadsWindow::show_window(), first);
        QCOMPARE(texts(first, "row_link"), QStringList{"https://x.test/one"});

        save_upload_entry("https://x.test/two");
        button(first, "Refresh")->click();
        QCOMPARE(texts(first, "row_link"),
                 (QStringList{"https://x.test/two", "https://x.test/one"}));

        // The closed window may be deleted only later, when the event loop runs, so asking again
        // at once must give a window that isn't the dying one.
        QPointer<LatestUploadsWindow> closed = first;
        first->close();
        LatestUploadsWindow* second = LatestUploadsWindow::show_window();
        // The same address is accepted only if the old window is already gone, since a new one may
        // be placed in the memory it freed.
        QVERIFY(second != closed.data() || !closed);
        QTRY_VERIFY(!closed);
        // Checked after the old window's deletion, which must not take the new one with it.
        QVERIFY(second->isVisible());
        QCOMPARE(texts(second, "row_link"),
                 (QStringList{"https://x.test/two", "https://x.test/one"}));
        second->close();
    }
};

QTEST_MAIN(TestUploadHistory)
#include "test_upload_history.moc"
