#pragma once

#include <atomic>
#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXDelay;

namespace Merra {

// The delay's editor: time, type and pattern menus, dials and the MIDI reset indicator, over
// the generic effect editor (headless here: it records the calls the effect makes).
class CFXDelayEditor : public CFXGenericEditor {
public:
    explicit CFXDelayEditor(CFXDelay* effect);

    // Called on the audio thread when a note-on restarts the echoes: only counted here, as
    // anything more must be posted to the GUI thread.
    void blinkIndicator() { blinks_.fetch_add(1, std::memory_order_relaxed); }
    int32_t getBlinkCount() const { return blinks_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> blinks_{0};
};

}  // namespace Merra
