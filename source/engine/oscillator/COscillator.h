#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CORE/Lock.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/oscillator/CGranularEnvelope.h"
#include "source/engine/oscillator/OscVoice.h"
#include "source/engine/oscillator/ParamModRecord.h"
#include "source/engine/oscillator/RowLock.h"
#include "source/engine/voices/VoicePageRange.h"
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
class CMultiSample;
class IOscillatorServices;

namespace Ostra {
class IPluginParameter;
}
namespace Core {
class CDataStore;
}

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
    static constexpr int32_t kSlotPlayers = kNumVoices * kSlotsPerVoice;  // 2,800
    // The voice memory holds every slot player's settings first, then all their buffers, both
    // in slot-major order (slot 0 of voices 0..79, then slot 1 ...).
    static constexpr int32_t kStateBlockBytes = 320;
    static constexpr int32_t kBufferBlockBytes = 24640;
    static constexpr size_t kBuffersOffset = size_t(kSlotPlayers) * kStateBlockBytes;
    // Then one wave per voice and chord group that the group's silent unison slots share.
    static constexpr int32_t kSharedWaveBytes = 8256;
    static constexpr size_t kSharedWavesOffset = kBuffersOffset + size_t(kSlotPlayers) * kBufferBlockBytes;
    static constexpr size_t kVoiceMemoryBytes =
        kSharedWavesOffset + size_t(kNumVoices) * size_t(OscVoice::kGroups) * kSharedWaveBytes;
    static constexpr int32_t kRenderBufferFloats = 94;
    static constexpr int32_t kSemitoneRatios = 73;
    static constexpr int32_t kStackSlots = 4;

    static_assert(sizeof(WavePlayerState) <= kStateBlockBytes, "a wave player state must fit its block");
    static_assert(sizeof(WavePlayerBuffers) <= kBufferBlockBytes, "wave player buffers must fit their block");
    static_assert(kStateBlockBytes % 64 == 0 && kBufferBlockBytes % 64 == 0 && kSharedWaveBytes % 64 == 0,
                  "blocks keep cache-line alignment");
    static_assert(kSharedWaveBytes >= int32_t(sizeof(WaveTableSlot::samples)), "a shared wave must fit its block");

    // The block counter and the 161 stored values are the core's.
    COscillator(int32_t index, uint64_t* blockCounter, float* parameters, CModuleDispatcher* dispatcher);
    ~COscillator() override;
    // Made in zero pages of its own: the voice records of an oscillator that is never switched on
    // stay unwritten, so they cost no memory.
    static void* operator new(size_t bytes);
    static void operator delete(void* block, size_t bytes);

    // ---- State (the thread that loads or saves presets) ----------------------------------------
    // The initial state of a new oscillator of this index: shape 0, initial parameter values,
    // the name "OSC n", no FM/AM link.
    void resetToDefaults() override;
    // The default state: the first oscillator's sections of a whole preset tree, without its
    // send and shaper routes.
    void loadModulePreset(Core::CDataStore* store) override;
    bool readsModulePreset() const override { return true; }
    // Reads the folders "osc/OSC<index>" and below (index < 0: the own index); flags unused.
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    // Becomes a copy of another oscillator through a private tree; both then share its samples.
    void copyFrom(CBasicModule* other) override;
    void loadGranularState(Core::CDataStore* store, int32_t index);
    void saveGranularState(Core::CDataStore* store);
    // Returns the four stack samples to the pool (an inactive oscillator holds none).
    void releaseStackSlots();
    // Only the stored parameter values of the oscillator at index (its own when below 0), into
    // its value cells: an inactive oscillator keeps what the host and the user set, without
    // loading its content.
    void loadParameterValues(Core::CDataStore* store, int32_t index);
    int32_t granularRootNote = 60;
    uint8_t granularStateGuard = 0;  // set while the init preset's granular section is read

    int32_t getNumActiveVoices() override;

    // The modulation matrix: every modulatable parameter as a target (rows 14, 23 and 24 also
    // listed under "Sample"), the pitch-modifier and transpose targets, the six wavetable
    // volume-envelope targets, the envelope sequencer's source and the oscillator's four
    // per-voice sources. Runs once, on the thread that builds the engine.
    void registerAtModMatrix(CModHandler* handler) override;
    // A parameter target named by the two formats printed with index + 1, updating the voices
    // through applyTargetToVoices; parameter id and offsets are the caller's.
    mod_target_t* createParameterTarget(const char* nameFormat, const char* displayFormat, float* values,
                                        ParamModRecord* record, int32_t kindCode);
    // Clears the modulation the voices carry: the pitch and transpose values, the key-track and
    // sync-envelope values and every parameter record's values (the applied copies stay).
    void resetVoiceStates() override;
    // A custom FM or AM shape was edited (editor thread): a spectral FM table that reads one
    // is rebuilt for every voice in use.
    void refreshCustomModShapes();
    void setNoisePhaseLock(bool on) { perVoiceNoise = on ? 1 : 0; }
    bool getNoisePhaseLock() const { return perVoiceNoise != 0; }
    void setDispatcherFlag(bool on) { applyingModulation = on ? 1 : 0; }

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
    double getVoiceVariationTime(int32_t voice) const
    {
        return voiceRecordsBuilt() ? voices[voice].variationTime : unbuiltVariationTimes_[voice];
    }
    void setVoiceVariationTime(int32_t voice, double time)
    {
        (voiceRecordsBuilt() ? voices[voice].variationTime : unbuiltVariationTimes_[voice]) = time;
    }
    int64_t getVoiceVariationSeed(int32_t voice) const
    {
        return voiceRecordsBuilt() ? voices[voice].variationSeed : drawnVariationSeeds_[voice];
    }
    // Whether the voice records are written: at the first activation, or before when something
    // needs them (a stack sample handed to an oscillator that is off).
    bool voiceRecordsBuilt() const { return voiceRecordsBuilt_.load(std::memory_order_acquire); }

    // Turns a parameter's new value into engine settings; voices null or count 0 means all.
    void applyParameter(int32_t parameter, voice_t* const* voiceList, int32_t count);
    // Sets one of the oscillator's row-pass flags for its lifetime.
    class RowPassFlag {
    public:
        RowPassFlag(const RowPassFlag&) = delete;
        RowPassFlag& operator=(const RowPassFlag&) = delete;

    protected:
        explicit RowPassFlag(bool& flag) : flag_(flag) { flag_ = true; }
        ~RowPassFlag() { flag_ = false; }

    private:
        bool& flag_;
    };
    // While one lives, the rows are applied all in order (a refresh): the voice settings that
    // several rows feed (noise, FM/AM, unison mix, vibrato) are worked out once, at the last row
    // that feeds them, instead of at each of them.
    class WholeRowPass : RowPassFlag {
    public:
        explicit WholeRowPass(COscillator& oscillator) : RowPassFlag(oscillator.wholeRowPass_) {}
    };
    // While one lives, a voice start applies its per-voice rows in order to one voice: of the
    // FM/AM rows it applies only 31 and 32, so the voice's FM/AM settings are worked out at 32.
    class VoiceStartPass : RowPassFlag {
    public:
        explicit VoiceStartPass(COscillator& oscillator) : RowPassFlag(oscillator.voiceStartPass_) {}
    };
    // The per-voice parts of the application.
    void applyVoiceNoise(int32_t voice);
    void applyVoiceFmAm(int32_t voice);
    void applyVoiceVibrato(int32_t voice);
    void applyVoiceUnisonMix(int32_t voice, bool immediate);
    void applyUnisonDetune(voice_t* const* voiceList, int32_t count);
    void applyVoiceSampleStart(int32_t voice, double start);
    void applyVoiceSlotVolume(int32_t voice, int32_t slot, float volume);
    void applyVoiceGrainParam(int32_t voice, int32_t code, float value);
    void applyStackSlotOptions(int32_t voice, float delayMs);
    // Sets a noise FM or AM shape (row 33 or 35) back to SINE through its host parameter.
    void resetNoiseModShape(int32_t parameter);
    // Sets a host parameter of this oscillator to normalised 0 and reports it to the core.
    void resetHostParameter(int32_t parameter, int32_t origin);
    void setFmOversampling(bool on);
    // Rebuilds the dirty table rows of every voice and swaps in their buffers.
    void refreshAllVoiceTables();
    void refreshTablePitchFactor();
    void initSubOscWaveCache();
    void destroySubOscWaveCache();
    void setSubOscShape(int32_t index);
    // The kWaveLength samples of sub-oscillator shape 0..3 the cache is given.
    static void subOscShapeWave(int32_t shape, float* wave);
    // 2049 samples of the sub-oscillator shape band-limited for a table step; only the holder of
    // shapeWaveBusy may call it.
    const float* getSubOscWave(double ratio);

    // Voice start: every slot's pitch and the sub-oscillator wave; the unison waves come with
    // the voice's first render, which reloads them all from its row rendered anew.
    void setupVoiceTables(const voice_t* dispatcherVoice);
    // Recomputes the pitches and, with reload, loads the waves that are out of date (all with
    // force).
    void rebuildVoiceTables(int32_t voice, bool force, bool reload);
    // After a pitch-factor change: reloads the waves whose band went out of date.
    void reloadVoiceWaves(int32_t voice);

    // One block (1..64 frames) of one chord group of the table generator: group 0 overwrites
    // left and right and then adds the sub oscillator, a chorder note adds to them. Given
    // rightIsLeft, a group 0 of one player writes left only and sets it: right is then left's copy
    // for the caller to make where it needs one.
    void renderTableGenerator(float* left, float* right, int32_t row, OscVoice& voice, OscChordGroup& group,
                              int32_t frames, bool chordNote, float gain, bool* rightIsLeft = nullptr);
    // Adds the voice's sub oscillator (to left only where right is null); false when its level is
    // at or below the threshold.
    bool renderSubOscillator(OscVoice& voice, int32_t frames, float* left, float* right);
    // Render thread, as the voice's sub oscillator sounds: its player takes the claimed wave.
    // A thread that finds the cache claimed leaves it for the next block.
    void takePendingSubOscWave(OscVoice& voice);

    // Voice start and end (audio thread, inside the dispatcher's processing; no lock taken).
    void setVoiceTriggerValue(voice_t* dispatcherVoice, int32_t offset);
    void noteOn(voice_t* dispatcherVoice);
    // The same start for a voice index: the linked source oscillator's start and the restart.
    void noteOnVoice(int32_t voice);
    void restartVoice(voice_t* dispatcherVoice);
    void triggerEnvelopeSequencer(int32_t voice, int32_t trigger, bool retrigger);
    void flagVoiceStart(voice_t* dispatcherVoice);
    void noteOff(int32_t voice);
    // A note-off of any voice would change nothing of this oscillator or its modulator.
    bool voicesAtRest();
    void onGranularEnvelopeRelease(int32_t voice, int32_t offset);
    // The dispatcher's note-on hooks (audio thread), with the note's frame offset: the first
    // note after all keys were up, and every note.
    void onFirstNote(int32_t note);
    void onEveryNote(int32_t note);
    // Whole-factor envelope speeds (GUI thread); switching on re-applies parameter 151.
    void setEnvelopeSpeedMode(bool on);
    bool getEnvelopeSpeedMode() const { return envelopeSpeedMode != 0; }
    // Records the grain position (parameter 139) into the granular envelope while record is
    // set (GUI thread); switching off turns the recording into the envelope's points unless
    // discard is set.
    void setRecording(bool record, bool discard);
    // The value recorder's end of a recording; argument: the oscillator.
    static void onValueRecorderDone(void* oscillator);
    // Parameter 139 on its range, moved by voice 0's relative modulation: what is recorded.
    float recordedGrainPosition() const;
    // A finished recording becomes the granular envelope, which then moves the grain position
    // from 0.
    void takeRecordingIntoEnvelope();
    // The per-block value callback of the sync-envelope source; argument: the oscillator.
    static void syncEnvelopeSource(int32_t frames, void* oscillator);
    // One block of a voice's sync envelope; runs once per block whoever calls first.
    void stepSyncEnvelope(int32_t voice, int32_t frames);

    // The parameter's value for a voice: min + clamp01(B + n + (A > 0 ? 1 - n : n) A) (max - min).
    float modulatedParamValue(int32_t parameter, int32_t voice) const;
    // As above with voice 0's relative value only and no offset.
    float globalParamValue(int32_t parameter) const;
    // The wavetable envelope's value x mirrored by the voice's flip amount (row 126):
    // clamp01(x) + (1 - 2x) flip; 0 leaves x, 1 mirrors it.
    float applyEnvelopeFlip(float x, int32_t voice) const;

    // The FM/AM link. Refuses (false, nothing changed) a source that is this oscillator or that
    // has this oscillator on its own chain of sources, so no link ever closes a loop.
    bool setModulatorSource(COscillator* source);
    // Whether the panel may offer the candidate as this oscillator's source (GUI thread).
    bool linkModulatorFromGui(COscillator* candidate);
    bool hasModulatorLoop(COscillator* start, COscillator* candidate, int32_t* visitCounters);
    void notifyExternalFMChanged();

    // One block of a voice: its FM/AM source first, then the kernel and the voice's gain, noise,
    // level, pan and micro-fade, into the dispatcher voice's pair.
    void renderVoice(voice_t* dispatcherVoice, float** outputs, int32_t frames, bool forced);
    void setupVoiceTableRow(int32_t voice, bool onlyWhenDirty);
    void updateVoiceTablePosition(int32_t voice);
    void updateGranularEnvelopeLevel(int32_t voice, int32_t frames);
    // The voice's velocity through the granular envelope's velocity curve.
    float granularVelocity(int32_t voice) const;
    void addStereoNoise(int32_t voice, float* left, float* right, int32_t frames);
    float getDisplayPosition(int32_t voice, bool modulated, uint8_t* outReset);

    // The sample-player kernel: one chord group's block of the layer players. Group 0 writes
    // left and right and then runs the closing step; a chord note adds to them with its own
    // volume and pan.
    void renderSamplePlayer(float* left, float* right, int32_t voice, OscChordGroup& group, int32_t frames,
                            bool chordNote);
    // The granular kernel: one chord group's block of the grain engines, mixed with the unison
    // gains. Group 0 writes left and right and runs the closing step; a chord note adds to them
    // with its own volume and pan. Whether the note still sounds (a chord note always does).
    bool renderGranular(float* left, float* right, int32_t voice, OscChordGroup& group, int32_t frames,
                        bool chordNote);
    // Group 0's closing step in the layer modes: the sub oscillator, then whether the voice
    // still sounds.
    bool finishLayerGroup(OscVoice& voice, float* left, float* right, int32_t frames);

    // ---- The sample stack (GUI or preset thread, and the voice start for the zone choice) ----
    // Picks each filled slot's zone for the key and velocity and hands it to the voice's layer
    // players; an empty slot 0 leaves the voice untouched.
    void assignVoiceSamples(int32_t voice, int32_t key, float velocity);
    // Null clears the slot's layer in every player (which silences them until the next zone
    // choice); a multisample re-assigns every voice.
    void setStackSample(int32_t slot, CMultiSample* sample);
    void clearStackSamples();
    // Hands one zone (null clears) to layer `slot` of every player, as the sample editor edits it.
    void updateStackSlotSettings(int32_t slot, const sample_zone_t* zone);
    // In granular mode the stored root note becomes the stack's root key, as the granular page
    // sets it, and every voice takes it.
    void applyGranularRootNote();
    // Closes gaps between filled slots in one pass (from 1 to 0, 2 to 1, 3 to 2).
    void compactStackSlots();
    // Swaps two slots with their volume and transpose rows; the source's rows go to defaults.
    void moveStackSlot(int32_t from, int32_t to);
    // A slot outside 0..3 mutes all four.
    void setStackSolo(int32_t slot);
    void clearStackSolo();
    bool isStackSlotSoloed(int32_t slot) const;
    // Frames by which the stack delays a voice's start.
    int32_t getStackStartDelay();
    // Group 0, slot 0's play position of a layer (a negative layer counts as 0).
    int32_t getSampleLayerPosition(int32_t voice, int32_t layer);
    float getSamplePlayPosition(int32_t voice, int32_t layer);
    uint8_t stackMutes[kStackSlots] = {};  // 1 mutes the slot's layer in multi-layer players

    // ---- Granular settings and displays (GUI or preset thread; plain stores, no lock) ----
    // Group 0, slot 0's grain engine of a voice, or null.
    CGrainEngine* getVoiceGrainEngine(int32_t voice) const;
    // The voice's granular-envelope level as the grains get it, 0..1; 0 while recording.
    float getVoiceDisplayLevel(int32_t voice) const;
    // Stored, and handed to every engine of group 0 and the active chord groups when the
    // engines are ready; cut and transient keep the low byte. Under the core's lock.
    void setGranularLoop(int32_t mode);
    void setGranularCut(int32_t on);
    void setGranularTransient(int32_t on);
    // Voice 0's first engine's settings; 0 without one.
    int32_t getGranularLoop() const;
    int32_t getGranularCut() const;
    int32_t granularLoop = 0;  // last handed to the engines
    int32_t granularCut = 0;
    int32_t granularTransient = 0;

    void setServices(IOscillatorServices* services)
    {
        services_ = services;
        tableProcessor->setServices(services);
    }
    IOscillatorServices* getServices() const { return services_; }
    COscillator* findOscillator(int32_t index) const;

    float envSequencerOutValues[kNumVoices] = {};
    float granularEnvValues[kNumVoices] = {};
    float granularEnvOutValues[kNumVoices] = {};
    // Written by the render and consumed by the editor's controls: relaxed atomics on both sides.
    float tableStrengthValues[kNumVoices] = {};
    float tablePositionValues[kNumVoices] = {};
    float tableLevelValues[kNumVoices] = {};
    float variationStrengthValues[kNumVoices] = {};
    float granularEnvelopeStrength = 0.0f;       // parameter 154
    float granularEnvelopeVelocityDepth = 0.0f;  // parameter 155
    uint8_t voiceSettingsDirty[kNumVoices] = {};  // chord-settings flag per voice
    uint8_t voiceRebuildRequests[kNumVoices] = {};
    float voiceLastGains[kNumVoices] = {};  // the linear output gain of each voice's last block
    // The gain in dB each voice's power was last taken of, and its result: the gain seldom
    // moves, so the power is taken again only when it does.
    float voiceGainDb[kNumVoices] = {};
    float voiceGainDbPower[kNumVoices] = {};
    bool voiceGainDbKnown[kNumVoices] = {};

    // Cuts the link to the oscillator that frequency- or amplitude-modulates this one.
    void unlinkModulator();
    static void unlinkModulator(COscillator* oscillator);
    // The worker's job: while tablesDirty is set, brings every flagged active voice's table
    // position and waves up to date, each voice's step under the given lock (the dispatcher's
    // worker lock) when there is one.
    void rebuildVoiceWave(Core::Threads::Lock* voiceLock = nullptr);
    // Any thread: asks the worker's next rebuild to look at the flagged voices.
    void markTablesDirty() { std::atomic_ref<uint8_t>(tablesDirty).store(1, std::memory_order_release); }
    // Wakes the worker at its next due time; the refresh requests below call it.
    void requestBackgroundWork() { backgroundWork_.store(true, std::memory_order_relaxed); }
    // Audio thread: whether waking the worker would do anything here.
    bool hasBackgroundWork() const { return backgroundWork_.load(std::memory_order_relaxed); }
    // How many times the worker reloaded a voice's unison waves (tests, diagnostics).
    int32_t getWaveReloads() const { return waveReloads_.load(std::memory_order_relaxed); }

    // ---- Wave source, generator and table refresh (GUI or preset thread: values and flags) ----
    // 0 the basic shape, 1 freeform, 2 resample, 3 wavetable; other values are only stored.
    void setWaveSourceKind(int32_t kind);
    // 0 table generator, 1 sample player, 2 granular (other values: the table generator).
    void setGeneratorMode(int32_t mode);
    // The shape index is limited to the basic shapes.
    void setBasicShape(int32_t index);
    void invalidateTables();
    void resetTableCache();
    // voices null: every active voice; with invalidateAll every manipulator row is redone too.
    void requestTableRefresh(voice_t* const* voiceList, int32_t count, bool invalidateAll);
    // Voice start: the pitch ratio, enable flag and semitone offset of each chorder note's group.
    void updateChordRatios(const voice_t* dispatcherVoice);
    // A started voice's first block (audio thread): pitch, levels, chord groups, micro-fade,
    // sequencer, unison and its table row and waves. Returns the voice index (-1: none).
    int32_t prepareVoiceStart(voice_t* dispatcherVoice);
    // The freeform and the wavetable envelope presets with their host parameters.
    void saveFreeformChunk(Core::CDataStore* store);
    void loadFreeformChunk(Core::CDataStore* store);
    void saveEnvelopeSequencer(Core::CDataStore* store);
    void loadEnvelopeSequencer(Core::CDataStore* store);
    // Editors' display cache keys, one per voice (the scope keeps the block count at which it
    // last moved a silent voice's spectral variation on); an index outside reads 0 and stores
    // nothing.
    static constexpr int32_t kNumDisplayKeys = kNumVoices;
    uint64_t getDisplayKey(int32_t index) const;
    void setDisplayKey(int32_t index, uint64_t key);
    uint64_t displayKeys[kNumDisplayKeys] = {};
    int32_t basicShape = 0;
    float randomPitchAlternation = 1.0f;  // flips at every voice start
    float voiceVelocities[kNumVoices];    // stored at voice start, 1 before

    // Update callback of a parameter target: spreads a global target's first values over every
    // voice, then re-applies the parameter to the voices whose values changed.
    static void applyTargetToVoices(mod_target_t* target);

    CModuleDispatcher* getDispatcher() const { return dispatcher; }
    CQuorvel* getPluginCore() const;

    CWavePlayer& slotWavePlayer(int32_t voice, int32_t group, int32_t slot)
    {
        return slotWavePlayers[playerIndex(voice, group, slot)];
    }
    // Until a layer mode first plays, the voice's one settings player stands for all 35.
    CStackLayerPlayer& slotLayerPlayer(int32_t voice, int32_t group, int32_t slot)
    {
        return layerPlayers ? layerPlayers[playerIndex(voice, group, slot)] : voiceLayerSettings[voice];
    }
    bool hasLayerPlayers() const { return layerPlayers || voiceLayerSettings; }
    // Where a unison slot's wave player state and buffers live in the voice memory (none
    // before prepare).
    WavePlayerState* slotStateBlock(int32_t voice, int32_t group, int32_t slot) const;
    WavePlayerBuffers* slotBufferBlock(int32_t voice, int32_t group, int32_t slot) const;
    float* sharedWaveBlock(int32_t voice, int32_t group) const;

    OscVoice voices[kNumVoices];
    RowLock rowMutexes[kNumVoices];
    uint32_t voiceNoiseStates[kNumVoices][2];
    uint32_t sharedNoiseState[2];
    float lastXCiteMode = -1.0f;
    std::unique_ptr<CStackLayerPlayer[]> layerPlayers;     // 80 x 35, once a layer mode plays
    // One player per voice from the first activation: the table generator renders no layer, and
    // what reaches a voice's layer players before a layer mode plays reaches all 35 alike.
    std::unique_ptr<CStackLayerPlayer[]> voiceLayerSettings;  // 80
    voice_t* layerVoiceRecords[kNumVoices] = {};  // the decimators' owners (setVoiceBuffers)
    std::unique_ptr<CWavePlayer[]> slotWavePlayers;        // 80 x 35
    std::unique_ptr<CWavePlayer[]> voiceWavePlayers;       // 80
    // The voice players' buffers, zero pages until a sub oscillator sounds.
    os::ZeroPageArray<WavePlayerBuffers> voicePlayerBuffers;
    uint8_t pairedVoices = 0;
    float subOscOctaveFactor = 1.0f;  // 0.5, 1 or 2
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
    int32_t unisonOctaveMode = 0;  // 0 one wave per chord group, 1..3 octave waves
    float sampleKeytrack = 1.0f;   // -1..1
    float subOscPitchScale = 0.5f;  // 0.5 in the table generator, 1 in the sample and granular modes
    float* paramValues;
    ParamModRecord paramMods[kNumParameters];
    static constexpr int32_t kWrittenWords = (kNumParameters + 63) / 64;
    std::atomic<uint64_t> writtenModRows[kWrittenWords] = {};
    bool modRowWritten(int32_t parameter) const
    {
        return (writtenModRows[parameter >> 6].load(std::memory_order_relaxed) >> (parameter & 63)) & 1;
    }
    // The records' value rows (ParamModRecord::bindRows).
    os::ZeroPageArray<float> paramModValues{size_t(kNumParameters) * ParamModRecord::kRows * kNumVoices};
    float pitchModifierValues[kNumVoices];
    float transposeValuesA[kNumVoices];
    float transposeValuesB[kNumVoices];
    float displayResetFlags[kNumVoices];
    float semitoneRatios[kSemitoneRatios];
    uint8_t tablesDirty = 1;
    CQuorvelPresetWaveform presetWave;
    std::unique_ptr<CWaveTableProcessor> tableProcessor;
    int32_t sourceKind = 0;  // 0 the basic shape, 1 freeform, 2 resample, 3 wavetable
    CTableManipulator manipulator{true};  // rows prepared with the voice memory
    float tablePitchFactor = 1.0f;
    int32_t generatorMode = 0;  // 0 table generator, 1 sample player, 2 granular
    CMultiSample* stackSlots[kStackSlots] = {};  // the multisample of each stack slot
    float syncEnvValues[kNumVoices];
    float pitchTrackLogValues[kNumVoices];
    float pitchTrackLinValues[kNumVoices];
    // What each voice's key-track positions were last computed from, and gave: the same
    // frequency and notes give the same positions, unless something has since written them.
    struct KeytrackInputs {
        float frequency = -1.0f;  // no real frequency: nothing computed yet
        int32_t low = 0, centre = 0, high = 0;
        float lin = 0.0f, log = 0.0f;
    };
    KeytrackInputs keytrackInputs[kNumVoices];
    // The key-track notes as the services gave them for the block keytrackNotesBlock: the render
    // asks once per block, not once per voice; a note start asks afresh.
    uint64_t keytrackNotesBlock = ~uint64_t(0);
    int32_t keytrackNotes[3] = {};
    float vibratoModValues[kNumVoices];
    float envSequencerValues[kNumVoices];
    uint8_t envSequencerPerVoice = 0;
    std::unique_ptr<CEnvelopeSequencer> envSequencer;
    float velocityCurve = 0.0f;
    // The granular envelope's velocity bend, -1..1, as the granular page's curve control edits it.
    float granularEnvelopeVelocityCurve = 0.0f;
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
    uint8_t envelopeSpeedMode = 0;  // copied into the granular envelope's steppy switch
    uint8_t granularPlayersReady = 0;
    uint8_t applyingModulation = 0;
    int32_t modSourceLink = -1;
    COscillator* modSource = nullptr;
    int32_t modTarget = -1;
    float modBuffer[64] = {};
    int32_t modLinkCounters[2] = {};

    // What the parameter application keeps beyond the members above.
    struct StackSlotOptions {
        float rootShift = 0.0f;
        uint8_t keytrack = 0;
        uint8_t startOffset = 0;
        uint8_t randomOffset = 0;
        uint8_t delay = 0;
    };
    int32_t fmShapeSelection = 0;  // 0..11 a shape, 12 and up oscillator n - 12 as the FM source
    int32_t fmOversampling = 0;
    // The value every slot player was last given; -1 after the players are built or bound anew.
    int32_t playersOversampling = -1;
    uint8_t chordVoiceEnabled[4] = {};
    uint8_t chordRetriggerBusy = 0;
    int32_t subOscShape = -1;
    int32_t microfadeLength = 0;  // samples
    float sampleRootShift = 0.0f;
    StackSlotOptions stackSlotOptions[kStackSlots];

private:
    // Whether row p brings the voice settings that rows up to lastRow feed up to date: in a
    // whole-row pass only lastRow does.
    bool sharedVoiceRowDue(int32_t p, int32_t lastRow) const { return !wholeRowPass_ || p == lastRow; }
    bool wholeRowPass_ = false;
    bool voiceStartPass_ = false;

    static int32_t playerIndex(int32_t voice, int32_t group, int32_t slot)
    {
        return voice * kSlotsPerVoice + group * kSlotsPerGroup + slot;
    }
    const float* const* sharedWaveTables() const;
    Core::Threads::Lock* coreLock() const;
    void buildVoicePlayers();
    // Writes the voice records as construction once did (never on the audio thread); the flags
    // raised meanwhile are kept.
    void buildVoiceRecords();
    void buildSlotPlayers();
    void buildLayerPlayers();
    // Gives every slot its own layer player, a copy of its voice's settings player (locked: under
    // the core's and the oscillator's locks; else the caller keeps the render away).
    void spreadLayerPlayers(bool locked);
    // Every slot's layer player, or every voice's settings player before they are spread.
    template <typename Visit>
    void forEachLayerPlayer(Visit visit)
    {
        CStackLayerPlayer* players = layerPlayers ? layerPlayers.get() : voiceLayerSettings.get();
        const int32_t count = layerPlayers ? kSlotPlayers : (voiceLayerSettings ? kNumVoices : 0);
        for (int32_t i = 0; i < count; ++i)
            visit(players[i]);
    }
    void dropLayerRecords();
    // Gives every layer player a grain engine (on) or takes them away. The engines are made
    // before the core's lock is taken and freed after it is let go; under it they are swapped
    // and, for mode 0 and up, that generator mode's settings are taken.
    void switchGrainEngines(bool on, int32_t mode);
    int32_t countMissingGrainEngines() const;
    void applyGeneratorMode(int32_t mode);
    void handGrainSwitches(CGrainEngine& engine) const;
    void detachStackSlots();
    void unbindSlotWavePlayers();
    void freeVoiceMemory();
    void markAllVoicesDirty();
    void handStackMutes();

    struct WaveLoadState;
    enum class WaveLoadKind { kRebuild, kReload };
    float tuningFactor() const;
    void computeVoicePitches(int32_t voice);
    WaveLoadState waveLoadState(int32_t voice) const;
    void loadSubOscWave(int32_t voice, float step);
    // Steps 5 to 9 of a rebuild or reload: the sub-oscillator wave, then the unison waves.
    void finishWaveReload(int32_t voice, const WaveLoadState& load, bool changed, bool force, WaveLoadKind kind);
    void loadUnisonWaves(int32_t voice, const WaveLoadState& load, WaveLoadKind kind, bool force);

    // The wavetable folder of a state whose format marker is 0 (holder: the preset model).
    void loadWavetableFolder(Core::CDataStore* store, class CQuorvelPreset* holder);
    void writeSlotReferences(const char* slotZero);
    void flagActiveVoicesForRefresh();
    void collectHostParameters(const int32_t* rows, int32_t count, Ostra::IPluginParameter** out);
    // The worker's reload: only when the band, the row's render count or the pair count moved.
    bool reloadStaleWaves(int32_t voice);

    // Until the records are built: the seeds drawn at construction in voice order (the sound
    // depends on the sequence), the variation times, and the flags raised for every voice.
    std::atomic<bool> voiceRecordsBuilt_{false};
    int64_t drawnVariationSeeds_[kNumVoices] = {};
    double unbuiltVariationTimes_[kNumVoices] = {};
    uint32_t unbuiltVoiceFlags_ = 0;
    std::atomic<bool> backgroundWork_{false};
    std::atomic<int32_t> waveReloads_{0};
    IOscillatorServices* services_ = nullptr;

    void resetSlotPlayersAtNoteOn(int32_t voice);

public:
    // Audio thread, after the voices' render: what the start and first render of the newest
    // table voice reached, at the same places of the voice at pool position target (record,
    // its pool record): the tables its players' loads wrote and the decimator words their
    // resets read. At most room ranges; none outside the table generator.
    int32_t voicePagesLike(int32_t target, const voice_t* record, VoicePageRange* out, int32_t room);
    // Audio thread, with a burst's plan: the stores of as many band-limited waves still to be
    // made as the cache made since the last call.
    int32_t waveCachePagesAhead(VoicePageRange* out, int32_t room);

private:
    void updateKeytrackPositions(int32_t voice, float frequency);
    void initSyncEnvelope(int32_t voice);
    void postNotification(const char* message);
    void clearStaleLink(COscillator* candidate, COscillator* source);
    void takeFmAmInput(int32_t voice, voice_t* dispatcherVoice, float** outputs, int32_t frames);
    void takeChordNotes(int32_t voice, const voice_t* dispatcherVoice, bool restarted);
    void setGroupFrequencyFactors(int32_t voice, float factor);
    // True where right is left's copy, not yet made (see renderTableGenerator).
    bool renderKernel(int32_t voice, voice_t* dispatcherVoice, float* left, float* right, int32_t frames, float pre);
    void applyVoiceGainLevelAndPan(int32_t voice, const voice_t* dispatcherVoice, float* left, float* right,
                                   int32_t frames, float linearGain);
    // Group 0's pan gains and the voice level, as applyVoiceGainLevelAndPan applies them.
    struct VoicePanLevel {
        float panLeft;
        float panRight;
        float level;
    };
    VoicePanLevel voicePanLevel(int32_t voice, const voice_t* dispatcherVoice) const;
    // Steady gain, level and pan on a voice without noise or fade-in: the voice's scaling and the
    // output's sign and guard in one pass over each channel (one pass for both where the right
    // channel is the left's copy), each product as the passes round it.
    bool renderSteadyGains(int32_t voice, const voice_t* dispatcherVoice, float linearGain, float** outputs,
                           int32_t frames, bool rightIsLeft = false);
    void applyMicroFade(int32_t voice, float* left, float* right, int32_t frames);
    void addNoise(int32_t voice, float* left, float* right, int32_t frames);
    void runDcBlocker(int32_t voice, float* left, float* right, int32_t frames);

    // Last, so that the members before keep their places in the object's zero pages.
    uint64_t wavesBuiltAtPlan_ = 0;  // the wave cache's builds at the last waveCachePagesAhead
};
