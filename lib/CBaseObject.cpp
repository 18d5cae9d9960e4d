/*
 * Runs the handler stored under a message's name, and deletes the object when its last reference
 * is forgotten.
 */
#include "lib/CBaseObject.h"

namespace Merra {

CMessageResult CBaseObject::notify(CBaseObject* sender, const char* message)
{
    auto found = handlers_.find(message);
    return found == handlers_.end() ? kMessageUnknown : found->second(sender, message);
}

void CBaseObject::forget()
{
    if (--referenceCount_ <= 0)
        delete this;
}

}  // namespace Merra
