#pragma once

#include <cstdint>

namespace Core {
class CDataStore;
}

// The modules whose own state is part of the preset tree, as the tree writer and reader reach
// them: each writes and reads its own folders.
enum class PresetModule : int32_t {
    kOscillator,      // 0..7
    kAmplifier,       // 0..3
    kFilter,          // 0..3
    kMasterFilter,    // 0
    kAnalogEnvelope,  // 0..7
    kLFO,             // 0..3
    kArpeggiator,     // 0..7
    kPitch,           // 0..7
    kShaper,          // 0..3
    kDrumKit,         // 0
    kModEnvelope,     // 0..7
    kTranceGate,      // 0..7
    kMasterMixer,     // 0
    kDrumSequencer,   // 0
};

class IPresetModules {
public:
    virtual ~IPresetModules() = default;

    virtual void saveModule(PresetModule module, int32_t index, Core::CDataStore* store) = 0;
    virtual void loadModule(PresetModule module, int32_t index, Core::CDataStore* store) = 0;
    // The module keeper's stored states ("keeper/" + type name).
    virtual void saveModuleStates(Core::CDataStore* store) = 0;
    virtual void loadModuleStates(Core::CDataStore* store) = 0;
    virtual bool isOscillatorActive(int32_t osc) = 0;
    // Tells the dispatcher's module listener that the oscillator became active or inactive.
    virtual void oscillatorActivityChanged(int32_t osc, bool active) = 0;
    virtual void unlinkModulator(int32_t osc) = 0;
    // An inactive oscillator's four layers: their samples are reloaded.
    virtual void releaseStackSlots(int32_t osc) = 0;
    // An inactive oscillator's stored parameter values, without its content.
    virtual void loadOscillatorParameters(int32_t osc, Core::CDataStore* store) = 0;
    virtual void setArpQuantize(int32_t arp, int32_t quantize) = 0;
    virtual void activateDrumKit() = 0;
    // The drum sequencer's sync trigger code.
    virtual int32_t getDrumSyncTrigger() = 0;
};
