// Qt's raster engine cuts large fills, image conversions and smooth scalings into pieces for
// the global thread pool and waits for all of them, even for a batch of 96 spans. A frame
// paints many such batches, and each hand-off costs more than the piece it hands off; the
// more threads the pool has, the longer the painting thread waits for the slowest one.
#pragma once

namespace glimbrel::widgets {

// While one lives, the global pool runs at most one piece at a time, as it does pinned to a
// single CPU. For paints the user waits on frame by frame; one-off work (an export, a
// rebuild of a large image) runs outside it with the whole pool. GUI thread only.
class FrameThreads {
  public:
    FrameThreads();
    ~FrameThreads();
    FrameThreads(const FrameThreads&) = delete;
    FrameThreads& operator=(const FrameThreads&) = delete;
};

} // namespace glimbrel::widgets
