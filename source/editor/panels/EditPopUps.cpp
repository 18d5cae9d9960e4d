/*
 * Routes the start of an edit to the pop-up for that kind of parameter; anything that is not a
 * CQuorvelParam, null included, shows neither.
 */
#include "source/editor/panels/EditPopUps.h"

#include "source/editor/panels/CAnalogEnvelopePreview.h"
#include "source/editor/panels/CShaperEQPlot.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/shaper/CShaperModule.h"

namespace Merra {

void showEditPopUps(CAnalogEnvelopePreview* envelope, CShaperEQPlot* shaper, Ostra::IPluginParameter* parameter)
{
    auto* own = dynamic_cast<CQuorvelParam*>(parameter);
    if (!own)
        return;
    if (envelope && own->getKind() == kParamKindAnalogEnvelope) {
        envelope->showForModule(parameter);
        envelope->setVisible(true);
    }
    if (shaper && own->getKind() == kParamKindShaper && own->getIndex() != CShaperModule::kVelocity &&
        own->getOwnerKind() != kParamKindAnalogEnvelope) {
        // Bind before showing: showForShaper sets the rectangle and the parameters, and draw gives
        // up while nothing is bound.
        shaper->showForShaper(parameter);
        shaper->setVisible(true);
    }
}

}  // namespace Merra
