#include "core/settings.h"
#include "editor/editor_window.h"
#include "onboarding/shortcut_group.h"
#include "onboarding/shortcuts_dialog.h"

#include "test_profile.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace glimbrel;
using onboarding::ShortcutGroup;
using onboarding::ShortcutsDialog;

namespace {

// The painted width of the key cap in row `row` of a group, measured just under its top
// edge, above the key text.
int painted_cap_width(ShortcutGroup& group, int row) {
    const QImage picture = group.grab().toImage();
    const int y = 36 + 26 * row - 8;
    const QRgb background = picture.pixel(4, y);
    int x = 16;
    while (x < picture.width() && picture.pixel(x, y) != background)
        ++x;
    return x - 16;
}

QFont key_font() {
    QFont font("Consolas", 9);
    font.setBold(true);
    return font;
}

} // namespace

class TestShortcutsDialog : public QObject {
    Q_OBJECT

    test::TestProfile profile;

  private slots:
    void init() { std::filesystem::remove(settings::settings_path()); }

    void groups_in_order_with_their_sizes() {
        ShortcutsDialog dialog;
        QStringList titles;
        for (ShortcutGroup* group : dialog.groups())
            titles << group->title();
        QCOMPARE(titles, QStringList({"Annotation Tools", "Drawing Modifiers", "Editing",
                                      "File & Clipboard", "Undo & Redo", "Zoom",
                                      "Global Hotkeys (Customizable)"}));
        ShortcutGroup* tools = dialog.groups().at(0);
        QCOMPARE(tools->shortcuts().size(), 12);
        QCOMPARE(tools->shortcuts().at(1), onboarding::Shortcut("Shift+A", "Arrow + Text"));
        QCOMPARE(tools->sizeHint(), QSize(400, 352));
        QCOMPARE(tools->minimumSizeHint(), QSize(400, 352));
        QCOMPARE(dialog.groups().at(2)->shortcuts().at(4).first, QString("←↑→↓"));
    }

    // Every key an editor window answers is in the reference; arrows and Backspace stand
    // under the rows that name them together.
    void lists_every_editor_key() {
        const QHash<QString, QString> written_as = {{"Up", "←↑→↓"},
                                                    {"Down", "←↑→↓"},
                                                    {"Left", "←↑→↓"},
                                                    {"Right", "←↑→↓"},
                                                    {"Shift+Up", "Shift+Arrows"},
                                                    {"Shift+Down", "Shift+Arrows"},
                                                    {"Shift+Left", "Shift+Arrows"},
                                                    {"Shift+Right", "Shift+Arrows"},
                                                    {"Del", "Delete"},
                                                    {"Backspace", "Delete"}};
        ShortcutsDialog dialog;
        QSet<QString> listed;
        for (ShortcutGroup* group : dialog.groups())
            for (const onboarding::Shortcut& row : group->shortcuts())
                listed << row.first;
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        editor::EditorWindow window(QPixmap::fromImage(picture));
        QStringList missing;
        for (const QShortcut* shortcut : window.findChildren<QShortcut*>())
            for (const QKeySequence& keys : shortcut->keys())
                if (const QString text = keys.toString();
                    !listed.contains(written_as.value(text, text)))
                    missing << text;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void global_hotkeys_from_the_settings_data() {
        QTest::addColumn<QString>("region"); // "" for not stored
        QTest::addColumn<QString>("shown");
        QTest::newRow("defaults") << ""
                                  << "Ctrl+Alt+5";
        QTest::newRow("changed") << "Ctrl+Shift+Alt+F12"
                                 << "Ctrl+Shift+Alt+F12";
    }
    void global_hotkeys_from_the_settings() {
        QFETCH(QString, region);
        QFETCH(QString, shown);
        if (!region.isEmpty()) {
            auto record = settings::load_settings();
            record["hotkeys"]["region"] = region.toStdString();
            settings::save_settings(record);
        }
        ShortcutsDialog dialog;
        ShortcutGroup* hotkeys = dialog.groups().last();
        QCOMPARE(hotkeys->shortcuts(),
                 QList<onboarding::Shortcut>({{shown, "Capture region"},
                                              {"Ctrl+Alt+6", "Capture full screen"},
                                              {"Ctrl+Alt+7", "Capture region + upload"},
                                              {"Ctrl+Alt+1", "Open clipboard image"},
                                              {"Ctrl+Alt+0", "Open newest saved image"}}));
        hotkeys->resize(hotkeys->sizeHint());
        QVERIFY(std::abs(painted_cap_width(*hotkeys, 0) -
                         (QFontMetrics(key_font()).horizontalAdvance(shown) + 14)) <= 1);
    }

    // Each cap is as wide as its own text, so the descriptions do not line up.
    void caps_fit_their_own_text() {
        ShortcutsDialog dialog;
        ShortcutGroup* tools = dialog.groups().at(0);
        tools->resize(tools->sizeHint());
        const int narrow = painted_cap_width(*tools, 0); // "A"
        const int wide = painted_cap_width(*tools, 8);   // "Shift+T"
        QVERIFY(std::abs(narrow - (QFontMetrics(key_font()).horizontalAdvance("A") + 14)) <= 1);
        QVERIFY(std::abs(wide - (QFontMetrics(key_font()).horizontalAdvance("Shift+T") + 14)) <= 1);
        QVERIFY(wide > narrow + 20);
    }

    void groups_scroll_rather_than_shrink() {
        ShortcutsDialog dialog;
        QCOMPARE(dialog.minimumSize(), QSize(440, 580));
        dialog.resize(440, 580);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (ShortcutGroup* group : dialog.groups())
            QCOMPARE(group->height(), group->sizeHint().height());
        QScrollBar* bar = dialog.findChild<QScrollArea*>()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QVERIFY(bar->isVisible());
    }

    void escape_closes() {
        QPointer<QWidget> slot;
        QPointer<QDialog> dialog = onboarding::show_shortcuts(slot);
        QVERIFY(dialog && dialog->isVisible());
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
    }

    void one_instance_per_opener() {
        QPointer<QWidget> slot;
        QWidget owner;
        QDialog* first = onboarding::show_shortcuts(slot, &owner);
        QCOMPARE(first->parentWidget(), &owner);
        QCOMPARE(onboarding::show_shortcuts(slot, &owner), first);
        QPointer<QDialog> closed = first;
        first->close();
        QTRY_VERIFY(!closed);
        QDialog* second = onboarding::show_shortcuts(slot, &owner);
        QVERIFY(second && second->isVisible());
        second->close();
    }
};

QTEST_MAIN(TestShortcutsDialog)
#include "test_shortcuts_dialog.moc"
