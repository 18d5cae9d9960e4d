#include "source/editor/fx/CFXWaveshaperEditor.h"

#include "source/fx/effects/CFXWaveshaper.h"

namespace Merra {

CFXWaveshaperEditor::CFXWaveshaperEditor(CFXWaveshaper* effect) : CFXGenericEditor(effect), waveshaper_(effect) {}

void CFXWaveshaperEditor::updateCurveDisplay() { ++curveRedraws_; }

void CFXWaveshaperEditor::curvePointsChanged()
{
    if (waveshaper_)
        waveshaper_->rebuildTransferTable();
    updateCurveDisplay();
}

libFX::CFixedTimeNPoint* CFXWaveshaperEditor::getDisplayedCurve() const
{
    return waveshaper_ ? waveshaper_->getCurve(0) : nullptr;
}

}  // namespace Merra
