/*
 * Gives helper objects their reference counting; the query answers only the FUnknown id, so
 * further interfaces need an override.
 */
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

uint32_t FObject::release() { return references.release(this); }

}  // namespace vst3
