// The undo history on its own: steps, their limit, redo, and forgetting a step.
#include <QTest>

#include "editor/history.h"

using glimbrel::editor::Annotation;
using glimbrel::editor::History;
using glimbrel::editor::Snapshot;

namespace {

// The line count doubles as the snapshot's identity: line i lies at y = i, so tests recognise a
// returned step by annotations.size() alone.
Snapshot with_lines(int count, int next_number = 1) {
    Snapshot snapshot;
    for (int i = 0; i < count; ++i)
        snapshot.annotations.emplace_back("line", Qt::red, 6,
                                          QList<QPointF>{{0, double(i)}, {10, double(i)}});
    snapshot.next_number = next_number;
    return snapshot;
}

} // namespace

// Each test starts with its own History. The caller passes its present state to undo() or redo()
// and gets the neighbouring state back, so the tests check both what comes back and the size of
// the two stacks.
class TestHistory : public QObject {
    Q_OBJECT

  private slots:
    void undo_and_redo_walk_the_steps() {
        History history;
        history.record(with_lines(0, 1));
        history.record(with_lines(1, 2));
        // The present (two lines, number 3) moves to redo, and the newest record (one line, number
        // 2) comes back. The empty snapshot stays as the one remaining undo step.
        const auto back = history.undo(with_lines(2, 3));
        QVERIFY(back);
        QCOMPARE(back->annotations.size(), 1u);
        QCOMPARE(back->next_number, 2);
        QCOMPARE(history.undo_count(), 1u);
        QCOMPARE(history.redo_count(), 1u);
        const auto forth = history.redo(*back);
        QVERIFY(forth);
        QCOMPARE(forth->annotations.size(), 2u);
        QCOMPARE(forth->next_number, 3);
        QCOMPARE(history.redo_count(), 0u);
    }

    void nothing_to_step_to_keeps_the_present_off_the_stacks() {
        History history;
        QVERIFY(!history.undo(with_lines(1)));
        QVERIFY(!history.redo(with_lines(1)));
        QCOMPARE(history.undo_count(), 0u);
        QCOMPARE(history.redo_count(), 0u);
    }

    void oldest_steps_go_beyond_the_limit() {
        History history;
        // The bound is inclusive, so LIMIT + 1 steps are recorded, exactly one too many.
        for (int i = 0; i <= int(History::LIMIT); ++i)
            history.record(with_lines(i));
        QCOMPARE(history.undo_count(), History::LIMIT);
        Snapshot present = with_lines(99);
        int steps = 0;
        // Each returned step becomes the present of the next undo, as in real use. An empty
        // optional ends the loop.
        while (std::optional<Snapshot> step = history.undo(present)) {
            present = std::move(*step);
            ++steps;
        }
        QCOMPARE(steps, int(History::LIMIT));
        // The very first step (no lines) is the one that went.
        QCOMPARE(present.annotations.size(), 1u);
    }

    void a_new_step_empties_redo() {
        History history;
        history.record(with_lines(0));
        QVERIFY(history.undo(with_lines(1)));
        QCOMPARE(history.redo_count(), 1u);
        history.record(with_lines(0));
        QCOMPARE(history.redo_count(), 0u);
    }

    void drop_newest_forgets_only_the_newest_step() {
        History history;
        history.record(with_lines(1));
        history.record(with_lines(2));
        history.drop_newest();
        QCOMPARE(history.undo_count(), 1u);
        // This undo also takes the last step, so the two drop_newest() calls below run on an empty
        // stack and must leave the count at 0.
        QCOMPARE(history.undo(with_lines(5))->annotations.size(), 1u);
        history.drop_newest();
        history.drop_newest();
        QCOMPARE(history.undo_count(), 0u);
    }

    // A step keeps what the list held when it was recorded.
    void steps_are_copies() {
        History history;
        Snapshot present = with_lines(1);
        history.record(present);
        // Both edits go through the nested point list as well as a plain field, so a step sharing
        // either with the present would show it.
        present.annotations[0].points[0] += QPointF(5, 5);
        present.annotations[0].color = Qt::blue;
        const auto back = history.undo(present);
        QCOMPARE(back->annotations[0].points[0], QPointF(0, 0));
        QCOMPARE(back->annotations[0].color, QColor(Qt::red));
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
