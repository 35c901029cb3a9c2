// The real glimbrel and its command line: a copy in the tray takes `capture`, `open` and
// `quit` from later starts, which end at once with the outcome, and a plain later start
// hands over to it; with no copy, `capture` starts the program;
// a command that cannot be delivered ends with a message and a non-zero status; the socket
// is this user's alone.
#include "e2e_process.h"
#include "test_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using glimbrel::test::docked_icon;
using glimbrel::test::Finished;
using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::run;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Runs glimbrel with `arguments` in `working_dir` to its end.
Finished run_glimbrel(const QStringList& arguments, const QString& working_dir = {}) {
    return glimbrel::test::run_to_end(GLIMBREL_BINARY, arguments, 15000, working_dir);
}

// The program's editor windows: titled "Glimbrel" and the time they opened.
int editor_count() {
    static const QRegularExpression editor_title("^Glimbrel \\d\\d:\\d\\d:\\d\\d$");
    int count = 0;
    for (const QString& id : glimbrel::test::visible_window_ids())
        count += editor_title.match(run("xdotool", {"getwindowname", id}).trimmed()).hasMatch();
    return count;
}

bool settings_shown() {
    for (const QString& id : glimbrel::test::visible_window_ids())
        if (run("xdotool", {"getwindowname", id}).trimmed() == "Glimbrel Settings")
            return true;
    return false;
}

// A socket file as a copy that died leaves it: bound once, nobody listening.
void leave_stale_socket(const QString& path) {
    QFile::remove(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    QVERIFY(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    close(fd);
}

// In a child running as `uid`: connects to `path`, sends a capture command and ends with 0
// if the answer is "ok".
int send_as_user(const QString& path, uid_t uid) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0)
            _exit(10);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(11);
        const char request[] = "[\"capture\",\"region\"]\n";
        if (write(fd, request, sizeof request - 1) < 0)
            _exit(12);
        pollfd wait{fd, POLLIN, 0};
        char answer[3] = {};
        if (::poll(&wait, 1, 3000) == 1 && read(fd, answer, 2) == 2 && answer[0] == 'o' &&
            answer[1] == 'k')
            _exit(0);
        _exit(13);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Connects to `path` without sending anything; -1 when the connection was not made.
int connect_raw(const QByteArray& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    close(fd);
    return -1;
}

} // namespace

class TestE2eCommands : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    const std::filesystem::path scratch = glimbrel::test::scratch_dir("commands");
    QString runtime_dir;
    QString socket_folder;
    QString socket_path;
    QProcess app;

    void start_copy(const QString& socket = {}) {
        const QByteArray path = QFile::encodeName(socket.isEmpty() ? socket_path : socket);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(GLIMBREL_BINARY, {});
        QVERIFY(app.waitForStarted());
        QVERIFY2(poll(15000, docked_icon), "the tray host never held the icon");
        QVERIFY2(poll(5000,
                      [&] {
                          struct stat info {};
                          return lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
                      }),
                 "no command socket");
    }

    void expect_quit() {
        const Finished quit = run_glimbrel({"quit"});
        QCOMPARE(quit.error, QString());
        QCOMPARE(quit.code, 0);
        QVERIFY2(app.waitForFinished(10000), "the copy did not quit");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }

  private slots:
    void initTestCase() {
        // A runtime folder of this test's own, so no other program's socket is in the way.
        runtime_dir = glimbrel::test::use_own_runtime_dir(
            QString::fromStdString((scratch / "runtime").string()));
        socket_folder = runtime_dir + "/glimbrel";
        socket_path = socket_folder + "/commands";
        glimbrel::test::skip_first_run_welcome();
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QVERIFY(picture.save(QString::fromStdString((scratch / "shot.png").string())));
        QFile notes(QString::fromStdString((scratch / "notes.txt").string()));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("no picture in here\n");
    }

    void cleanup() {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        chmod(QFile::encodeName(socket_folder).constData(), 0700);
        for (const char* leftover : {"/commands", "/commands.lock"})
            if (QFileInfo(socket_folder + leftover).isDir())
                QDir(socket_folder + leftover).removeRecursively();
    }

    void running_copy_takes_commands() {
        start_copy();

        // Only this user can enter the folder or use the socket in it.
        struct stat folder {};
        struct stat socket_file {};
        QVERIFY(lstat(QFile::encodeName(socket_folder).constData(), &folder) == 0);
        QVERIFY(S_ISDIR(folder.st_mode));
        QCOMPARE(folder.st_mode & 0777, 0700u);
        QCOMPARE(folder.st_uid, geteuid());
        QVERIFY(lstat(QFile::encodeName(socket_path).constData(), &socket_file) == 0);
        QVERIFY(S_ISSOCK(socket_file.st_mode));
        QCOMPARE(socket_file.st_mode & 077, 0u);

        const Finished capture = run_glimbrel({"capture", "region"});
        QCOMPARE(capture.error, QString());
        QCOMPARE(capture.code, 0);
        QVERIFY2(poll(5000, overlay_shown), "the running copy showed no overlay");
        run("xdotool", {"key", "Escape"});
        QVERIFY(poll(5000, [] { return !overlay_shown(); }));

        // A relative name is the sender's, not the running copy's.
        const Finished open = run_glimbrel({"open", "shot.png"}, QString::fromStdString(scratch));
        QCOMPARE(open.error, QString());
        QCOMPARE(open.code, 0);
        QVERIFY2(poll(5000, [] { return editor_count() == 1; }), "no editor for the file");

        run("sh", {"-c", "xclip -selection clipboard -t image/png -i " +
                             QString::fromStdString((scratch / "shot.png").string()) + " &"});
        QTest::qWait(300);
        const Finished clipboard = run_glimbrel({"open", "--clipboard"});
        QCOMPARE(clipboard.code, 0);
        QVERIFY2(poll(5000, [] { return editor_count() == 2; }), "no editor for the clipboard");

        // A file that is no image opens nothing, and the command says so.
        const Finished not_image =
            run_glimbrel({"open", "notes.txt"}, QString::fromStdString(scratch));
        QCOMPARE(not_image.code, 1);
        QVERIFY2(not_image.error.startsWith(
                     "glimbrel: cannot open " +
                     QString::fromStdString((scratch / "notes.txt").string()) + ": not an image"),
                 qPrintable(not_image.error));
        QCOMPARE(editor_count(), 2);
        // The running copy answers with the outcome too, for a sender that did not look.
        QLocalSocket raw;
        raw.connectToServer(socket_path);
        QVERIFY(raw.waitForConnected(2000));
        raw.write("[\"open\",\"--\",\"" +
                  QFile::encodeName(QString::fromStdString((scratch / "notes.txt").string())) +
                  "\"]\n");
        QVERIFY(raw.waitForReadyRead(5000));
        const QByteArray refused = raw.readLine();
        QVERIFY2(refused.startsWith("error cannot open "), refused.constData());
        QCOMPARE(editor_count(), 2);

        // A plain second start hands over to the first and ends; from the launcher entry
        // the first opens its Settings.
        const Finished second = run_glimbrel({});
        QCOMPARE(second.code, 0);
        QCOMPARE(second.output, QString("Glimbrel is already running.\n"));
        QVERIFY(!poll(1000, [] { return settings_shown(); }));
        qputenv("GIO_LAUNCHED_DESKTOP_FILE",
                "/usr/share/applications/com.example.glimbrel.desktop");
        const Finished from_menu = run_glimbrel({});
        qunsetenv("GIO_LAUNCHED_DESKTOP_FILE");
        QCOMPARE(from_menu.code, 0);
        QVERIFY2(poll(5000, [] { return settings_shown(); }), "no Settings from the menu entry");

        expect_quit();
        QVERIFY2(!QFile::exists(socket_path), "the socket outlived its copy");
    }

    void capture_starts_the_program() {
        // A copy that died left its socket behind; that does not stop the next one.
        QVERIFY(QDir().mkpath(socket_folder));
        leave_stale_socket(socket_path);
        QCOMPARE(run_glimbrel({"quit"}).code, 1);

        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(GLIMBREL_BINARY, {"capture", "region"});
        QVERIFY(app.waitForStarted());
        QVERIFY2(poll(15000, overlay_shown), "the new copy did not capture");
        QVERIFY2(poll(15000, docked_icon), "the new copy is not in the tray");
        run("xdotool", {"key", "Escape"});
        QVERIFY(poll(5000, [] { return !overlay_shown(); }));
        QCOMPARE(app.state(), QProcess::Running);
        expect_quit();
    }

    void undeliverable_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::function<void()>>("setup");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const std::function<void()> nothing = [] {};
        QTest::newRow("no copy") << QStringList{"quit"} << nothing << 1
                                 << "glimbrel: Glimbrel is not running.\n";
        QTest::newRow("missing file")
            << QStringList{"open", "/nonexistent/shot.png"} << nothing << 1
            << "glimbrel: cannot open /nonexistent/shot.png: not a readable file\n";
        const QString notes = QString::fromStdString((scratch / "notes.txt").string());
        QTest::newRow("not an image, no copy")
            << QStringList{"open", notes} << nothing << 1
            << "glimbrel: cannot open " + notes + ": not an image (Unsupported image format)\n";
        QTest::newRow("wrong command line")
            << QStringList{"capture", "sideways"} << nothing << 2
            << "glimbrel: 'capture' needs one of: region, fullscreen, window, active-window, "
               "previous, scrolling, text, pin, upload-region.\n"
               "Try 'glimbrel --help' for more information.\n";
        const QString folder = socket_folder;
        QTest::newRow("folder others can enter")
            << QStringList{"capture", "region"} << std::function<void()>([folder] {
                   QDir().mkpath(folder);
                   chmod(QFile::encodeName(folder).constData(), 0755);
               })
            << 1 << "glimbrel: " + folder + " is not a folder that only this user can reach\n";
    }
    void undeliverable() {
        QFETCH(QStringList, arguments);
        QFETCH(std::function<void()>, setup);
        setup();
        const Finished finished = run_glimbrel(arguments);
        QTEST(finished.code, "code");
        QTEST(finished.error, "message");
        QCOMPARE(app.state(), QProcess::NotRunning);
    }

    // A copy that takes the connection but never answers: the sender gives up with a message.
    void silent_copy() {
        QVERIFY(QDir().mkpath(socket_folder));
        QLocalServer::removeServer(socket_path);
        QLocalServer silent;
        QVERIFY(silent.listen(socket_path));
        const Finished finished = run_glimbrel({"capture", "fullscreen"});
        QCOMPARE(finished.code, 1);
        QCOMPARE(finished.error, "glimbrel: the running copy did not answer within 5 s\n");
    }

    // Even where another user could reach the socket, the copy does not take their commands.
    void other_users_are_refused() {
        if (geteuid() != 0)
            QSKIP("needs root to act as another user");
        start_copy();
        QVERIFY(chmod(QFile::encodeName(runtime_dir).constData(), 0755) == 0);
        QVERIFY(chmod(QFile::encodeName(socket_folder).constData(), 0755) == 0);
        QVERIFY(chmod(QFile::encodeName(socket_path).constData(), 0777) == 0);
        const int answer = send_as_user(socket_path, 65534);
        QVERIFY(chmod(QFile::encodeName(socket_folder).constData(), 0700) == 0);
        QVERIFY(chmod(QFile::encodeName(runtime_dir).constData(), 0700) == 0);
        // Connected, and turned away before or after the request, without an answer.
        QVERIFY2(answer == 12 || answer == 13, qPrintable(QString::number(answer)));
        QTest::qWait(1000);
        QVERIFY2(!overlay_shown(), "a command of another user was carried out");
        QFile log(QString::fromStdString((profile.user_dir() / "glimbrel.log").string()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("refused a peer of another user"));
        expect_quit();
    }

    // Connections that never speak and a storm of connect-and-close leave the copy answering
    // a real command at once, within the sender's own time-outs, and it holds only a bounded
    // number of silent peers: the oldest are dropped as new ones come, long before their
    // time-out.
    void flood_leaves_commands_working() {
        start_copy();
        const QByteArray path = QFile::encodeName(socket_path);
        std::vector<int> silent;
        for (int i = 0; i < 400; ++i)
            if (const int fd = connect_raw(path); fd >= 0)
                silent.push_back(fd);
        QVERIFY(silent.size() > 100);
        std::atomic<int> made{0};
        std::vector<std::thread> flooders;
        for (int t = 0; t < 4; ++t)
            flooders.emplace_back([&] {
                for (int i = 0; i < 10000; ++i)
                    if (const int fd = connect_raw(path); fd >= 0) {
                        close(fd);
                        ++made;
                    }
            });
        for (auto& flooder : flooders)
            flooder.join();
        QVERIFY(made > 1000);
        const Finished capture = run_glimbrel({"capture", "fullscreen"});
        QCOMPARE(capture.error, QString());
        QCOMPARE(capture.code, 0);
        // The copy answered after taking every earlier connection, so the ones it dropped
        // already read as closed here.
        int dropped = 0;
        for (const int fd : silent) {
            pollfd wait{fd, POLLIN, 0};
            dropped += ::poll(&wait, 1, 0) == 1;
            close(fd);
        }
        QVERIFY2(dropped >= int(silent.size()) - 64, qPrintable(QString::number(dropped)));
        QVERIFY2(poll(10000, [] { return editor_count() == 1; }), "no editor after the flood");
        expect_quit();
    }

    // What stands in the way of the socket or its lock in the copy's own folder is cleared.
    void leftovers_in_the_socket_folder_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("socket") << "commands";
        QTest::newRow("lock") << "commands.lock";
    }
    void leftovers_in_the_socket_folder() {
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(socket_folder + "/" + name + "/inside"));
        start_copy();
        expect_quit();
        QVERIFY(!QFileInfo(socket_folder + "/" + name).isDir());
    }

    // A request naming a FIFO (which the sender's own check would refuse) does not block the
    // copy in a read that never ends: it is refused with the reason.
    void fifo_through_the_socket() {
        start_copy();
        const QByteArray fifo = QFile::encodeName(QString::fromStdString(scratch / "pipe.png"));
        unlink(fifo.constData());
        QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
        const int fd = connect_raw(QFile::encodeName(socket_path));
        QVERIFY(fd >= 0);
        const QByteArray request = "[\"open\",\"" + fifo + "\"]\n";
        QVERIFY(write(fd, request.constData(), request.size()) == request.size());
        pollfd wait{fd, POLLIN, 0};
        char reply[512] = {};
        QVERIFY(::poll(&wait, 1, 5000) == 1 && read(fd, reply, sizeof reply - 1) > 0);
        close(fd);
        QCOMPARE(QByteArray(reply), "error cannot open " + fifo + ": not a regular file\n");
        expect_quit();
    }

    // With no runtime folder, a folder of another user under our name in the shared temporary
    // folder sends the socket into this user's cache instead of leaving the copy without one.
    void foreign_temp_folder_falls_back() {
        if (geteuid() != 0)
            QSKIP("needs root to make a folder of another user");
        const QString temp = QString::fromStdString(scratch / "tmp");
        const QString taken = temp + "/glimbrel-" + QString::number(geteuid());
        QVERIFY(QDir().mkpath(taken));
        QVERIFY(chown(QFile::encodeName(taken).constData(), 65534, 65534) == 0);
        QVERIFY(chmod(QFile::encodeName(taken).constData(), 0700) == 0);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        const QString own_cache = QString::fromStdString(scratch / "cache");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(own_cache));
        start_copy(own_cache + "/glimbrel/run/commands");
        expect_quit();
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmpdir);
        qputenv("XDG_CACHE_HOME", cache);
        if (cache.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        if (tmpdir.isEmpty())
            qunsetenv("TMPDIR");
    }

    void help_and_version() {
        const Finished help = run_glimbrel({"--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.output.startsWith("Usage: glimbrel [command]"));
        const Finished version = run_glimbrel({"--version"});
        QCOMPARE(version.output, "Glimbrel 2.1.5\n");
    }
};

QTEST_MAIN(TestE2eCommands)
#include "test_e2e_commands.moc"
