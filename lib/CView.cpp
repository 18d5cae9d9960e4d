/*
 * Climbs the parents until a CFrame returns itself, or yields null.
 */
#include "lib/CView.h"

#include "lib/CViewContainer.h"

namespace Merra {

CFrame* CView::getFrame() const { return parent_ ? parent_->getFrame() : nullptr; }

}  // namespace Merra
