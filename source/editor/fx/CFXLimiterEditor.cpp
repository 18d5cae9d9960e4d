#include "source/editor/fx/CFXLimiterEditor.h"

#include "source/fx/effects/CFXLimiter.h"

namespace Merra {

CFXLimiterEditor::CFXLimiterEditor(CFXLimiter* effect) : CFXGenericEditor(effect), limiter_(effect) {}

void CFXLimiterEditor::onTimer()
{
    if (limiter_)
        shownGain_ = limiter_->getCore().gainReduction;
}

}  // namespace Merra
