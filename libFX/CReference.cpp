#include "libFX/CReference.h"

namespace libFX {

CReference::~CReference() = default;

void CReference::addRef() { referenceCount.fetch_add(1, std::memory_order_relaxed); }

int32_t CReference::release()
{
    // Acquire-release so the deleting thread sees every write made under the other references.
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
        return 0;
    delete this;
    return 1;
}

}  // namespace libFX
