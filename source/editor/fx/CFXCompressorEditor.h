#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXCompressor;

namespace Merra {

// The compressor's editor: its seven dials and switches, two input meters and a gain-reduction
// view that its timer refreshes (headless here: the timer only takes the values).
class CFXCompressorEditor : public CFXGenericEditor {
public:
    explicit CFXCompressorEditor(CFXCompressor* effect);

    // One tick of the GUI timer: takes the meter peaks and reads the core's gain factor.
    void onTimer();
    float getShownPeakLeft() const { return peakLeft_; }
    float getShownPeakRight() const { return peakRight_; }
    // 1 = no reduction.
    float getShownGain() const { return gain_; }

private:
    CFXCompressor* compressor_;
    float peakLeft_ = 0.0f;
    float peakRight_ = 0.0f;
    float gain_ = 1.0f;
};

}  // namespace Merra
