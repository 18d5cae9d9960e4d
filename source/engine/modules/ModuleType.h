#pragma once

#include <cstdint>

// The module type numbers that module constructors, the keeper, the dispatcher and the editor
// share. The keeper has one row per number.
enum ModuleType : int32_t {
    kModuleAmp = 0,
    kModuleAnalogEnvelope = 1,
    kModuleFilter = 2,
    kModuleMasterFilter = 3,
    kModuleOscillator = 4,
    kModuleSample = 5,
    kModuleDrumKit = 6,
    kModuleArpeggiator = 7,
    kModuleTranceGate = 8,
    kModulePitch = 9,
    kModuleModEnvelope = 10,
    kModuleLFO = 11,
    kModuleShaper = 12,
    kModuleFX = 13,
    kModuleDrumSequencer = 14,
    kModuleSendFX = 15,
    kNumModuleTypes = 19,
};

// The folder name under which the keeper stores a row's active flags ("keeper/%s"); null for the
// rows that must hold no stored module, and for numbers outside 0..18.
const char* getModuleTypeStoredName(int32_t type);
