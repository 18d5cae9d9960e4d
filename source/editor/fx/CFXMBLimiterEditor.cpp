#include "source/editor/fx/CFXMBLimiterEditor.h"

#include "source/fx/effects/CFXMBLimiter.h"

namespace Merra {

CFXMBLimiterEditor::CFXMBLimiterEditor(CFXMBLimiter* effect) : CFXGenericEditor(effect)
{
    for (int band = 0; band < kNumMeters; ++band)
        meters_[band] = effect ? effect->getBand(band) : nullptr;
}

float CFXMBLimiterEditor::readMeter(int band) const
{
    return band >= 0 && band < kNumMeters && meters_[band] ? *meters_[band] : 1.0f;
}

}  // namespace Merra
