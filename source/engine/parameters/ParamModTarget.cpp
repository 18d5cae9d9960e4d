#include "source/engine/parameters/ParamModTarget.h"

#include <cstdio>

#include "source/modmatrix/CModHandler.h"

mod_target_t* createParamModTarget(const param_descriptor_t& descriptor, const ParamModTargetSpec& spec)
{
    char identifier[64];
    formatParamIdentifier(identifier, &descriptor, spec.number);
    char display[128] = {};
    if (spec.displayName) {
        std::snprintf(display, sizeof display, "%s", spec.displayName);
    } else if (descriptor.nameFormat) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(display, sizeof display, descriptor.nameFormat, spec.number);
#pragma GCC diagnostic pop
    }
    mod_target_t* target = createModTarget(spec.owner, identifier, display, spec.values, spec.userData, -1,
                                           spec.orderNumber, spec.callback);
    if (!target)
        return nullptr;
    target->offsets = spec.offsets;
    target->perVoice = spec.perVoice ? 1 : 0;
    target->setModuleAddress(spec.moduleKind, spec.moduleIndex, spec.parameterId);
    return target;
}

mod_target_t* registerParamModTarget(CModHandler* handler, const char* group, const param_descriptor_t& descriptor,
                                     const ParamModTargetSpec& spec)
{
    mod_target_t* target = createParamModTarget(descriptor, spec);
    if (target)
        handler->registerTarget(target, group);
    return target;
}
