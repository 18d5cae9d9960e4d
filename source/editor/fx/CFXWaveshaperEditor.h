#pragma once

#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXWaveshaper;

namespace libFX {
class CFixedTimeNPoint;
}

namespace Merra {

// The waveshaper's editor: a transfer-curve display on the positive curve and dials for the
// shaping, gain, mix and filter parameters (headless here: the display is its curve and a
// redraw count).
class CFXWaveshaperEditor : public CFXGenericEditor {
public:
    explicit CFXWaveshaperEditor(CFXWaveshaper* effect);

    // Redraws the transfer-curve display.
    void updateCurveDisplay();
    // The display's points were edited: the effect renders its tables again.
    void curvePointsChanged();

    libFX::CFixedTimeNPoint* getDisplayedCurve() const;
    int32_t getCurveRedrawCount() const { return curveRedraws_; }

private:
    CFXWaveshaper* waveshaper_;
    int32_t curveRedraws_ = 0;
};

}  // namespace Merra
