#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"
#include "source/modmatrix/ModRecords.h"

// The fields of a module parameter's modulation target besides its descriptor.
struct ParamModTargetSpec {
    CBasicModule* owner;
    int32_t number;  // printed into the identifier (and into the name unless one is given)
    const char* displayName;  // none: the name format printed with the number
    float* values;
    float* offsets;
    void* userData;
    int32_t orderNumber;
    ModTargetCallback callback;
    bool perVoice;
    int32_t moduleKind;
    int32_t moduleIndex;
    int32_t parameterId;
};

// A target named by the descriptor's identifier format printed with the number; null when the
// record cannot be made.
mod_target_t* createParamModTarget(const param_descriptor_t& descriptor, const ParamModTargetSpec& spec);

class CModHandler;

// The same target registered with the handler in the group; null when the record cannot be made.
mod_target_t* registerParamModTarget(CModHandler* handler, const char* group, const param_descriptor_t& descriptor,
                                     const ParamModTargetSpec& spec);

// A target for each automatable parameter of the table, in table order, with the fields
// specOf(k) gives for parameter k.
template <typename SpecOf>
void registerAutomatableParamTargets(CModHandler* handler, const char* group, const param_descriptor_t* table,
                                     int32_t count, SpecOf specOf)
{
    for (int32_t k = 0; k < count; ++k)
        if (table[k].isAutomatable)
            registerParamModTarget(handler, group, table[k], specOf(k));
}
