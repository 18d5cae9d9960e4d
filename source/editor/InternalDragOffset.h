#pragma once

#include "lib/Merra_CPoint.h"

namespace Merra {

class CDragContainer;

// Where a drag that started inside the editor (a modulation source, a MIDI assignment) began,
// in frame coordinates; (0, 0) for any other payload.
CPoint getInternalDragOffset(CDragContainer* payload);

}  // namespace Merra
