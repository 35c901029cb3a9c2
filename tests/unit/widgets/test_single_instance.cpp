/*
 * Drives show_single_instance() with a plain dialog. The QPointer slot is what links one call to
 * the next: while it holds an open dialog, the factory is not run again, and once that dialog is
 * gone the next call fills the slot anew.
 */
#include "widgets/single_instance.h"

#include <QDialog>
#include <QTest>

using glimbrel::widgets::show_single_instance;

class TestSingleInstance : public QObject {
    Q_OBJECT

  private slots:
    void one_open_instance_per_opener() {
        QPointer<QDialog> slot;
        int made = 0;
        // The count shows whether a call made a dialog or reused the open one.
        const auto create = [&made] {
            ++made;
            return new QDialog;
        };

        QDialog* first = show_single_instance(slot, create);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!first->isModal());
        QCOMPARE(first->parent(), nullptr);

        // Asked again while open: the same window comes forward.
        first->showMinimized();
        QCOMPARE(show_single_instance(slot, create), first);
        QCOMPARE(made, 1);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isMinimized());

        // Closed: it is deleted, forgotten, and the next request makes a new one.
        first->close();
        // Deletion on close waits for the event loop, hence the polling.
        QTRY_VERIFY(slot.isNull());
        QDialog* second = show_single_instance(slot, create);
        QCOMPARE(made, 2);
        QVERIFY(second->isVisible());
        QCOMPARE(slot.data(), second);
        // Deleted without closing: the QPointer must clear itself here too.
        delete second;
        QVERIFY(slot.isNull());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
