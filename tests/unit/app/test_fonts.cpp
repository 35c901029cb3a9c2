/*
 * Makes sure a font family requested by the program's usual name ends up as an installed family of
 * the expected kind. The substitutes are installed once, before the first row, and each row then
 * asks Qt what it picked.
 */
#include "app/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { glimbrel::app::install_font_substitutes(); }

    void interface_fonts_resolve_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("fixed_pitch");
        QTest::newRow("interface") << "Segoe UI"
                                   << "DejaVu Sans" << false;
        QTest::newRow("hotkeys and fixed-width text") << "Consolas"
                                                      << "DejaVu Sans Mono" << true;
        QTest::newRow("annotations, metric-compatible") << "Arial"
                                                        << "Liberation Sans" << false;
    }
    void interface_fonts_resolve() {
        QFETCH(QString, asked);
        QFETCH(QString, family);
        QFETCH(bool, fixed_pitch);
        // QFontInfo describes the font that was matched, while QFont::family() would just give
        // back the name asked for.
        const QFontInfo info(QFont(asked, 12));
        QCOMPARE(info.family(), family);
        QCOMPARE(info.fixedPitch(), fixed_pitch);
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
