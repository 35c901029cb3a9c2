// A frame's paint runs with one pool thread; everything after it gets the whole pool back.
#include "widgets/frame_threads.h"

#include <QTest>
#include <QThreadPool>

using glimbrel::widgets::FrameThreads;

class TestFrameThreads : public QObject {
    Q_OBJECT

  private slots:
    void the_pool_is_given_back_after_nested_frames() {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(6);
        {
            const FrameThreads outer;
            QCOMPARE(pool->maxThreadCount(), 1);
            {
                const FrameThreads inner;
                QCOMPARE(pool->maxThreadCount(), 1);
            }
            QCOMPARE(pool->maxThreadCount(), 1);
        }
        QCOMPARE(pool->maxThreadCount(), 6);
    }
};

QTEST_GUILESS_MAIN(TestFrameThreads)
#include "test_frame_threads.moc"
