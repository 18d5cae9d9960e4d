#pragma once

// What the editor's begin-edit hook does for the two edit pop-ups. GUI thread.

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CAnalogEnvelopePreview;
class CShaperEQPlot;

// An analogue envelope's parameter binds and shows the envelope preview; a shaper's binds and
// shows the shaper pop-up, except the drive's velocity amount and a shaper parameter edited on
// an envelope's page. Either pop-up may be null.
void showEditPopUps(CAnalogEnvelopePreview* envelope, CShaperEQPlot* shaper, Ostra::IPluginParameter* parameter);

}  // namespace Merra
