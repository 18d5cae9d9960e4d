#include "platform/vst3/FUnknown.h"

namespace vst3 {

tresult FObject::queryInterface(const TUID iid, void** object)
{
    if (!object)
        return kNoInterface;
    *object = nullptr;
    return answerInterface<FUnknown>(this, iid, object);
}

uint32_t FObject::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t FObject::release()
{
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

}  // namespace vst3
