#include "editor/color_picker_popup.h"
#include "editor/color_swatch.h"
#include "editor/tool_button.h"
#include "editor/tool_icon.h"
#include "editor/toolbar.h"
#include "editor/toolbar_tools.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using glimbrel::editor::AnnotationToolbar;
using glimbrel::editor::ToolButton;

namespace {

// Searches by the kind string, not by label or position, so reordering the buttons does not
// disturb the tests. Gives nullptr when no button has that kind.
ToolButton* tool_button(AnnotationToolbar& bar, const QString& kind) {
    for (ToolButton* button : bar.findChildren<ToolButton*>())
        if (button->kind() == kind)
            return button;
    return nullptr;
}

// Collects all checked buttons instead of stopping at the first, so a comparison with a one-entry
// list fails both when nothing is lit and when two tools are lit together.
QStringList lit_tools(AnnotationToolbar& bar) {
    QStringList lit;
    for (ToolButton* button : bar.findChildren<ToolButton*>())
        if (button->isChecked())
            lit << button->kind();
    return lit;
}

// The whole text has to match, including the tab and the shortcut after it: "Save As..." alone
// does not find "Save As...\tCtrl+S".
QAction* menu_action(AnnotationToolbar& bar, const QString& text) {
    for (QAction* action : bar.menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// What a screen reader hears for the control: name, description and role.
struct Spoken {
    QString name;
    QString description;
    QAccessible::Role role;
};

Spoken spoken(QWidget* widget) {
    // Qt keeps and owns the returned interface, so it is not deleted here. Without one, the empty
    // strings and NoRole make the caller's comparisons fail instead of crashing.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return {{}, {}, QAccessible::NoRole};
    return {face->text(QAccessible::Name), face->text(QAccessible::Description), face->role()};
}

} // namespace

class TestToolbar : public QObject {
    Q_OBJECT

  private slots:
    void starts_with_arrow_red_and_width_6() {
        AnnotationToolbar bar;
        QCOMPARE(lit_tools(bar), QStringList{"arrow"});
        QCOMPARE(bar.current_color(), QColor(255, 59, 48));
        // Width 6 is the preset at slider position 2, as the table in the next test shows.
        QCOMPARE(bar.current_width(), 6);
        QCOMPARE(bar.height(), 44);
        QCOMPARE(bar.findChildren<ToolButton*>().size(), 12);
    }

    void slider_maps_to_width_presets_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("width");
        QTest::newRow("left end") << 0 << 2;
        QTest::newRow("1") << 1 << 4;
        QTest::newRow("2") << 2 << 6;
        QTest::newRow("3") << 3 << 9;
        QTest::newRow("right end") << 4 << 14;
    }
    void slider_maps_to_width_presets() {
        QFETCH(int, value);
        QFETCH(int, width);
        AnnotationToolbar bar;
        auto* slider = bar.findChild<QSlider*>();
        // QSlider reports a change of value only, so setting the position it already has would
        // emit nothing. Moving to the far end first (4, or 0 when 4 is the value under test) makes
        // the second setValue() a real change. The spy is made after that first move and so counts
        // just one signal.
        slider->setValue(value == 4 ? 0 : 4);
        QSignalSpy spy(&bar, &AnnotationToolbar::width_changed);
        slider->setValue(value);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), width);
        QCOMPARE(bar.current_width(), width);
    }

    void clicking_a_tool_lights_it_alone_and_announces_it() {
        AnnotationToolbar bar;
        QSignalSpy spy(&bar, &AnnotationToolbar::tool_selected);
        QTest::mouseClick(tool_button(bar, "rect"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("rect"));
        QCOMPARE(lit_tools(bar), QStringList{"rect"});
        // A second click on the active tool keeps it lit.
        QTest::mouseClick(tool_button(bar, "rect"), Qt::LeftButton);
        QCOMPARE(lit_tools(bar), QStringList{"rect"});
    }

    void set_active_tool_lights_without_a_signal() {
        AnnotationToolbar bar;
        QSignalSpy spy(&bar, &AnnotationToolbar::tool_selected);
        // The toolbar has to follow a tool chosen elsewhere without announcing it; a signal here
        // would hand the caller its own choice back.
        bar.set_active_tool("textbold");
        QCOMPARE(lit_tools(bar), QStringList{"textbold"});
        QCOMPARE(bar.current_tool(), QString("textbold"));
        QCOMPARE(spy.count(), 0);
    }

    void zoom_read_out_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("text");
        // The percentage is cut off, not rounded: 1.15 * 100 is slightly below 115 in a double, so
        // the text is 114%. In the same way 910 / 2160 is 0.4213 and reads 42%.
        QTest::newRow("one step in truncates") << 1.0 * 1.15 << "114%";
        QTest::newRow("minimum") << 0.1 << "10%";
        QTest::newRow("fitted 4K") << 910.0 / 2160.0 << "42%";
        QTest::newRow("maximum") << 5.0 << "500%";
    }
    void zoom_read_out() {
        QFETCH(double, factor);
        QFETCH(QString, text);
        AnnotationToolbar bar;
        // Before set_zoom_level() is called, the label already reads 100%.
        QCOMPARE(bar.findChild<QLabel*>("zoom_label")->text(), QString("100%"));
        bar.set_zoom_level(factor);
        QCOMPARE(bar.findChild<QLabel*>("zoom_label")->text(), text);
    }

    void palette_popup_sits_above_the_swatch_and_picks() {
        AnnotationToolbar bar;
        bar.move(100, 600);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto* swatch = bar.findChild<glimbrel::editor::ColorSwatch*>();
        QTest::mouseClick(swatch, Qt::LeftButton);
        auto* popup = bar.color_popup();
        QTRY_VERIFY(popup->isVisible());
        const QPoint swatch_at = swatch->mapToGlobal(QPoint(0, 0));
        // Left edges line up and 4 px stay free between popup and swatch: with the swatch at y 610
        // and a popup 60 high, the popup's y is 610 - 60 - 4 = 546.
        QCOMPARE(popup->pos(),
                 QPoint(swatch_at.x(), swatch_at.y() - popup->sizeHint().height() - 4));

        QSignalSpy spy(&bar, &AnnotationToolbar::color_changed);
        // The search runs inside the popup, so the toolbar's own swatch is not among the results.
        // Index 6 below relies on the entries coming in palette order, so inserting a colour
        // before green shifts it.
        const auto entries = popup->findChildren<glimbrel::editor::ColorSwatch*>();
        QCOMPARE(entries.size(), 10);
        QTest::mouseClick(entries.at(6), Qt::LeftButton); // green
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QColor>(), QColor(76, 217, 100));
        // One click has to do it all: emit the colour, close the popup, and update both the swatch
        // and current_color(). The popup is checked without waiting, so it must close during the
        // click.
        QVERIFY(!popup->isVisible());
        QCOMPARE(swatch->color(), QColor(76, 217, 100));
        QCOMPARE(bar.current_color(), QColor(76, 217, 100));
    }

    void buttons_and_menu_entries_emit_their_signals() {
        AnnotationToolbar bar;
        // Pairs each menu text with a pointer to the signal it should send, so one loop covers
        // them all. The texts are exact, so a changed label or shortcut has to be changed here
        // too.
        const std::vector<std::pair<QString, void (AnnotationToolbar::*)()>> entries{
            {"Upload Settings...", &AnnotationToolbar::settings_clicked},
            {"Settings...", &AnnotationToolbar::master_settings_clicked},
            {"Copy to Clipboard\tCtrl+C", &AnnotationToolbar::copy_clicked},
            {"Save As...\tCtrl+S", &AnnotationToolbar::save_clicked},
            {"Keyboard Shortcuts...", &AnnotationToolbar::shortcuts_clicked},
            {"Tutorial...", &AnnotationToolbar::tutorial_clicked},
        };
        for (const auto& [text, signal] : entries) {
            // A new spy for each entry starts its count at zero. trigger() fires the action
            // without opening the menu, which would otherwise block or need closing.
            QSignalSpy spy(&bar, signal);
            QAction* action = menu_action(bar, text);
            QVERIFY2(action, qPrintable(text));
            action->trigger();
            QVERIFY2(spy.count() == 1, qPrintable(text));
        }
        // The version line has to stay the last entry of the menu and be disabled, so it can be
        // read but not chosen.
        QAction* version = bar.menu()->actions().last();
        QCOMPARE(version->text(), QString("Glimbrel v2.1.5"));
        QVERIFY(!version->isEnabled());

        // The Save button sends the same signal as the menu's "Save As..." entry, so whoever
        // listens to save_clicked serves both.
        for (const auto& [text, signal] :
             std::vector<std::pair<QString, void (AnnotationToolbar::*)()>>{
                 {"Save", &AnnotationToolbar::save_clicked},
                 {"Upload", &AnnotationToolbar::upload_clicked}}) {
            QSignalSpy spy(&bar, signal);
            for (QPushButton* button : bar.findChildren<QPushButton*>())
                if (button->text() == text)
                    QTest::mouseClick(button, Qt::LeftButton);
            // A count of exactly 1 also fails when no button carries the text, or when two do.
            QVERIFY2(spy.count() == 1, qPrintable(text));
        }
    }

    void every_tool_is_named_and_described_for_assistive_tools() {
        AnnotationToolbar bar;
        for (const auto& tool : glimbrel::editor::TOOLS) {
            const Spoken heard = spoken(tool_button(bar, tool.kind));
            QCOMPARE(heard.name, QString::fromUtf8(tool.label));
            QCOMPARE(heard.description, QString::fromUtf8(tool.description));
            // The tools are announced as check boxes, the same role that the accessibility bus
            // test looks for as "check box".
            QCOMPARE(heard.role, QAccessible::CheckBox);
        }
        // The loop compares the toolbar with the very table it takes its expectations from; this
        // literal ties one name to a fixed text, so an error in that table entry shows too.
        QCOMPARE(spoken(tool_button(bar, "rect")).name, QString("Rectangle"));
        // For these buttons the visible text is not enough: the spoken name must be set and must
        // differ from it, since a sign such as "≡" says nothing when read aloud.
        for (const QString& text : {QString("Save"), QString("Upload"), QString::fromUtf8("≡")})
            for (QPushButton* button : bar.findChildren<QPushButton*>())
                if (button->text() == text)
                    QVERIFY2(!spoken(button).name.isEmpty() && spoken(button).name != text,
                             qPrintable(text));
    }

    void colour_size_and_zoom_are_named_and_described() {
        AnnotationToolbar bar;
        const Spoken colour = spoken(bar.findChild<glimbrel::editor::ColorSwatch*>());
        QCOMPARE(colour.name, QString("Color"));
        QVERIFY(!colour.description.isEmpty());
        const Spoken size = spoken(bar.findChild<QSlider*>());
        QCOMPARE(size.name, QString("Size"));
        QVERIFY(!size.description.isEmpty());
        bar.set_zoom_level(0.5);
        const Spoken zoom = spoken(bar.findChild<QLabel*>("zoom_label"));
        QCOMPARE(zoom.name, QString("Zoom"));
        // The description has to carry the current zoom at its end, so set_zoom_level() must
        // update it along with the visible label.
        QVERIFY2(zoom.description.endsWith("50%"), qPrintable(zoom.description));
    }

    void every_tool_has_its_own_visible_icon() {
        QSet<QByteArray> seen;
        for (const auto& tool : glimbrel::editor::TOOLS) {
            const QImage image =
                glimbrel::editor::_make_tool_icon(tool.kind).pixmap(22, 22).toImage();
            QCOMPARE(image.size(), QSize(22, 22));
            // Counts the pixels with any paint at all. More than 10 of the 484 must be painted,
            // which rules out a blank icon for a kind that the drawing code does not know.
            int painted = 0;
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 22; ++x)
                    painted += qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(painted > 10, tool.kind);
            // QByteArray copies the pixels here, so the entries in the set stay valid after the
            // image is gone at the end of the round. Icons count as equal only when each byte
            // matches.
            const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                                   image.sizeInBytes());
            QVERIFY2(!seen.contains(bytes), tool.kind);
            seen.insert(bytes);
        }
    }

    // Qt's pixmap cache keeps what each new icon drew; a long-running program that built fresh
    // icons for every editor would keep a little more with each one.
    void toolbars_share_their_icons() {
        QHash<QString, qint64> first;
        {
            AnnotationToolbar bar;
            for (const auto& tool : glimbrel::editor::TOOLS)
                first[tool.kind] = tool_button(bar, tool.kind)->icon().cacheKey();
        }
        AnnotationToolbar again;
        for (const auto& tool : glimbrel::editor::TOOLS)
            QCOMPARE(tool_button(again, tool.kind)->icon().cacheKey(), first[tool.kind]);
    }
};

QTEST_MAIN(TestToolbar)
#include "test_toolbar.moc"
