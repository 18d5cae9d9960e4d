#include "platform/vst3/FUnknown.h"

namespace vst3 {

tresult FObject::queryInterface(const TUID iid, void** object)
{
    if (!object)
        return kNoInterface;
    *object = nullptr;
    return answerInterface<FUnknown>(this, iid, object);
}

uint32_t FObject::addRef() { return references.add(); }

uint32_t FObject::release()
{
    const uint32_t left = references.drop();
    if (left == 0)
        delete this;
    return left;
}

}  // namespace vst3
