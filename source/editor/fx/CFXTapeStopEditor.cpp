#include "source/editor/fx/CFXTapeStopEditor.h"

#include "source/fx/effects/CFXTapeStop.h"

namespace Merra {

CFXTapeStopEditor::CFXTapeStopEditor(CFXTapeStop* effect) : CFXGenericEditor(effect) {}

void CFXTapeStopEditor::setStopPosition(double p)
{
    stopPosition_.store(float(p), std::memory_order_relaxed);
    curveDirty_.store(true, std::memory_order_relaxed);
}

}  // namespace Merra
