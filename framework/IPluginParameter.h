#pragma once

#include <cstdint>

#include "CORE/CString.h"

namespace Ostra {

// An automatable value as the host wrappers see it: normalised 0..1, texts, skew law and flags.
class IPluginParameter {
public:
    enum Flags : int32_t {
        kFlagAutomatable = 2,
        kFlagSquareLaw = 4,
        kFlagCubicLaw = 8,
    };

    virtual ~IPluginParameter() = default;
    virtual Core::IString* getInternalName() = 0;
    virtual Core::IString* getName() = 0;
    virtual Core::IString* getUnit() = 0;
    virtual double getNormalized() = 0;
    virtual void setNormalized(double normalized, int32_t origin) = 0;
    // Asked right after a set of `normalized`: the value the parameter holds once that set is
    // applied (a stepped one at its step), also while the set still waits for the next block.
    virtual double valueAfterSet(double /*normalized*/) { return getNormalized(); }
    virtual void getDisplayText(double normalized, Core::IString* out) = 0;
    virtual void setFromText(Core::IString* text) = 0;
    virtual double toNormalized(double plain) = 0;
    virtual double fromNormalized(double normalized) = 0;
    virtual int32_t getFlags() { return 0; }
    virtual int32_t getStepCount() { return 0; }
    virtual double getDefaultNormalized() = 0;
    virtual void getDisplayTextEx(double normalized, Core::IString* out, int32_t flags) = 0;

    // Position in the host's list of automatable parameters; -1 until a list numbers it.
    int32_t hostIndex = -1;
};

}  // namespace Ostra
