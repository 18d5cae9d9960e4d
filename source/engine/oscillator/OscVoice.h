#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/oscillator/SmoothedModParam.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/wavetable/SubOscWaveCache.h"

class CStackLayerPlayer;

// One unison slot of a chord group: its unison pair and its two players.
struct OscUnisonSlot {
    float* unisonPair;  // two floats shared by every group's slot of this unison index
    CWavePlayer* wavePlayer;
    CStackLayerPlayer* layerPlayer;
    float slotFrequency;  // Hz, the slot's playback frequency as last computed
};

// The played note (group 0) or one chorder note (groups 1-4) of a voice.
struct OscChordGroup {
    static constexpr int32_t kSlots = 7;

    OscUnisonSlot slots[kSlots];
    int32_t chordIndex;  // -1 for group 0, 0..3 for groups 1-4
    float ratio;
    uint8_t active;
    SmoothedModParam volume;
    SmoothedModParam pan;
    int32_t semitones;
};

// The oscillator's record of one voice.
struct OscVoice {
    static constexpr int32_t kGroups = 5;
    static constexpr uint32_t kRebuildRow = 1;
    static constexpr uint32_t kReloadWave = 2;

    // The worker's table rebuild sets flags and tableRefresh while parameter changes and the
    // render set them too, so every access goes through these.
    void raiseFlags(uint32_t bits) { std::atomic_ref<uint32_t>(flags).fetch_or(bits, std::memory_order_relaxed); }
    void setFlags(uint32_t bits) { std::atomic_ref<uint32_t>(flags).store(bits, std::memory_order_relaxed); }
    uint32_t loadFlags() { return std::atomic_ref<uint32_t>(flags).load(std::memory_order_relaxed); }
    uint32_t takeFlags() { return std::atomic_ref<uint32_t>(flags).exchange(0, std::memory_order_relaxed); }
    void requestRefresh() { std::atomic_ref<uint8_t>(tableRefresh).store(1, std::memory_order_relaxed); }

    uint32_t flags;  // bit 0 rebuild the table row, bit 1 also reload the band-limited wave
    OscChordGroup groups[kGroups];
    WavePlayerState playerState;  // the state of voicePlayer; its buffers are the oscillator's
    CWavePlayer* voicePlayer;      // the sub oscillator
    float subOscLevel;
    SmoothedModParam subOscVolume;
    int32_t unisonPairCount;
    float unisonPairs[OscChordGroup::kSlots][2];
    float unisonPairTargets[OscChordGroup::kSlots][2];
    int32_t triggerOffset;
    float frequency;  // Hz, as the dispatcher last gave it
    SmoothedModParam gain;
    float dcBlockerState[4];
    float dcBlockerCoefficients[2];
    int32_t noiseType;
    float noiseLevel;
    float noiseColour;
    float noiseFilterStates[4];
    float noiseHeld[2];
    float noiseHoldStep;
    float noiseHoldPhase;
    uint8_t chordsDirty;
    float pitchFactor;
    uint8_t syncEnvActive;
    uint8_t syncEnvInitialised;
    uint8_t syncEnvFirstBlock;
    int32_t syncEnvTotalFrames;
    int32_t syncEnvRemainingFrames;
    float syncEnvValue;
    float syncEnvPreviousValue;
    float syncEnvAmount;
    float syncEnvCurve;
    uint64_t syncEnvLastBlock;
    uint8_t voiceActive;
    uint8_t started;
    uint8_t tableRefresh;
    float tablePosition;
    double variationTime;
    int64_t variationSeed;
    uint32_t* noiseState;  // a pair of words: the voice's own or the oscillator's shared one
    float lastPreGain;
    float lastLevel;
    uint8_t fadeInActive;
    int32_t fadeInLength;
    int32_t fadeInPosition;
    uint8_t subOscInvert;  // the sub oscillator is added negated
    float randomPitchAmount;       // -1..1
    float randomPitchOffset;       // drawn at voice start: sign(r) |r|^(2/3)
    float randomPitchAlternation;  // +1 or -1, taken at voice start
    float unisonRatios[OscChordGroup::kSlots];  // pitch ratio of each unison index
    float transposeRatio;
    float fineTuneRatio;
    int32_t subOscShapeCopy;
    float baseFrequency;      // Hz of chord group 0's first unison slot
    int32_t loadedPairCount;  // the unisonPairCount the loaded waves belong to
    int32_t loadedSubOscShape;  // the sub-oscillator shape whose wave voicePlayer holds
    // The sub-oscillator wave claimed at the last load; voicePlayer takes it when the sub
    // oscillator first sounds, so a silent one writes none of its table's pages.
    SubOscWaveClaim subOscClaim;
    uint8_t subOscWavePending;
    float transposeSemitones;   // whole semitones
    uint8_t randomPitchPending;  // a new random-pitch offset is drawn at the next update
    float noiseDry;              // 1 - the noise amount
    float slotTranspose[4];      // semitones per stack slot
    float slotFineTune[4];
    int32_t noteKey;     // the last note's key and velocity, kept for a stack re-assignment
    float noteVelocity;
};
