#pragma once

// A platform frame factory that makes the software-painting window itself; the default window
// paints with OpenGL. Install it with Merra::installPlatformFrameFactory.

#include "lib/Merra_CFrameWin32.h"

namespace guitest {

inline Merra::IFrame* plainWindow(Merra::CFrame* frame, const Merra::CRect& rect, void* parentWindow)
{
    return new Merra::CFrameWin32(frame, rect, parentWindow);
}

}  // namespace guitest
