/*
 * Finds a message's handler by the text's address and drops references.
 */
#include "CORE/CBaseObject.h"

namespace Merra {

CMessageResult CBaseObject::notify(CBaseObject* sender, const char* message)
{
    if (handlers_.empty())
        return kMessageUnknown;
    auto found = handlers_.find(message);
    return found == handlers_.end() ? kMessageUnknown : found->second(sender, message);
}

void CBaseObject::forget()
{
    // fetch_sub returns the count before the drop, so 1 means last.
    if (referenceCount_.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
        delete this;
}

}  // namespace Merra
