#pragma once

#include "source/presets/IPresetModules.h"

class CQuorvel;

// The core's own modules behind the preset tree. Modules whose state is not built yet keep the
// base's empty state operations; the master mixer and the arpeggiators' quantize setting, which
// have no module yet, are kept or counted here.
class CorePresetModules : public IPresetModules {
public:
    explicit CorePresetModules(CQuorvel* core) : core_(core) {}

    void saveModule(PresetModule module, int32_t index, Core::CDataStore* store) override;
    void loadModule(PresetModule module, int32_t index, Core::CDataStore* store) override;
    void saveModuleStates(Core::CDataStore* store) override;
    void loadModuleStates(Core::CDataStore* store) override;
    bool isOscillatorActive(int32_t osc) override;
    void oscillatorActivityChanged(int32_t osc, bool active) override;
    void unlinkModulator(int32_t osc) override;
    void releaseStackSlots(int32_t osc) override;
    void loadOscillatorParameters(int32_t osc, Core::CDataStore* store) override;
    void setArpQuantize(int32_t arp, int32_t quantize) override;
    void activateDrumKit() override;
    // The drum sequencer's; without a core, the value kept here.
    int32_t getDrumSyncTrigger() override;

    int32_t arpQuantize[8] = {};
    int32_t drumSyncTrigger = 0x67626C;
    int32_t releasedStackSlots = 0;

private:
    class CBasicModule* find(PresetModule module, int32_t index);

    CQuorvel* core_;
};
