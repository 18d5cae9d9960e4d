/*
 * Chooses the stored start point by the payload's type, confirming the class with a dynamic cast
 * before reading it.
 */
#include "source/editor/InternalDragOffset.h"

#include "source/editor/CMidiDragContainer.h"
#include "source/editor/CModDragContainer.h"

namespace Merra {

CPoint getInternalDragOffset(CDragContainer* payload)
{
    if (!payload)
        return CPoint();
    // If the cast fails, control goes on to the next test and ends at (0, 0).
    if (payload->getType() == kDragModulationSource)
        if (auto* modulation = dynamic_cast<CModDragContainer*>(payload))
            return modulation->getGrabPoint();
    if (payload->getType() == kDragMidiAssignment)
        if (auto* midi = dynamic_cast<CMidiDragContainer*>(payload))
            return midi->getStartPoint();
    return CPoint();
}

}  // namespace Merra
