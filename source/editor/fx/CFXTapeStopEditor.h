#pragma once

#include <atomic>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXTapeStop;

namespace Merra {

// The tape stop's editor: a STOP button and a curve display that follows the running stop
// amount (headless here: the display is its stored position and redraw flag).
class CFXTapeStopEditor : public CFXGenericEditor {
public:
    explicit CFXTapeStopEditor(CFXTapeStop* effect);

    // Audio thread, after every ramp block: the stop amount 0..1 for the curve display.
    void setStopPosition(double p);

    float getDisplayedStopPosition() const { return stopPosition_.load(std::memory_order_relaxed); }
    bool isCurveDisplayDirty() const { return curveDirty_.load(std::memory_order_relaxed); }
    void clearCurveDisplayDirty() { curveDirty_.store(false, std::memory_order_relaxed); }

private:
    std::atomic<float> stopPosition_{0.0f};
    std::atomic<bool> curveDirty_{false};
};

}  // namespace Merra
