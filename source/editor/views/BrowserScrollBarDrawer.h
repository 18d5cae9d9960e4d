#pragma once

#include "lib/Merra_CScrollViewScrollbar.h"

namespace Merra {

// The one drawer of the browsers' and lists' scroll bars (CBrowserScrollBarDrawer).
IScrollViewScrollbarDrawer* getBrowserScrollBarDrawer();

}  // namespace Merra
