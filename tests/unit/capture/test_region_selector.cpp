// The overlay's maths and painting on one 800 x 600 screen at scale 1.
#include "selector_support.h"

#include <QClipboard>
#include <QSignalSpy>

using glimbrel::capture::RegionSelector;
using namespace glimbrel::test;

// Sends mouse and key events to a selector over a generated picture and checks the signals it
// emits, the rectangles it reports and the pixels it paints. Pointer positions and drag_rect() are
// in window coordinates, one more than the desktop pixel because of the overhang, while selected
// rectangles are in pixels of the picture. Taking a selection or cancelling hides the selector,
// and it has to be shown again before further use. Painting and labels are checked with the button
// still held, because the release would end the drag.
class TestRegionSelector : public QObject {
    Q_OBJECT

  private slots:
    void covers_the_desktop_with_an_overhang() {
        // The overhang is one pixel on each side: the origin moves to -1 and 800 x 600 grows to
        // 802 x 602. The scale is picture size over desktop size, here 800 / 800.
        RegionSelector selector(coordinate_image({800, 600}));
        QCOMPARE(selector.inner_geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(selector.geometry(), QRect(-1, -1, 802, 602));
        QCOMPARE(selector.sx(), 1.0);
        QCOMPARE(selector.sy(), 1.0);
    }

    void release_selects_data() {
        QTest::addColumn<QSize>("image_size");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QRect>("expected"); // null: the whole screenshot
        const QSize screen(800, 600);
        // Both end pixels belong to the selection: 101 to 106 is 6 wide. The next row is one pixel
        // less high and already counts as a click, so both sides need at least 6.
        QTest::newRow("6 x 6 selects")
            << screen << QPoint(101, 101) << QPoint(106, 106) << QRect(100, 100, 6, 6);
        QTest::newRow("6 x 5 takes all")
            << screen << QPoint(101, 101) << QPoint(106, 105) << QRect();
        QTest::newRow("click takes all") << screen << QPoint(50, 50) << QPoint(50, 50) << QRect();
        QTest::newRow("drag up-left is normalised")
            << screen << QPoint(300, 200) << QPoint(201, 151) << QRect(200, 150, 100, 50);
        QTest::newRow("clamped into the desktop")
            << screen << QPoint(-20, -30) << QPoint(5000, 5000) << QRect(0, 0, 800, 600);
        // The press at (801, 601) lies in the right and bottom overhang and the release at x 0 in
        // the left one. They are pulled in to desktop pixels (799, 599) and (0, 0).
        QTest::newRow("overhang band is clamped")
            << screen << QPoint(801, 601) << QPoint(0, 1) << QRect(0, 0, 800, 600);
        // The edges are scaled and truncated, and the size is their difference. Desktop pixels 3
        // to 11 across have edges 3 and 12, scaled 3.75 and 15, so x is 3 and the width 12.
        // Scaling the width of 9 by itself would give 11.
        QTest::newRow("truncated at 1.25")
            << QSize(1000, 750) << QPoint(4, 3) << QPoint(12, 8) << QRect(3, 2, 12, 8);
        // Desktop pixels 10 to 29 and 10 to 39 have edges 10, 30 and 10, 40. Halved, these are 5,
        // 15 and 5, 20, hence 10 x 15.
        QTest::newRow("truncated at 0.5")
            << QSize(400, 300) << QPoint(11, 11) << QPoint(30, 40) << QRect(5, 5, 10, 15);
    }
    void release_selects() {
        QFETCH(QSize, image_size);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QRect, expected);
        const QImage image = coordinate_image(image_size);
        auto selector = std::make_unique<RegionSelector>(image);
        QSignalSpy selected(selector.get(), &RegionSelector::region_selected);
        QSignalSpy cancelled(selector.get(), &RegionSelector::cancelled);
        selector->show();
        QVERIFY(QTest::qWaitForWindowExposed(selector.get()));

        drag(selector.get(), press, release);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(cancelled.count(), 0);
        const auto picture = selected.at(0).at(0).value<QImage>();
        // The rectangle travels with the picture.
        const auto rect = selected.at(0).at(1).value<std::optional<QRect>>();
        // An empty optional stands for the whole screenshot, so a receiver can tell a click from a
        // region that happens to cover the desktop.
        QCOMPARE(rect.has_value(), !expected.isNull());
        QCOMPARE(rect.value_or(QRect()), expected);
        if (expected.isNull()) {
            QVERIFY(!selector->last_selected_rect());
            QCOMPARE(picture, image);
        } else {
            QCOMPARE(selector->last_selected_rect().value_or(QRect()), expected);
            QCOMPARE(picture, image.copy(expected));
        }
        QVERIFY(!selector->isVisible());
    }

    // Against one window at (100, 100) of 200 x 150 on the picture.
    void windows_on_the_picture_data() {
        QTest::addColumn<bool>("click_takes_window");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QRect>("expected"); // null: the whole screenshot
        const QRect window(100, 100, 200, 150);
        // The column's type is the flags type, and a data row must match it exactly. That is why
        // the Alt row wraps its single modifier.
        const Qt::KeyboardModifiers none;
        // On the desktop the drag's edges are 96, 95, 306 and 247, against 100, 100, 300 and 250
        // for the window. Each is at most 6 pixels off and snaps, whether it lies inside or
        // outside the window.
        QTest::newRow("a drag near its edges lands on them")
            << false << none << QPoint(97, 96) << QPoint(306, 247) << window;
        QTest::newRow("with Alt a drag stays where the pointer went")
            << false << Qt::KeyboardModifiers(Qt::AltModifier) << QPoint(97, 96) << QPoint(306, 247)
            << QRect(96, 95, 210, 152);
        QTest::newRow("a click on it in the region mode takes all")
            << false << none << QPoint(151, 151) << QPoint(151, 151) << QRect();
        // The pointer slips by one pixel between press and release. A 2 x 1 drag is below the
        // smallest region and still counts as a click.
        QTest::newRow("a click on it in the window mode takes it")
            << true << none << QPoint(151, 151) << QPoint(152, 151) << window;
        QTest::newRow("a click beside it in the window mode takes all")
            << true << none << QPoint(501, 501) << QPoint(501, 501) << QRect();
        QTest::newRow("a drag in the window mode takes a region")
            << true << none << QPoint(11, 11) << QPoint(60, 60) << QRect(10, 10, 50, 50);
    }
    void windows_on_the_picture() {
        QFETCH(bool, click_takes_window);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QRect, expected);
        RegionSelector selector(coordinate_image({800, 600}));
        selector.set_windows({QRect(100, 100, 200, 150)}, click_takes_window);
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        // The events are sent one by one because the modifiers have to go with the press and the
        // release.
        QTest::mousePress(&selector, Qt::LeftButton, modifiers, press);
        QTest::mouseMove(&selector, release);
        QTest::mouseRelease(&selector, Qt::LeftButton, modifiers, release);
        QCOMPARE(selected.count(), 1);
        // A missing rectangle becomes a null one, which equals the null expected in the rows that
        // take everything.
        QCOMPARE(selected.at(0).at(1).value<std::optional<QRect>>().value_or(QRect()), expected);
    }

    // With "take on release" off the drag (10, 10) to (110, 60) stays on the overlay; what the
    // steps do to it, and what Enter or a double-click then takes.
    void adjusting_before_taking_data() {
        QTest::addColumn<QList<QKeySequence>>("keys");
        QTest::addColumn<QPoint>("grab"); // a press there dragged by 20, 10; none at (0, 0)
        QTest::addColumn<bool>("double_click");
        QTest::addColumn<QRect>("expected");
        const QRect dragged(10, 10, 100, 50);
        QTest::newRow("Enter takes it as dragged")
            << QList<QKeySequence>{} << QPoint() << false << dragged;
        // Right and Down move by 1 each and Shift+Right by 10, in sum 11 across and 1 down.
        QTest::newRow("arrows move 1, Shift+arrows 10")
            << QList<QKeySequence>{Qt::Key_Right, Qt::Key_Down, Qt::SHIFT | Qt::Key_Right}
            << QPoint() << false << dragged.translated(11, 1);
        // Alt moves the right and bottom edges and leaves the top-left corner alone: 100 x 50
        // becomes 99 x 60.
        QTest::newRow("Alt+arrows resize")
            << QList<QKeySequence>{Qt::ALT | Qt::Key_Left, Qt::ALT | Qt::SHIFT | Qt::Key_Down}
            << QPoint() << false << dragged.adjusted(0, 0, -1, 10);
        // 80 steps of 10 would go 800 pixels left. The move stops at x 0, and the width stays 100
        // instead of being cut off.
        QTest::newRow("a move never leaves the desktop")
            << QList<QKeySequence>(80, Qt::SHIFT | Qt::Key_Left) << QPoint() << false
            << QRect(0, 10, 100, 50);
        QTest::newRow("the inside dragged moves it")
            << QList<QKeySequence>{} << QPoint(61, 31) << false << dragged.translated(20, 10);
        // Window point (111, 61) is desktop (110, 60), the corner just past the selection's last
        // pixel (109, 59). Dragged by 20, 10 it makes the size 120 x 60.
        QTest::newRow("the bottom-right handle resizes")
            << QList<QKeySequence>{} << QPoint(111, 61) << false << dragged.adjusted(0, 0, 20, 10);
        // The grab moves 20 across as well, but a top handle ignores that. The top edge goes from
        // 10 to 20, and the height shrinks to 40.
        QTest::newRow("the top handle moves the top edge only")
            << QList<QKeySequence>{} << QPoint(61, 11) << false << dragged.adjusted(0, 10, 0, 0);
        QTest::newRow("a double-click inside takes it")
            << QList<QKeySequence>{} << QPoint() << true << dragged;
    }
    void adjusting_before_taking() {
        QFETCH(QList<QKeySequence>, keys);
        QFETCH(QPoint, grab);
        QFETCH(bool, double_click);
        RegionSelector selector(coordinate_image({800, 600}));
        selector.set_take_on_release(false);
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        drag(&selector, QPoint(11, 11), QPoint(110, 60));
        // The release has to leave the selection open, or the steps below would have nothing to
        // act on.
        QCOMPARE(selected.count(), 0);
        QVERIFY(selector.isVisible());
        // Each sequence holds a single key and serves just to carry it together with its
        // modifiers.
        for (const QKeySequence& key : keys)
            QTest::keyClick(&selector, Qt::Key(key[0].key()), key[0].keyboardModifiers());
        if (!grab.isNull())
            drag(&selector, grab, grab + QPoint(20, 10));
        // Neither keys nor handles may take the selection by themselves.
        QCOMPARE(selected.count(), 0);
        if (double_click)
            QTest::mouseDClick(&selector, Qt::LeftButton, {}, QPoint(50, 30));
        else
            QTest::keyClick(&selector, Qt::Key_Return);
        QCOMPARE(selected.count(), 1);
        QTEST(selected.at(0).at(1).value<std::optional<QRect>>().value_or(QRect()), "expected");
        QVERIFY(!selector.isVisible());
    }

    // Space held while dragging carries the selection along instead of growing it.
    void space_moves_while_dragging() {
        RegionSelector selector(coordinate_image({800, 600}));
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(11, 11));
        // The selection is now 50 x 30 at desktop (10, 10).
        QTest::mouseMove(&selector, QPoint(60, 40));
        QTest::keyPress(&selector, Qt::Key_Space);
        // With Space down the 100 by 100 pointer step shifts the selection to (110, 110) and keeps
        // its size.
        QTest::mouseMove(&selector, QPoint(160, 140));
        QTest::keyRelease(&selector, Qt::Key_Space);
        // With Space up the drag grows again from the shifted corner: 10 pixels more across make
        // the width 60.
        QTest::mouseMove(&selector, QPoint(170, 140));
        QTest::mouseRelease(&selector, Qt::LeftButton, {}, QPoint(170, 140));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(1).value<std::optional<QRect>>().value_or(QRect()),
                 QRect(110, 110, 60, 30));
    }

    // Beside the pointer the loupe shows the pixel under it 8 times over, turned back at
    // the screen's edges; C copies that pixel's colour and closes the overlay.
    void loupe_shows_and_copies_the_colour_under_the_pointer() {
        const QImage image = coordinate_image({800, 600});
        RegionSelector selector(image);
        QSignalSpy cancelled(&selector, &RegionSelector::cancelled);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        // The second point is close to the bottom-right corner, where a loupe on its usual side
        // would leave the window.
        for (const QPoint at : {QPoint(201, 101), QPoint(790, 590)}) {
            QTest::mouseMove(&selector, at);
            const auto loupe = selector.loupe_rect();
            QVERIFY(loupe && selector.rect().contains(*loupe));
            QVERIFY(!loupe->contains(at));
            // Each magnified pixel is 8 high. Seven rows lie above the pointer's own, so 7 * 8 + 4
            // = 60 down from the top is the middle of its cell.
            const QPoint centre(loupe->center().x(), loupe->top() + 7 * 8 + 4);
            QTRY_COMPARE(selector.grab().toImage().pixel(centre), image.pixel(at - QPoint(1, 1)));
        }
        // Back to a pixel with a known colour, since the loop left the pointer in the corner.
        QTest::mouseMove(&selector, QPoint(201, 101));
        QTest::keyClick(&selector, Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), QColor(image.pixel(200, 100)).name());
        // The literal pins the format as well: hex c8 and 64 are 200 and 100, the pixel's
        // coordinates.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("#c86400"));
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!selector.isVisible());
    }

    // A closed selector starts over on the next screenshot: nothing of the last drag stays.
    void reused_for_the_next_screenshot() {
        RegionSelector selector(coordinate_image({800, 600}));
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        drag(&selector, QPoint(11, 11), QPoint(60, 60));
        QCOMPARE(selector.last_selected_rect().value_or(QRect()), QRect(10, 10, 50, 50));

        // Half the size of the first picture, so a scale kept from before would show. At 0.5 the
        // same kind of drag has to give (5, 5) and 10 x 15.
        const QImage next = coordinate_image({400, 300});
        selector.set_image(next);
        // Both must be empty before the next show, or the old selection would appear on the new
        // screenshot.
        QVERIFY(!selector.drag_rect());
        QVERIFY(!selector.last_selected_rect());
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        drag(&selector, QPoint(11, 11), QPoint(30, 40));
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(1).at(0).value<QImage>(), next.copy(5, 5, 10, 15));
    }

    void other_buttons_and_keys_do_nothing_escape_cancels() {
        RegionSelector selector(coordinate_image({800, 600}));
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        QSignalSpy cancelled(&selector, &RegionSelector::cancelled);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::mouseClick(&selector, Qt::RightButton, {}, QPoint(40, 40));
        // Nothing is selected yet, so Return must not take anything. The counts at the end cover
        // this step and the right click too.
        QTest::keyClick(&selector, Qt::Key_Return);
        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(&selector, QPoint(90, 90));
        // Escape comes while the left button is down, so it has to end a running drag as well.
        QTest::keyClick(&selector, Qt::Key_Escape);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(selected.count(), 0);
        QVERIFY(!selector.isVisible());
    }

    void size_label_sits_above_or_inside() {
        RegionSelector selector(coordinate_image({800, 600}));
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));

        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(50, 200));
        QTest::mouseMove(&selector, QPoint(149, 249));
        // The optional has a value here because the button is still held.
        QRect drag = *selector.drag_rect();
        QCOMPARE(selector.label_text(drag), QStringLiteral("100 × 50"));
        QRect box = selector.label_box(drag);
        // The label starts 4 pixels right of the selection's left edge at 50 and ends 4 above its
        // top at 200.
        QCOMPARE(box.left(), 54);
        QCOMPARE(box.bottom() + 1, 200 - 4);

        // A drag from the desktop's top edge keeps its label on screen, inside the selection.
        QTest::mouseRelease(&selector, Qt::LeftButton, {}, QPoint(149, 249));
        // The release took the selection and hid the overlay, so it is shown again for the second
        // drag.
        selector.show();
        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(50, 1));
        QTest::mouseMove(&selector, QPoint(149, 60));
        drag = *selector.drag_rect();
        box = selector.label_box(drag);
        // Above a selection whose top is at 1 there is no room, so the label moves to 4 pixels
        // below that edge.
        QCOMPARE(box.top(), 1 + 4);
        QVERIFY(drag.contains(box));
    }

    void paints_dimmed_desktop_and_bright_selection() {
        const QImage image = coordinate_image({800, 600});
        RegionSelector selector(image);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        // This drag covers desktop pixels (200, 300) to (399, 449). The sample points below are
        // chosen on either side of its border.
        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(201, 301));
        QTest::mouseMove(&selector, QPoint(400, 450));

        const QImage shown = selector.grab().toImage();
        QCOMPARE(shown.size(), QSize(802, 602));
        QCOMPARE(shown.pixel(0, 0), qRgb(0, 0, 0)); // the off-screen band
        QCOMPARE(shown.pixel(801, 601), qRgb(0, 0, 0));
        // Widget pixel (1, 1) is desktop pixel (0, 0).
        for (QPoint p : {QPoint(0, 0), QPoint(799, 599), QPoint(150, 80), QPoint(700, 500)})
            QVERIFY2(dimmed_from(shown.pixel(p + QPoint(1, 1)), image.pixel(p)),
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // Inside the outline the picture is at full brightness.
        for (QPoint p : {QPoint(210, 310), QPoint(390, 440), QPoint(300, 400)})
            QCOMPARE(shown.pixel(p + QPoint(1, 1)), image.pixel(p));
        QCOMPARE(shown.pixel(250, 301), qRgb(0, 120, 255)); // the outline
    }
};

QTEST_MAIN(TestRegionSelector)
#include "test_region_selector.moc"
