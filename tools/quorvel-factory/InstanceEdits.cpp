/*
 * Looks a parameter up by kind, instance and index, brings the wanted value into 0..1 and passes
 * it to the engine's normalized setter; a failed lookup changes nothing.
 */
#include "InstanceEdits.h"

#include <algorithm>

#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace factory {

void setPlainValue(CQuorvel& core, int32_t kind, int32_t instance, int32_t index, double plain)
{
    // The clamp follows the conversion, so a result outside 0..1 ends at the nearer limit.
    if (CQuorvelParam* parameter = core.getModuleParam(kind, instance, index))
        core.setParameterNormalized(parameter, float(std::clamp(parameter->toNormalized(plain), 0.0, 1.0)));
}

void setNormalizedValue(CQuorvel& core, int32_t kind, int32_t instance, int32_t index, double normalized)
{
    if (CQuorvelParam* parameter = core.getModuleParam(kind, instance, index))
        core.setParameterNormalized(parameter, float(std::clamp(normalized, 0.0, 1.0)));
}

}  // namespace factory
