#pragma once

#include <cstdint>

#include "source/fx/vintage/VintageDSPCommon.h"
#include "source/fx/vintage/VintageFX.h"

// A vintage effect with a fixed list of named parameters: the names carry the effect's own
// prefix and the values show as stored. A value set from index 0 up is stored and derived;
// index -1 snaps the smoothed quantities instead.
class VintageTableFX : public FX<float> {
public:
    void setParameter(int32_t index, float value) override
    {
        if (index < 0) {
            snapSmoothed();
            return;
        }
        FX<float>::setParameter(index, value);
        derive(index, value);
    }
    void getParameterName(int32_t index, char* text) override
    {
        vintage::copyParameterName(text, index, effectName_, names_, count_);
    }
    void getParameterDisplay(int32_t index, char* text) override
    {
        vintage::formatStoredValue(text, index, params, count_);
    }
    int32_t getNumParameters() override { return count_; }

protected:
    VintageTableFX(const char* effectName, const char* const* names, int32_t count)
        : effectName_(effectName), names_(names), count_(count)
    {
    }

    // Every smoothed quantity jumps to its target.
    virtual void snapSmoothed() = 0;
    // What follows parameter index at its stored position x.
    virtual void derive(int32_t index, float x) = 0;

private:
    const char* effectName_;
    const char* const* names_;
    int32_t count_;
};
