/*
 * Gives callers the one shared scroll bar drawer through its interface, keeping the concrete class
 * out of their includes.
 */
#include "source/editor/views/BrowserScrollBarDrawer.h"

#include "source/content/browser/CBrowserScrollBarDrawer.h"

namespace Merra {

IScrollViewScrollbarDrawer* getBrowserScrollBarDrawer() { return &CBrowserScrollBarDrawer::shared(); }

}  // namespace Merra
