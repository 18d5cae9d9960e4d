#include "CORE/CReferencedObject.h"

namespace Core {

void CReferencedObject::remember() { referenceCount_.fetch_add(1, std::memory_order_relaxed); }

bool CReferencedObject::forget()
{
    // Acquire-release: whatever the other holders wrote happens before the deletion.
    if (referenceCount_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

}  // namespace Core
