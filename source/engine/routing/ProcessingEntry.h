#pragma once

#include <cstdint>

struct mod_target_t;

// Kinds of the processing entries a voice runs.
enum ProcessingKind : int32_t {
    kEntryEnd = 0,
    kEntryOscillator = 1,
    kEntryAmp = 2,
    kEntryPitch = 3,
    kEntryFilter = 4,
    kEntryShaper = 5,
    kEntryOutput = 6,
    kEntrySend = 7,
    kEntryDrumKit = 9,
    kEntryGain = 10,
    kEntryTranceGate = 11,
    kEntryOscillatorStrip = 12,
    kEntryDrumKitStrip = 13,
};

// One step of a compiled route table; a routing block is a list of them ending at kind 0.
struct ProcessingEntry {
    static constexpr int32_t kNumVoices = 80;

    int32_t kind;
    int32_t index;    // module, bus, target or generator index, by kind
    int32_t owner;    // the generator (0..7) or drum slot (0..11) the block belongs to
    float** buffer;   // the generator's stereo voice buffer
    float* leftMeter;   // kind 2: the mixer channel's meter values
    float* rightMeter;
    const float* routeGain;  // kind 7: the route's send gain, read every block
    float targetGain;        // kind 10: the route's gain
    double smoothedGain;     // kinds 7 and 10
    uint8_t enabled;         // kinds 6 and 7: the route's flag
    uint8_t busKind;         // kind 7: 0 the main send, 1 a numbered send bus
    uint8_t fresh;           // kind 7: from voice start until the first render
    mod_target_t* target;    // kinds 7 and 10: the matrix target, or none
    float amount[kNumVoices];    // written by the matrix
    float offset[kNumVoices];
    float lastGain[kNumVoices];  // kind 7
};

// A compiled table holds at most 39 entries and its end.
constexpr int32_t kRoutingBlockEntries = 40;
constexpr int32_t kRoutingBuildEntries = 100;
constexpr int32_t kMaxCompiledEntries = kRoutingBlockEntries - 1;
// Drum output pairs are named by four-character codes from this one on.
constexpr int32_t kDrumOutputBase = 0x64417578;
constexpr int32_t kNumDrumOutputs = 12;
