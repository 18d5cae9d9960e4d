#pragma once

#include <cstdint>

class CQuorvel;

namespace Merra {

class CFrame;
class CViewContainer;
struct CRect;

// The "ROUTE" panel of an oscillator page: its header and routing list, placed by the skin's
// "osc.routing.*" keys in the container's coordinates. The caller owns the container.
CViewContainer* CreateOscRoutingView(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t slot);

}  // namespace Merra
