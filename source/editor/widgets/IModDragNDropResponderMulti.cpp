#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

void IModDragNDropResponderMulti::setModTarget(mod_target_t* target, const CRect& rect)
{
    zones_.clear();
    zones_.push_back({target, rect});
}

}  // namespace Merra
