#pragma once

#include <cstdint>

#include "CORE/CBaseObject.h"

namespace Merra {

// The sender of "Notify:ShowDependendModule": names the module whose page should come to the
// front. Lives as long as the message is being sent.
class CDependentModuleCaller : public CBaseObject {
public:
    CDependentModuleCaller(int32_t moduleType, int32_t moduleIndex) : moduleType(moduleType), moduleIndex(moduleIndex) {}

    int32_t moduleType;
    int32_t moduleIndex;
};

}  // namespace Merra
