// Other programs' windows as the X11 backend lists them on a display without a window
// manager: the root's mapped children, topmost first, each where it lies.
#include "platform/desktop_windows.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace glimbrel;

namespace {

// Asks for a new list on each call, so an index holds only for that moment. With equal titles the
// topmost window wins; when none matches, `index` keeps its old value.
std::optional<platform::DesktopWindow> listed(const std::string& title, int* index = nullptr) {
    const auto windows = platform::desktop_windows();
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const auto& w) { return w.title == title; });
    if (found == windows.end())
        return std::nullopt;
    if (index)
        *index = int(found - windows.begin());
    return *found;
}

} // namespace

class TestX11Windows : public QObject {
    Q_OBJECT

  private slots:
    void lists_mapped_windows_topmost_first() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QProcess lower, upper;
        lower.start(KNOWN_WINDOW, {"300", "200", "120", "80", "00ff00", "known-lower"});
        // The second program starts only after the first window is listed. X puts a newly mapped
        // window on top, so this order decides the stacking; started together, either could end up
        // above.
        QVERIFY(QTest::qWaitFor([] { return listed("known-lower").has_value(); }, 5000));
        upper.start(KNOWN_WINDOW, {"350", "220", "60", "40", "ff00ff", "known-upper"});
        QVERIFY(QTest::qWaitFor([] { return listed("known-upper").has_value(); }, 5000));

        int lower_at = -1, upper_at = -1;
        const auto window = listed("known-lower", &lower_at);
        QVERIFY(window && listed("known-upper", &upper_at));
        // The list runs from the top down, so the upper window has the smaller index.
        QCOMPARE(upper_at < lower_at, true);
        const platform::PixelRect frame = window->frame;
        QCOMPARE(QRect(frame.x, frame.y, frame.width, frame.height), QRect(300, 200, 120, 80));

        upper.kill();
        upper.waitForFinished();
        // The server removes a window when its client's connection ends, which may be noticed a
        // little after the process is gone.
        QVERIFY(QTest::qWaitFor([] { return !listed("known-upper"); }, 5000));
        lower.kill();
        lower.waitForFinished();
    }
};

QTEST_MAIN(TestX11Windows)
#include "test_x11_windows.moc"
