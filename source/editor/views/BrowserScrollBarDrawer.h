#pragma once

#include "lib/Merra_CScrollViewScrollbar.h"

namespace Merra {

// The one drawer of the browsers' and lists' scroll bars: a dark track and a lighter scroller,
// two fixed colours.
IScrollViewScrollbarDrawer* getBrowserScrollBarDrawer();

}  // namespace Merra
