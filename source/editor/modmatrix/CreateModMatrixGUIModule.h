#pragma once

// The modulation-matrix page: a tab view whose "MOD MATRIX" tab holds the slot list with its
// menu bar and whose four further tabs hold the LFO panels. The editor builds it once with its
// view tree. GUI thread.

class CDynamicTabView;
class CQuorvel;

namespace Merra {
class CFrame;
}

// Adds the page to the frame and returns it (owned by the frame's view tree); null without a
// frame.
CDynamicTabView* CreateModMatrixGUIModule(Merra::CFrame* frame, CQuorvel* core);
