#pragma once

#include <cstdint>

#include "CORE/RelaxedAtomic.h"
#include "source/engine/routing/RouteTable.h"

class CBasicModule;
class CDrumKitModule;
class CMultiSample;
class COscillator;
struct mod_target_t;
struct voice_t;

// One chorder voice of an oscillator.
struct ChorderLayer {
    bool enabled = false;
    int32_t layerIndex = 0;
    int32_t semitoneOffset = 0;
    float tune = 0.0f;
};

// What the routing compiles into a generator's slot. A rebuild works on a copy beside the
// render and puts it into the slot with the processing entries, under the processing lock.
struct GeneratorRouting {
    bool arpOn = false;
    int32_t arpIndex = 0;
    bool pitchAssigned = false;
    CBasicModule* pitchModule = nullptr;
    int32_t pitchIndex = 0;
    uint8_t shaperMask = 0;
};

// What the dispatcher keeps per sound generator: slots 0..7 the oscillators, 8 the drum kit.
struct GeneratorSlot : GeneratorRouting {
    static constexpr int32_t kWorkFrames = 94;
    static constexpr int32_t kNumDrumSlots = 12;

    int32_t lastPitchKey = -1;
    int64_t singleVoiceTime = 0;
    voice_t* monoVoices[5] = {};
    int32_t lastVoice = -1;  // the play index: pool position of the last voice the slot started
    ChorderLayer layers[4];
    COscillator* oscillator = nullptr;
    float* parameters = nullptr;  // the oscillator's 161 stored values
    bool muted = false;
    // The oscillator's Voicing page sets these while the render starts notes.
    Core::RelaxedAtomic<int32_t> maxVoices = 32;  // 1 means mono
    Core::RelaxedAtomic<int32_t> monoPriority = 0;  // 0 last key, 1 lowest key, 2 highest key
    int32_t keyLow = 0;
    int32_t keyFadeLow = 0;
    int32_t keyHigh = 127;
    int32_t keyFadeHigh = 127;
    float velocityLow = 0.0f;
    float velocityFadeLow = 0.0f;
    float velocityHigh = 1.0f;
    float velocityFadeHigh = 1.0f;
    route_t* routeTable = nullptr;
    route_t* drumRouteTables[kNumDrumSlots] = {};  // slot 8 only
    float work[2][kWorkFrames] = {};
    CDrumKitModule* drumKit = nullptr;  // slot 8 only
    bool drumSlotMuted[kNumDrumSlots] = {};
    // The sample stack's four samples, each holding one "CDispatcher" reference in the pool.
    CMultiSample* stackSamples[4] = {};
};

// A route gain that the matrix may modulate: id 100 + route index.
struct RouteGainEntry {
    int64_t id = 0;
    mod_target_t* target = nullptr;
    bool used = false;
};

// Per arpeggiator, the bytes the routing keeps.
struct ArpeggiatorRecord {
    uint8_t running = 0;
    uint8_t active = 0;  // the arpeggiator module is active, as of the last routing rebuild
    uint8_t hasGenerators = 0;
    uint8_t scratch = 0;
};
