#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXLimiter;

namespace Merra {

// The limiter's editor: gain, release, threshold and mix dials, the auto-gain switch and a
// gain-reduction view that its timer refreshes from the limiter core (headless here: the
// timer only takes the value).
class CFXLimiterEditor : public CFXGenericEditor {
public:
    explicit CFXLimiterEditor(CFXLimiter* effect);

    // One tick of the GUI timer.
    void onTimer();
    // The gain factor the last tick read (1 = no reduction).
    float getShownGain() const { return shownGain_; }

private:
    CFXLimiter* limiter_;
    float shownGain_ = 1.0f;
};

}  // namespace Merra
