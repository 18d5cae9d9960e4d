#pragma once

#include <atomic>
#include <boost/thread/mutex.hpp>
#include <cstdint>
#include <memory>

#include "CORE/Lock.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/oscillator/CGranularEnvelope.h"
#include "source/engine/oscillator/OscVoice.h"
#include "source/engine/oscillator/ParamModRecord.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "source/engine/wavetable/CQuorvelPresetWaveform.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/engine/wavetable/SubOscWaveCache.h"

class CModuleDispatcher;
class CQuorvel;
struct mod_target_t;
struct voice_t;
struct sample_zone_t;

namespace libFX {
class CValueRecorder;
}

// The oscillator module: the complete sound-generating state of all 80 voices of one generator
// slot, with per voice five chord groups of seven unison slots (a wave player and a layer
// player each) and the voice's own sub-oscillator player, and the sub-engines around them.
//
// Voice memory, where the unison wave players keep their state, is made at activation
// (prepareVoices) and freed at deactivation (releaseVoicePlayers), never at note on. Members
// that the voice start, render, parameter, state and table code share keep their names.
class COscillator : public CBasicModule {
public:
    static constexpr int32_t kNumParameters = 161;
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kGroups = OscVoice::kGroups;
    static constexpr int32_t kSlotsPerGroup = OscChordGroup::kSlots;
    static constexpr int32_t kSlotsPerVoice = kGroups * kSlotsPerGroup;  // 35
    static constexpr int32_t kStateBlockBytes = 25000;
    static constexpr int32_t kStripeBytes = kNumVoices * kStateBlockBytes;  // 2,000,000
    static constexpr size_t kVoiceMemoryBytes = size_t(kSlotsPerVoice) * kStripeBytes;  // 70,000,000
    static constexpr int32_t kRenderBufferFloats = 94;
    static constexpr int32_t kSemitoneRatios = 73;
    static constexpr int32_t kStackSlots = 4;

    static_assert(sizeof(WavePlayerState) <= kStateBlockBytes, "a wave player state must fit its block");

    // The block counter and the 161 stored values are the core's.
    COscillator(int32_t index, uint64_t* blockCounter, float* parameters, CModuleDispatcher* dispatcher);
    ~COscillator() override;

    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    int32_t getNumActiveVoices() override;

    void prepareVoices();
    void releaseVoicePlayers();
    void setSampleRate(float rate);
    void setModulatorsTempo(float bpm);
    float getTempo();

    int32_t getNewestVoiceOrNone();
    int32_t countVoiceChannels(const voice_t* voice);
    // Points a voice's 35 slot players at the voice record's decimators, or detaches them.
    void setVoiceBuffers(int32_t voice, voice_t* record);

    float getVariationStrength() const { return static_cast<float>(variationStrength); }
    double getVariationSpeed() const { return variationSpeed; }
    void advanceVariationTime() { variationTime += variationSpeed; }
    double getVoiceVariationTime(int32_t voice) const { return voices[voice].variationTime; }
    void setVoiceVariationTime(int32_t voice, double time) { voices[voice].variationTime = time; }
    int64_t getVoiceVariationSeed(int32_t voice) const { return voices[voice].variationSeed; }

    // Turns a parameter's new value into engine settings; voices null or count 0 means all.
    void applyParameter(int32_t parameter, voice_t* const* voiceList, int32_t count);
    void refreshTablePitchFactor();
    void initSubOscWaveCache();
    void destroySubOscWaveCache();
    void setSubOscShape(int32_t index);

    // Cuts the link to the oscillator that frequency- or amplitude-modulates this one.
    void unlinkModulator();
    static void unlinkModulator(COscillator* oscillator);
    int32_t getUnlinkModulatorCalls() const { return unlinkModulatorCalls_; }
    // The worker's wave and table rebuilds; nothing is rebuilt in the background yet.
    void rebuildVoiceWave() {}

    // Update callback of a parameter target: spreads a global target's first values over every
    // voice, then re-applies the parameter to the voices whose values changed.
    static void applyTargetToVoices(mod_target_t* target);

    CModuleDispatcher* getDispatcher() const { return dispatcher; }
    CQuorvel* getPluginCore() const;

    CWavePlayer& slotWavePlayer(int32_t voice, int32_t group, int32_t slot)
    {
        return slotWavePlayers[playerIndex(voice, group, slot)];
    }
    CStackLayerPlayer& slotLayerPlayer(int32_t voice, int32_t group, int32_t slot)
    {
        return layerPlayers[playerIndex(voice, group, slot)];
    }
    // Where a unison slot's wave player state lives in the voice memory (none before prepare).
    WavePlayerState* slotStateBlock(int32_t voice, int32_t group, int32_t slot) const;

    OscVoice voices[kNumVoices];
    boost::mutex rowMutexes[kNumVoices];
    uint32_t voiceNoiseStates[kNumVoices][2];
    uint32_t sharedNoiseState[2];
    float lastXCiteMode = -1.0f;
    std::unique_ptr<CStackLayerPlayer[]> layerPlayers;     // 80 x 35
    std::unique_ptr<CWavePlayer[]> slotWavePlayers;        // 80 x 35
    std::unique_ptr<CWavePlayer[]> voiceWavePlayers;       // 80
    uint8_t pairedVoices = 0;
    float octaveFactor = 1.0f;
    uint8_t perVoiceNoise = 0;
    SubOscWaveCache shapeSpectrum;
    uint8_t* voiceMemory = nullptr;
    CModuleDispatcher* dispatcher;
    int32_t manipulatorMode = 0;
    uint8_t fixedStartPhase = 1;
    float startPhase = 0.0f;
    uint8_t invert = 0;
    uint8_t playerMode = 1;
    uint64_t variationSeedBase = 354798;
    double variationTime = 120.0;
    double variationSpeed = 0.0;
    double variationStrength = 0.0;
    double lastVariationStrength = 0.0;
    int32_t fmMode = 0;
    float sampleRate = 44100.0f;
    uint64_t* blockCounter;
    uint64_t voiceRenderedAt[kNumVoices];
    float* outLeft = nullptr;
    float* outRight = nullptr;
    float* outLeftCopy = nullptr;
    float* outRightCopy = nullptr;
    int32_t unisonCount = 1;
    float* paramValues;
    ParamModRecord paramMods[kNumParameters];
    float pitchModifierValues[kNumVoices];
    float transposeValuesA[kNumVoices];
    float transposeValuesB[kNumVoices];
    float displayResetFlags[kNumVoices];
    float semitoneRatios[kSemitoneRatios];
    uint8_t tablesDirty = 1;
    CQuorvelPresetWaveform presetWave;
    std::unique_ptr<CWaveTableProcessor> tableProcessor;
    int32_t sourceKind = 0;  // 0 the basic shape, 1 freeform, 2 resample, 3 wavetable
    CTableManipulator manipulator;
    float tablePitchFactor = 1.0f;
    int32_t generatorMode = 0;  // 0 table generator, 1 sample player, 2 granular
    const sample_zone_t* stackSlots[kStackSlots] = {};
    float syncEnvValues[kNumVoices];
    float pitchTrackLogValues[kNumVoices];
    float pitchTrackLinValues[kNumVoices];
    float vibratoModValues[kNumVoices];
    float envSequencerValues[kNumVoices];
    uint8_t envSequencerPerVoice = 0;
    std::unique_ptr<CEnvelopeSequencer> envSequencer;
    float velocityCurve = 0.0f;
    int32_t newestVoice = 0;
    int32_t heldNotes = 0;
    Core::Threads::Lock lock;
    std::atomic<int32_t> shapeWaveBusy{0};
    int32_t stackRootKey = 60;
    uint8_t granularEnvelopeOn = 1;
    uint8_t granularEnvelopeEnabled = 0;
    std::unique_ptr<CGranularEnvelope> granularEnvelope;
    std::unique_ptr<libFX::CValueRecorder> valueRecorder;
    uint8_t recording = 0;
    uint8_t granularPlayersReady = 0;
    uint8_t applyingModulation = 0;
    int32_t modSourceLink = -1;
    COscillator* modSource = nullptr;
    int32_t modTarget = -1;
    float modBuffer[64] = {};
    int32_t modLinkCounters[2] = {};

private:
    static int32_t playerIndex(int32_t voice, int32_t group, int32_t slot)
    {
        return voice * kSlotsPerVoice + group * kSlotsPerGroup + slot;
    }
    const float* const* sharedWaveTables() const;
    Core::Threads::Lock* coreLock() const;
    void buildVoiceRecords();
    void buildSlotPlayers();
    void dropLayerRecords();
    void detachStackSlots();
    void unbindSlotWavePlayers();
    void freeVoiceMemory();
    void markAllVoicesDirty();

    int32_t unlinkModulatorCalls_ = 0;
};
