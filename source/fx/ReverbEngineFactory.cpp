#include "source/fx/CReverbBase.h"

bool createReverbEngine(CReverbBase** slot, float, int32_t, int32_t, bool)
{
    if (!slot)
        return false;
    delete *slot;
    *slot = nullptr;
    // The algorithmic engine is not built yet: no engine is made, and its users run without one.
    return false;
}
