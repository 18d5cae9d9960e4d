#pragma once

#include <cstdint>

namespace Ostra {
class IPluginParameter;
}

// What an oscillator asks of the plug-in core beyond its locks, tuning and tempo: the editor
// notices, the key-track notes of the MIDI sources and the host parameters it reports. The core
// answers them; until it keeps these, a test host does.
class IOscillatorServices {
public:
    // A "Notify:" message to the open editor.
    virtual void notify(const char* message) = 0;
    virtual uint8_t getKeytrackLowNote() = 0;
    virtual uint8_t getKeytrackCenterNote() = 0;
    virtual uint8_t getKeytrackHighNote() = 0;
    // The host parameter of a module parameter, or null.
    virtual Ostra::IPluginParameter* getModuleParameter(int32_t kind, int32_t instance, int32_t index) = 0;
    // The core's parameter-changed operation with a value and an origin.
    virtual void parameterChanged(Ostra::IPluginParameter* parameter, float value, int32_t origin) = 0;

protected:
    ~IOscillatorServices() = default;
};
