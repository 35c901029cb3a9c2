#include "widgets/frame_threads.h"

#include <QThreadPool>

namespace glimbrel::widgets {
namespace {

// Nested guards keep the limit of the outermost one.
int depth = 0;
int kept_limit = 0;

} // namespace

FrameThreads::FrameThreads() {
    if (depth++ > 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    kept_limit = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
}

FrameThreads::~FrameThreads() {
    if (--depth == 0)
        QThreadPool::globalInstance()->setMaxThreadCount(kept_limit);
}

} // namespace glimbrel::widgets
