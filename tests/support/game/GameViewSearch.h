#pragma once

// Finds the game view in the game's overlay, as the editor builds it.

#include "lib/Merra_CViewContainer.h"
#include "source/game/host/CZapfieldWrapper.h"

namespace gametest {

// The view itself or the first game view below it; null when there is none.
inline Merra::CZapfieldWrapper* gameViewOf(Merra::CView* view)
{
    if (auto* wrapper = dynamic_cast<Merra::CZapfieldWrapper*>(view))
        return wrapper;
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            if (Merra::CZapfieldWrapper* found = gameViewOf(container->getView(i)))
                return found;
    return nullptr;
}

}  // namespace gametest
