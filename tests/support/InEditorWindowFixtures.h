#pragma once

// A fixed GUI tick for the tests of in-editor windows and animated controls, and a frame
// painted onto a canvas of its size through either draw context.

#include <cstdint>
#include <memory>

#include "CORE/TickCount.h"
#include "lib/Merra_CFrame.h"
#include "support/DisplayCanvas.h"

namespace windowtest {

// The GUI tick stands still at the value the test sets; the system tick comes back with it.
class FixedTick {
public:
    explicit FixedTick(uint32_t start = 100000)
    {
        now() = start;
        Merra::installTickCountSource([] { return now(); });
    }
    ~FixedTick() { Merra::installTickCountSource(nullptr); }
    FixedTick(const FixedTick&) = delete;
    FixedTick& operator=(const FixedTick&) = delete;

    void set(uint32_t tick) { now() = tick; }
    void advance(uint32_t ms) { now() += ms; }
    uint32_t get() const { return now(); }

private:
    static uint32_t& now()
    {
        static uint32_t tick = 0;
        return tick;
    }
};

// Paints the whole frame (marked dirty first) onto a new canvas of the frame's size.
inline std::unique_ptr<displaytest::Canvas> paintFrame(Merra::CFrame& frame, displaytest::Backend backend)
{
    const Merra::CRect& size = frame.getViewSize();
    auto canvas = displaytest::makeCanvas(backend, int(size.getWidth()), int(size.getHeight()));
    frame.setDirty(true);
    frame.draw(canvas->context());
    canvas->finish();
    return canvas;
}

}  // namespace windowtest
