/*
 * Turns a module type number into its stored name by a range-checked table lookup.
 */
#include "source/engine/modules/ModuleType.h"

namespace {

// Indexed by type number, so order matters; rows 16 to 18 have no enumerator but still need
// entries.
const char* const kStoredNames[kNumModuleTypes] = {
    "AMPModule",    "AnalogEnvelopeModule", "FilterModule", nullptr,       "OscModule",
    "SampleModule", "DrumKitModule",        "ArpModule",    "TrancegateModule", "PitchModule",
    "ModEnvModule", "LFOModule",            "Shaper",       "FX",          nullptr,
    "SendFX",       nullptr,                nullptr,        nullptr,
};

}  // namespace

const char* getModuleTypeStoredName(int32_t type)
{
    if (type < 0 || type >= kNumModuleTypes)
        return nullptr;
    return kStoredNames[type];
}
