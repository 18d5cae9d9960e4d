#pragma once

// The content manager's pictures come from their own built-in archive, not from the skin.

#include "lib/Merra_CColor.h"

namespace Merra {

class CBitmap;

// The grey of the window's and the login page's containers.
extern const CColor kContentManagerPanelColor;

// A new bitmap (reference count 1, the caller's) of the content archive's entry of that name
// (case-insensitive), or null when the archive has none. The calling thread's open resource
// archive stays as it was.
CBitmap* loadContentManagerBitmap(const char* name);

}  // namespace Merra
