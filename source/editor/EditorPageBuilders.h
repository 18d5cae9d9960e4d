#pragma once

// The builders of the oscillator tab view and the granular page. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/views/CMidiKeySelector.h"

class CDynamicTabView;
class CQuorvel;
class CQuorvelEditor;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {
class CGranularEditorContainer;
}

// The granular page's builder: returns the page, which the caller adds, and makes its sample
// overlay (added to the container, which is the frame); both are stored in the editor, listened
// to by it.
Merra::CGranularEditorContainer* createGranularEditor(CQuorvelEditor* editor, CQuorvel* core,
                                                     Merra::CViewContainer* container);
// The oscillator tab view ("OSC_TAB_STATE"): one tab per active oscillator and the fixed
// "DRUMS" tab of the drum kit, the editor its listener; stored in the editor.
CDynamicTabView* createOscillatorTabs(CQuorvelEditor* editor, Merra::CViewContainer* container);
