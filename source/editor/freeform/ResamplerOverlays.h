#pragma once

#include <cstdint>

class CQuorvel;
class CQuorvelEditor;

namespace Merra {
class COscFreeformEditorContainer;
class CViewContainer;
}  // namespace Merra

// The resampler's neighbours of the freeform page in the centre container: the two-button
// display switch ('wtfm', the editor its listener), the control overlay and the sample overlay
// that holds it. The editor stores the switch and the sample overlay, and the page gets the
// sample overlay (when a page is given). GUI thread.
constexpr int32_t kResamplerDisplaySwitchTag = 0x7774666D;  // 'wtfm'

void createResamplerOverlays(CQuorvelEditor* editor, CQuorvel* core, Merra::CViewContainer* centreContainer,
                             Merra::COscFreeformEditorContainer* page);
