// Hotkey strings: the lenient parser, the strict recorder and the recording button.
#include "hotkeys/hotkey_capture.h"
#include "hotkeys/hotkey_row.h"
#include "hotkeys/hotkey_string.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using namespace glimbrel::hotkeys;

// The tests tie the two directions together: the parser turns text into a pair of modifier flags
// and key code, the recorder turns a key event into text, and the button and the row use recorded
// text as their hotkey. An empty string from the recorder means that the event makes no hotkey.
class TestHotkeyString : public QObject {
    Q_OBJECT

  private slots:
    // The flags are bits added together: Alt is 1, Ctrl 2, Shift 4 and Win 8, so Ctrl+Alt is 3 and
    // Win+Shift is 12. A key code of 0 means that the text gave no hotkey, and the flags are then
    // 0 too.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<unsigned>("key");
        QTest::newRow("lower case with spaces") << "ctrl + alt + 5" << 3u << 53u;
        QTest::newRow("any order") << "Alt+Ctrl+5" << 3u << 53u;
        // The flags are combined as bits, so a second Alt changes nothing: 1 | 2 | 1 is still 3.
        QTest::newRow("repeated modifier, modifier after key") << "Alt+5+Ctrl+Alt" << 3u << 53u;
        // Without a key the modifiers are discarded as well, so the flags are 0 and not 3.
        QTest::newRow("modifiers only") << "Ctrl+Alt" << 0u << 0u;
        QTest::newRow("empty text") << "" << 0u << 0u;
        QTest::newRow("F13 is skipped, no key left") << "Ctrl+F13" << 0u << 0u;
        // A function key above F12 is passed over without spoiling the rest, so the A before it
        // still counts.
        QTest::newRow("F13 is skipped, earlier key stays") << "Ctrl+A+F13" << 2u << 65u;
        // An empty part rejects the whole text, although Ctrl and 5 are both good by themselves.
        QTest::newRow("empty part") << "Ctrl++5" << 0u << 0u;
        QTest::newRow("shift and minus") << "Ctrl+Shift+-" << 6u << 189u;
        // The last key wins: A sets 65, then B overwrites it with 66.
        QTest::newRow("later key replaces") << "Ctrl+A+B" << 2u << 66u;
        // A bare key is accepted here with no flags, while the recorder gives an empty string for
        // a key without a modifier.
        QTest::newRow("no modifier") << "5" << 0u << 53u;
        QTest::newRow("aliases") << "control+esc" << 2u << 27u;
        QTest::newRow("win aliases") << "meta+SUPER+x" << 8u << 88u;
        QTest::newRow("page down alias") << "Win+Shift+PgDn" << 12u << 34u;
        QTest::newRow("function key, lower case") << "ctrl+alt+f5" << 3u << 116u;
        QTest::newRow("F12") << "Alt+F12" << 1u << 123u;
        QTest::newRow("backslash") << "Ctrl+Alt+\\" << 3u << 220u;
        QTest::newRow("grave accent") << "Ctrl+`" << 2u << 192u;
        QTest::newRow("print screen alias") << "Shift+PrtSc" << 4u << 44u;
        QTest::newRow("unknown name") << "Ctrl+Alt+Foo" << 0u << 0u;
        // F0 is rejected outright, unlike F13, which is skipped.
        QTest::newRow("unknown function number") << "Ctrl+F0" << 0u << 0u;
        QTest::newRow("numpad is no key name") << "Ctrl+Num5" << 0u << 0u;
        // Only the keys of the table: no letter that case mapping turns into one, no
        // function number written another way.
        QTest::newRow("dotless i") << "Ctrl+\u0131" << 0u << 0u;
        // U+017F upper-cases to S, so a comparison after Unicode case mapping would take this for
        // Ctrl+S.
        QTest::newRow("long s") << "Ctrl+\u017F" << 0u << 0u;
        // U+212A lower-cases to k, so this row covers mapping in the other direction from the two
        // above.
        QTest::newRow("Kelvin sign") << "Ctrl+\u212A" << 0u << 0u;
        QTest::newRow("long s in a key name") << "Ctrl+\u017Fpace" << 0u << 0u;
        QTest::newRow("space inside F5") << "Ctrl+F 5" << 0u << 0u;
        QTest::newRow("leading zero") << "Ctrl+F05" << 0u << 0u;
        // The A in front shows that this part is not skipped like F13: skipping would leave 2 and
        // 65, but the whole text is rejected.
        QTest::newRow("negative function number") << "Ctrl+A+F-1" << 0u << 0u;
        QTest::newRow("F99 is skipped") << "Ctrl+A+F99" << 2u << 65u;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(unsigned, flags);
        QFETCH(unsigned, key);
        // Comparing the pair as one value makes a rejected text prove that its flags were cleared
        // along with the key.
        QCOMPARE(parse_hotkey_string(text), std::make_pair(flags, key));
    }

    void record_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        // Pressing Ctrl produces an event of its own before the real key arrives, so a modifier
        // key by itself must not count as a combination.
        QTest::newRow("ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "";
        QTest::newRow("altgr alone") << int(Qt::Key_AltGr) << int(Qt::AltModifier) << "";
        QTest::newRow("ctrl alt k")
            << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::AltModifier) << "Ctrl+Alt+K";
        // The flags say nothing about the order of pressing, so the text follows a fixed order and
        // one combination has one spelling.
        QTest::newRow("fixed modifier order")
            << int(Qt::Key_A)
            << int(Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)
            << "Ctrl+Alt+Shift+Win+A";
        QTest::newRow("minus") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << "Ctrl+-";
        // With Shift held, Qt can report the shifted symbol in place of the key that carries it.
        // Underscore is not in the table, so nothing is recorded, not even the minus key.
        QTest::newRow("shifted symbol has no name")
            << int(Qt::Key_Underscore) << int(Qt::ControlModifier | Qt::ShiftModifier) << "";
        // Qt marks keypad keys with a modifier flag of their own, which must not pass for a held
        // modifier.
        QTest::newRow("keypad digit without modifier")
            << int(Qt::Key_5) << int(Qt::KeypadModifier) << "";
        // With Ctrl really held, the keypad digit is recorded like the one in the top row.
        QTest::newRow("keypad flag counts for nothing")
            << int(Qt::Key_5) << int(Qt::ControlModifier | Qt::KeypadModifier) << "Ctrl+5";
        QTest::newRow("no modifier") << int(Qt::Key_K) << 0 << "";
        QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::ShiftModifier | Qt::MetaModifier)
                             << "Shift+Win+F12";
        QTest::newRow("F13 has no name") << int(Qt::Key_F13) << int(Qt::ControlModifier) << "";
        QTest::newRow("print") << int(Qt::Key_Print) << int(Qt::AltModifier) << "Alt+PrintScreen";
        QTest::newRow("page up") << int(Qt::Key_PageUp) << int(Qt::ControlModifier)
                                 << "Ctrl+PageUp";
        QTest::newRow("grave") << int(Qt::Key_QuoteLeft) << int(Qt::ControlModifier) << "Ctrl+`";
    }
    void record() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        // The event is built directly and carries no text, so the result can rest only on the key
        // and the modifiers.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(key_event_to_hotkey_string(event), expected);
    }

    // Every string the recorder writes parses back, to a code of its own.
    void recorded_strings_parse_back() {
        // Digits, letters and function keys have consecutive values in Qt, so loops cover them;
        // the rest are listed by hand. That makes 10 + 26 + 12 + 27 = 75 keys.
        QList<int> keys;
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            keys << k;
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            keys << k;
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
            keys << k;
        keys << Qt::Key_Space << Qt::Key_Tab << Qt::Key_Return << Qt::Key_Escape << Qt::Key_Delete
             << Qt::Key_Insert << Qt::Key_Home << Qt::Key_End << Qt::Key_PageUp << Qt::Key_PageDown
             << Qt::Key_Up << Qt::Key_Down << Qt::Key_Left << Qt::Key_Right << Qt::Key_Pause
             << Qt::Key_Print << Qt::Key_Minus << Qt::Key_Equal << Qt::Key_BracketLeft
             << Qt::Key_BracketRight << Qt::Key_Semicolon << Qt::Key_Apostrophe << Qt::Key_Comma
             << Qt::Key_Period << Qt::Key_Slash << Qt::Key_Backslash << Qt::Key_QuoteLeft;
        QSet<unsigned> codes;
        for (int key : keys) {
            const QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier | Qt::ShiftModifier);
            const QString text = key_event_to_hotkey_string(event);
            // On failure the key value is printed in hex, because the recorded text may well be
            // empty at that point.
            QVERIFY2(text.startsWith("Ctrl+Shift+"), qPrintable(QString::number(key, 16)));
            const auto [flags, code] = parse_hotkey_string(text);
            QCOMPARE(flags, 6u);
            // A code of 0 would mean that the parser does not know a name the recorder writes.
            QVERIFY2(code != 0, qPrintable(text));
            codes.insert(code);
        }
        // The set drops duplicates, so two keys sharing a code would leave it smaller than the
        // list.
        QCOMPARE(codes.size(), keys.size());
    }

    void button_records_one_combination() {
        HotkeyCapture button(QStringLiteral("Ctrl+Alt+5"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(button.text(), QStringLiteral("Ctrl+Alt+5"));
        QSignalSpy changed(&button, &HotkeyCapture::hotkey_changed);

        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.capturing());
        QCOMPARE(button.text(), QStringLiteral("Press a key combo..."));
        // Neither of the next two presses makes a hotkey: the first is a modifier by itself, the
        // second has only the keypad flag. Recording goes on after both.
        QTest::keyClick(&button, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(&button, Qt::Key_5, Qt::KeypadModifier);
        QVERIFY(button.capturing());
        QTest::keyClick(&button, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!button.capturing());
        // The signal is counted over the whole recording, so the two refused presses must not have
        // sent one either.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Ctrl+Alt+K"));
        QCOMPARE(button.hotkey(), QStringLiteral("Ctrl+Alt+K"));
        QCOMPARE(button.text(), QStringLiteral("Ctrl+Alt+K"));
    }

    void escape_and_focus_loss_keep_the_combination() {
        QWidget window;
        auto* button = new HotkeyCapture(QString(), &window);
        auto* other = new QPushButton(QStringLiteral("other"), &window);
        // There is no layout, so both buttons start at the window's top left corner and one has to
        // be moved clear of the other.
        other->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->text(), QStringLiteral("(none)"));
        QSignalSpy changed(button, &HotkeyCapture::hotkey_changed);

        QTest::mouseClick(button, Qt::LeftButton);
        // Escape with Ctrl is a combination the recorder could name, yet the button takes it as a
        // cancel.
        QTest::keyClick(button, Qt::Key_Escape, Qt::ControlModifier);
        QVERIFY(!button->capturing());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->capturing());
        other->setFocus();
        // A change of focus may reach the widgets only once events are processed, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(!button->capturing());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(button->hotkey(), QString());
        QCOMPARE(button->text(), QStringLiteral("(none)"));
    }

    void space_starts_recording_and_setting_is_silent() {
        HotkeyCapture button;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy changed(&button, &HotkeyCapture::hotkey_changed);
        // Setting the combination from code updates the property and the caption but sends no
        // signal; the count at the end covers this and the start of recording.
        button.set_hotkey(QStringLiteral("Ctrl+Alt+6"));
        QCOMPARE(button.property("hotkey").toString(), QStringLiteral("Ctrl+Alt+6"));
        QCOMPARE(button.text(), QStringLiteral("Ctrl+Alt+6"));
        button.setFocus();
        // keyClick sends both the press and the release of Space, and recording must still be on
        // after the pair.
        QTest::keyClick(&button, Qt::Key_Space);
        QVERIFY(button.capturing());
        QCOMPARE(changed.count(), 0);
    }

    void row_names_its_action() {
        HotkeyRow row(QStringLiteral("upload_region"), QStringLiteral("Upload region"),
                      QStringLiteral("Ctrl+Alt+7"));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(row.property("hotkey").toString(), QStringLiteral("Ctrl+Alt+7"));
        QSignalSpy changed(&row, &HotkeyRow::hotkey_changed);
        // The row has no recording of its own to drive; the input goes to the button inside it.
        QTest::mouseClick(row.button(), Qt::LeftButton);
        QTest::keyClick(row.button(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(changed.count(), 1);
        // The row puts the action's identifier, not its visible label, in front of the
        // combination, so one receiver can serve several rows.
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("upload_region"));
        QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("Ctrl+Shift+U"));
        QCOMPARE(row.hotkey(), QStringLiteral("Ctrl+Shift+U"));
    }
};

QTEST_MAIN(TestHotkeyString)
#include "test_hotkey_string.moc"
