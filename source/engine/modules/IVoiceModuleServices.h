#pragma once

#include <cstdint>

struct voice_t;

// What the amplifiers, pitch modules and envelopes ask of the core and its dispatcher: the
// editor notices, the per-amplifier label and envelope index, the pitch modules' preset names,
// the engine's voice list and the voice clean-up. The core answers them; until it keeps these,
// a test host does.
class IVoiceModuleServices {
public:
    static constexpr int32_t kLabelCapacity = 64;

    // A "Notify:" message to the open editor.
    virtual void notify(const char* message) = 0;
    virtual void setAmpLabel(int32_t amp, const char* label) = 0;
    virtual const char* getAmpLabel(int32_t amp) = 0;
    virtual void setAmpEnvelopeIndex(int32_t amp, int32_t envelope) = 0;
    virtual int32_t getAmpEnvelopeIndex(int32_t amp) = 0;
    virtual void setPitchPresetName(int32_t module, const char* name) = 0;
    virtual const char* getPitchPresetName(int32_t module) = 0;
    // The null-terminated list of the active voice records.
    virtual voice_t** getVoiceList() = 0;
    // Every sounding generator voice whose pitch module is this one ends at the block's end.
    virtual void finishVoicesOfPitchModule(int32_t module) = 0;

protected:
    ~IVoiceModuleServices() = default;
};
