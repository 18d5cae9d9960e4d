#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXMBLimiter;

namespace Merra {

// The multiband limiter's editor: the split, gain, threshold and release dials, mute and solo
// switches, and one small gain-reduction meter per band reading the band's value while it
// draws (headless here: the meters keep the addresses and read them on request).
class CFXMBLimiterEditor : public CFXGenericEditor {
public:
    static constexpr int kNumMeters = 3;

    explicit CFXMBLimiterEditor(CFXMBLimiter* effect);

    // What meter band shows now: 1 when the band does not limit; 1 also outside 0..2.
    float readMeter(int band) const;

private:
    const float* meters_[kNumMeters] = {};
};

}  // namespace Merra
