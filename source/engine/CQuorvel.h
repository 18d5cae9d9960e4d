#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CORE/BoundedQueue.h"
#include "CORE/CTaskThread.h"
#include "CORE/Lock.h"
#include "CORE/RelaxedAtomic.h"
#include "framework/CPerformanceTimer.h"
#include "framework/IPluginBase.h"
#include "framework/OstraCallback.h"
#include "source/engine/IEditorServices.h"
#include "source/engine/IMidiKeysDisplay.h"
#include "source/engine/KeyboardDisplayLink.h"
#include "source/engine/IMidiNotificationSender.h"
#include "source/engine/IMiniGameFeed.h"
#include "source/engine/IUndoRecorder.h"
#include "source/engine/CAudioPreviews.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/DisplayReadouts.h"
#include "source/engine/HeldBlockFade.h"
#include "source/engine/RenderActivity.h"
#include "source/engine/oscillator/ScopeLooks.h"
#include "source/engine/parameters/HostParameterStore.h"
#include "source/modmatrix/CCustomLFOShape.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/engine/chords/CChordTracker.h"
#include "source/engine/modules/IVoiceModuleServices.h"
#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/wavetable/InstanceRandom.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"

class CFilterModule;
class CAmpModule;
class CBasicModule;
class CDrumKitModule;
class CDrumKitSequencer;
class CFXManager;
class COscillator;
class CPitchModule;
class CShaperModule;
struct route_t;
class CUndoHandler;
struct voice_t;
class CMidi2ParameterHandler;
class IQuorvelMidiListener;
class CModEnvelope;
class CMMX_LFO;
class CModHandler;
class CModuleDispatcher;
class CModuleKeeper;
class CQuorvelEditor;
class CMasterFilter;
class CQuorvelParam;
struct mod_target_t;

namespace libFX {
class CSampleRateConverter;
}

// The plug-in core: one per instance, created by the framework's factory for every wrapper. It
// builds the engine hub, registers the global settings, renders the engine at 44,100 Hz in
// sub-blocks of at most 64 frames and converts the 17 output pairs to the host rate.
//
// Its 2009 host parameters are made at construction; the 1511 automatable ones are shown to the
// host under fixed indexes. Its state is the preset holder's tree (beginSetChunk and endSetChunk
// set and clear the loading flag around a load).
class CQuorvel : public Ostra::IPluginBase,
                 public Merra::IMidiNotificationSender,
                 public CAudioPreviews,
                 public IVoiceModuleServices,
                 public IOscillatorServices,
                 private DisplayReadouts::FirstReaderListener {
public:
    static constexpr int32_t kNumOutputPairs = 17;
    static constexpr int32_t kNumChannels = 2 * kNumOutputPairs;
    static constexpr int32_t kUndoSteps = 20;
    static constexpr int32_t kSubBlockFrames = 64;
    static constexpr int32_t kDefaultBlockSize = 1024;
    static constexpr float kEngineRate = 44100.0f;
    static constexpr int32_t kMaxParameters = 2500;
    static constexpr int32_t kNumParamKinds = 16;
    static constexpr int32_t kMaxParamInstances = 12;
    static constexpr int32_t kMaxParamIndexes = 161;
    static constexpr int32_t kNumGlobals = 6;

    explicit CQuorvel(Ostra::OstraCallback* callback);
    ~CQuorvel() override;

    void process(Ostra::IProcessContext* context) override;
    // Any thread: tells the host (automate), hands the change to its module kind's setter (an
    // oscillator's under the oscillator-parameter lock) and lets an open editor refresh it.
    void parameterChanged(Ostra::IPluginParameter* parameter) override;
    // A parameter's own setter: the value reaches its cell and its module between two blocks.
    void setParameterNormalized(CQuorvelParam* parameter, float normalized);
    // Whether the host's last automation from this core was this value of this host index, so an
    // editor that reports the same edit again can leave it out. Forgotten at each gesture's start.
    bool wasLastAutomation(int32_t hostIndex, float normalized) const;
    void forgetLastAutomation() { lastAutomation_.store(kNoAutomation, std::memory_order_relaxed); }
    // The host's parameters, by host index; null outside 0..count - 1.
    int32_t getNumParameters() override { return hostCount_; }
    Ostra::IPluginParameter* getParameter(int32_t index) override;
    void setSampleRate(double sampleRate) override;
    void setBlockSize(int32_t frames) override;
    int32_t getChunk(void** data) override;
    void setChunk(const void* data, int32_t size) override;
    void beginSetChunk() override;
    void endSetChunk() override;
    void setBypass(bool /*bypass*/) override {}
    void reset() override {}
    Ostra::IPluginEditor* getEditor() override;
    // In host frames: the output converters' delay (0 at 44,100 Hz) plus the effect buses' along
    // their longest path.
    int32_t getLatency() override { return latency_.load(std::memory_order_relaxed); }
    int32_t reserved15() override { return 36000; }
    // Decodes the block's events, moves each all-notes-off in front of the earlier events of its
    // frame, and hands them to the engine at its rate, transposed.
    void processMidi(Ostra::MidiList& events) override;
    // One decoded event from the editor (wheels, keyboard gestures): the per-event steps under the
    // processing lock, also while a state loads.
    void injectMidiEvent(const Ostra::MidiRecord& record);
    // The on-screen keyboard: untransposed, past the sources, listeners and held-key table; the
    // release is forced past the sustain pedal. While the host renders, a key from another
    // thread waits for the next block instead of holding the engine.
    void playKeyboardNote(int32_t note, float velocity);
    void releaseKeyboardNote(int32_t key);
    // Under the processing lock; a listener already listed is not added again, removal keeps
    // the order of the others.
    void addMidiListener(IQuorvelMidiListener* listener);
    void removeMidiListener(IQuorvelMidiListener* listener);
    int32_t getMidiListenerCount() const { return static_cast<int32_t>(midiListeners_.size()); }
    CMidi2ParameterHandler* getMidiControllerMap() { return midiMap_.get(); }
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t channel, Core::IString* name) override;

    // ---- Key states of the on-screen keyboard ------------------------------------------------
    void getHeldKeys(int32_t* keys) override;
    void getActiveKeys(int32_t index, int32_t* keys) override;

    // The on-screen keyboard that mirrors played notes; attached by the editor, null detaches.
    // No lock: a view detached (or replaced and then detached) is no longer called once this
    // returns.
    void setKeyboardDisplay(Merra::IMidiKeysDisplay* view) { keyboardView_.attach(view); }
    void detachKeyboardDisplay(Merra::IMidiKeysDisplay* view) { keyboardView_.detach(view); }
    Merra::IMidiKeysDisplay* getKeyboardDisplay() const { return keyboardView_.get(); }

    // ---- Mini game ---------------------------------------------------------------------------
    // Attached under the processing lock; null detaches.
    void setMiniGameWrapper(IMiniGameFeed* wrapper);
    float getGameMeter(int32_t channel) const { return gameMeters_[channel]; }

    double getHostSampleRate() const { return hostSampleRate_; }
    int32_t getHostBlockSize() const { return hostBlockSize_; }

    // ---- Notifications and settings ----------------------------------------------------------
    // Any thread; "Notify:ConfigChanged" re-reads the global transpose and tuning first.
    void notify(const char* message) override;
    using Merra::CBaseObject::notify;

    // ---- What the amplifiers, pitch modules and envelopes ask of the core ---------------------
    void setAmpLabel(int32_t amp, const char* label) override;
    const char* getAmpLabel(int32_t amp) override;
    // The envelope that drives amplifier 0..3, kept in the preset holder.
    void setAmpEnvelopeIndex(int32_t amp, int32_t envelope) override;
    int32_t getAmpEnvelopeIndex(int32_t amp) override;
    void setPitchPresetName(int32_t module, const char* name) override;
    const char* getPitchPresetName(int32_t module) override;
    // The preset name of modulation envelope 0..7.
    void setModEnvelopePresetName(int32_t envelope, const char* name);
    const char* getModEnvelopePresetName(int32_t envelope);
    voice_t** getVoiceList() override;
    void finishVoicesOfPitchModule(int32_t module) override;

    // ---- What the oscillators ask of the core -------------------------------------------------
    // The key-track notes of the MIDI sources' controller.
    uint8_t getKeytrackLowNote() override;
    uint8_t getKeytrackCenterNote() override;
    uint8_t getKeytrackHighNote() override;
    void setKeytrackLowNote(uint8_t key);
    void setKeytrackCenterNote(uint8_t key);
    void setKeytrackHighNote(uint8_t key);
    // The parameter of (kind 0..15, instance 0..11, index 0..160); a drum-slot parameter is
    // (4, slot, 0..9). Null for anything else.
    Ostra::IPluginParameter* getModuleParameter(int32_t kind, int32_t instance, int32_t index) override;
    CQuorvelParam* getModuleParam(int32_t kind, int32_t instance, int32_t index);
    void parameterChanged(Ostra::IPluginParameter* parameter, float value, int32_t origin) override;
    // ---- Host parameters ---------------------------------------------------------------------
    // The normalised value of (kind, instance, index) in the preset holder (kind 15: an effect
    // slot's gain); kinds with one instance ignore the instance. One shared spare cell for
    // anything outside the tables.
    float* getParameterValueCell(int32_t kind, int32_t instance, int32_t index);
    // Every parameter the core made, in creation order.
    int32_t getNumCreatedParameters() const { return parameters_.size(); }
    CQuorvelParam* getCreatedParameter(int32_t i);

    // ---- Global parameters: shuffle, macro knobs 1..3, macro buttons 4 and 5 -------------------
    // Recomputes global g's effective value from its value and its modulation and offset inputs.
    void applyMacroValue(int32_t g);
    // The radio flag of the two macro buttons.
    void applyMacroButtonSpecial(bool radio);
    bool getMacroButtonSpecial() const { return macroButtonSpecial_ != 0; }
    // The change callback of the globals' modulation targets.
    static void macroModTargetCallback(mod_target_t* target);
    // The six targets ("Global/Macro") and the five macro sources ("Macro").
    void registerMacroModTargets(CModHandler* handler);
    float getMacroEffectiveValue(int32_t g) const { return g >= 0 && g < kNumGlobals ? macroEffective_[g] : 0.0f; }
    float* getMacroModulationInput(int32_t g) { return g >= 0 && g < kNumGlobals ? &macroModulation_[g] : nullptr; }
    float* getMacroOffsetInput(int32_t g) { return g >= 0 && g < kNumGlobals ? &macroOffset_[g] : nullptr; }
    // The editor layer's classes behind the editor and the undo recorder; defined there, as only
    // it knows them. Null without an editor layer.
    CQuorvelEditor* getQuorvelEditor();
    // The editor as the core reaches it; null without an editor layer.
    IEditorServices* getEditorServices() { return editor_.get(); }
    // The wrapper's callback, kept for the core's whole life; may be null.
    Ostra::OstraCallback* getHostCallback() const { return callback_; }

    static float getReferenceTuning();
    static int32_t getGlobalTranspose();
    static float getTuningFactor() { return getReferenceTuning() / 440.0f; }
    static void setTuning(float hz);
    static float clampTuning(float hz);
    // The content folder of a kind (0 expansions, 1.. the settings folders); "" for an unknown kind.
    static std::string getContentPath(int32_t kind);
    // Makes "DefaultPreset" name a file, else the factory default preset path.
    static void loadDefaultPreset();

    // ---- Preset state the core keeps --------------------------------------------------------------
    // Solo and mute of the 8 oscillators and 12 drum slots, with the mute flag saved when a solo
    // began; a preset load clears them.
    struct SoloMute {
        bool solo = false;
        bool mute = false;
        bool savedMute = false;
    };
    SoloMute oscSoloMute[8];
    SoloMute drumSoloMute[12];
    // kind 3 the oscillators, 4 the drum slots; index -1 every channel of the kind. A negative
    // mute or solo leaves that flag alone. Soloing mutes every other channel of both kinds and
    // remembers their mutes until the last solo goes. Other kinds and indexes change nothing.
    void setSoloMute(int32_t kind, int32_t index, int32_t mute, int32_t solo);
    // For index -1: muted (soloed) only when every channel of the kind is. Anything else reads 0, 0.
    void getSoloMute(int32_t kind, int32_t index, int32_t* mute, int32_t* solo) const;
    // Every flag cleared and every channel unmuted in the dispatcher; the saved mutes stay.
    void clearSoloMute(int32_t flags = 0);
    // Oscillator slot removed: the flags of the channels above it move down one; channel 7 keeps its own.
    void removeOscSoloMuteSlot(int32_t slot);
    // Every host parameter's normalised value to the host, and the host asked to read them again.
    void reportAllParameters();
    // The effect host's latency changed (an effect assigned, removed or switched); the host is
    // told on the calling thread.
    void effectLatencyChanged() { updateLatency(); }
    // The editor's lock switches; keepsMasterVolume answers the lock alone (the preset reader
    // weighs the load kind itself).
    void setShuffleLocked(bool on) { lockShuffle_ = on; }
    void setMasterVolumeLocked(bool on) { lockMasterVolume_ = on; }
    void setMasterFilterLocked(bool on) { lockMasterFilter_ = on; }
    bool isShuffleLocked() const { return lockShuffle_; }
    bool isMasterVolumeLocked() const { return lockMasterVolume_; }
    bool isMasterFilterLocked() const { return lockMasterFilter_; }
    bool keepsMasterVolume() const { return lockMasterVolume_; }
    void saveEditorStates(Core::CDataStore* store);
    void loadEditorStates(Core::CDataStore* store);

    // ---- The editor's life ---------------------------------------------------------------------
    // The undo history goes, the mixer learns whether to meter, the oscillators recompute their
    // granular envelope rates.
    void setEditorOpen(bool open);
    void closeFXEditors();
    // Straight to the editor, which passes them on only while open.
    void notifyArpChanged();
    void notifyOscRouteChanged();
    // The editor's centre tab (0 while closed) and oscillator tab i's state.
    int32_t getActiveOscTab();
    int32_t getEditorOscTabState(int32_t i);

    // ---- Registry values under the product key of the current user -----------------------------
    // Decimal text; an unreadable text reads as 0, a missing one as the default.
    static void writeRegistryInt(const char* name, int32_t value);
    static int32_t readRegistryInt(const char* name, int32_t defaultValue);
    static void writeRegistryString(const char* name, const char* text);
    static std::string readRegistryString(const char* name, const char* defaultText);
    // The same under the shorter key the content browser shares across editions.
    static std::string readProductRegistryString(const char* name, const char* defaultText);
    static void writeProductRegistryString(const char* name, const char* text);
    static const char* getRegistryKeyPath();
    static const char* getProductRegistryKeyPath();
    // Limits the preset reader clamps to.
    static constexpr int32_t getMidiValueMax() { return 127; }
    static constexpr int32_t getSmallLimit31() { return 31; }

    // ---- What the editor reaches through the core ----------------------------------------------
    // Modules by kind and index; none for an index outside the kind.
    COscillator* getOscillator(int32_t i);
    CAmpModule* getAmpModule(int32_t i);
    CPitchModule* getPitchModule(int32_t i);
    CShaperModule* getShaperModule(int32_t i);
    CBasicModule* getArpeggiator(int32_t i);
    CBasicModule* getTranceGate(int32_t i);
    CMMX_LFO* getLFO(int32_t i);
    // LFO i's rate mode: 0 free, 1..3 the synced kinds; 0 outside 0..3.
    int32_t getLFOSyncMode(int32_t i);
    CModEnvelope* getModEnvelope(int32_t i);
    CDrumKitModule* getDrumKitModule();
    CDrumKitSequencer* getDrumKitSequencer();
    CModHandler* getModHandler();
    CFXManager* getFXManager();
    void setAmpEnvelopeAssignment(int32_t amp, int32_t envelope) { setAmpEnvelopeIndex(amp, envelope); }
    int32_t getAmpEnvelopeAssignment(int32_t amp) { return getAmpEnvelopeIndex(amp); }
    // kind 0 amplifier i, kind 2 filter i: the level of the envelope that drives it for its
    // newest voice; 0 without a voice, for an idle envelope or anything else.
    float queryModuleDisplayValue(int32_t kind, int32_t i);
    // What the render left for the ticking displays at the end of its last block; any thread,
    // no lock.
    const DisplayReadouts& getDisplayReadouts() const { return displayReadouts_; }
    // For a view to hold a reader of a readout while it reads it.
    DisplayReadouts& getDisplayReadouts() { return displayReadouts_; }
    // Whether the host's audio thread renders the engine now, any thread: while it does, a
    // display reads the readouts instead of trying the engine's lock, which would make a block
    // find the engine held.
    bool isHostRendering() const { return renderActivity_.isRendering(); }

    // The oscillator scopes' looks at the engine while the host renders: asked from their ticks,
    // answered at the end of the next block rendered.
    ScopeLooks& getScopeLooks() { return scopeLooks_; }
    // Left and right of a mixer meter channel; 0, 0 outside.
    void getMeterLevels(int32_t channel, float* left, float* right);
    // The output's highest peaks since the last call (left, right), which resets them.
    void takeHeldOutputLevels(float* left, float* right);
    int32_t getActiveVoiceCount();
    int32_t getActiveOscillatorCount();
    int32_t getGeneratorPlayIndex(int32_t g);
    // Restarts the generator's held notes; while the host renders, at the next block's start
    // after the knob moves queued before it, so that the notes start with those.
    void retriggerGenerator(int32_t g);
    // Kind 3 oscillator i's, kind 4 drum slot i's route table in the preset holder; none else.
    route_t* getRouteTable(int32_t kind, int32_t i);
    void updateRoute(route_t* entry);
    void rebuildRouting();
    // The flag byte of each drum slot's route to the drum sequencer; on hands it the held keys,
    // off lets it go of them; then the routing is rebuilt.
    void setDrumKitRouteFlag(bool on);
    // Under the processing lock. On: a generator on that arpeggiator stops its voices and the
    // arpeggiator gets the held keys; off: the held keys start on the generator again.
    void switchArpeggiator(int32_t generator, int32_t arp, bool on);
    // Arpeggiator i's key range from the preset holder into the arpeggiator and its chord tracker.
    void applyArpKeyRange(int32_t i);
    // Generator g's key zone; the setters also set chord tracker g's range.
    void setKeyZoneLow(int32_t g, int32_t key);
    void setKeyZoneHigh(int32_t g, int32_t key);
    int32_t getKeyZoneLow(int32_t g);
    int32_t getKeyZoneHigh(int32_t g);
    void setKeyZoneFadeLow(int32_t g, int32_t key);
    void setKeyZoneFadeHigh(int32_t g, int32_t key);
    int32_t getKeyZoneFadeLow(int32_t g);
    int32_t getKeyZoneFadeHigh(int32_t g);
    void setVelocityZoneLow(int32_t g, int32_t value);
    void setVelocityZoneHigh(int32_t g, int32_t value);
    void setVelocityZoneFadeLow(int32_t g, int32_t value);
    void setVelocityZoneFadeHigh(int32_t g, int32_t value);
    int32_t getVelocityZoneLow(int32_t g);
    int32_t getVelocityZoneHigh(int32_t g);
    int32_t getVelocityZoneFadeLow(int32_t g);
    int32_t getVelocityZoneFadeHigh(int32_t g);
    // The drum kit's key range; the setters also set chord tracker 16's.
    void setDrumKitKeyLow(int32_t key);
    void setDrumKitKeyHigh(int32_t key);
    int32_t getDrumKitKeyLow();
    int32_t getDrumKitKeyHigh();
    // A voice on drum slot 0..11 marked as a preview; none when no voice started.
    voice_t* previewDrumSlot(int32_t slot);
    voice_t* previewDrumSlotWithParams(int32_t slot, const float* values);
    // After a whole-preset change: the dispatcher re-applies the stored state, the matrix its
    // active flags; the editor hears what changed (and, with reveal, to show the preset in the
    // browser), the globals' effective values are recomputed and the editor refreshes every
    // control.
    void refreshAfterPresetChange(int32_t reveal);
    void setVoiceLimit(int32_t n);
    // The dispatcher's MIDI modulation sources; null before the dispatcher exists.
    CMidiModSourceController* getModSourceController();
    // Custom LFO shape i (0..2), owned by the dispatcher; null outside.
    CCustomLFOShape::envelope_t* getCustomLFOShape(int32_t i);

    // The "MasterGain" text: whole dB, limited to -6..+3.
    void setMasterGain(const char* text);
    float getMasterGain() const { return masterGain_; }
    void setDrumKitMidiOffStops(bool on);

    // ---- Output pairs ------------------------------------------------------------------------
    // 1 for the main pair, then the 16 enables.
    void getOutputEnableFlags(int32_t* out) const;
    // The same as bits: bit p for pair p, bit 0 always set.
    uint32_t getOutputEnableMask() const;
    const uint8_t* getOutputEnables() const { return outputEnables_; }
    void setAuxOutputEnabled(int32_t n, bool on);
    void setDrumOutputEnabled(int32_t n, bool on);
    libFX::CSampleRateConverter* getOutputConverter(int32_t pair) { return converters_[pair].get(); }

    // ---- Engine state ------------------------------------------------------------------------
    // Serialises the audio cycle against changes from other threads; re-entrant.
    Core::Threads::Lock* getProcessingLock() { return &locks_.processing; }
    // The random generators of this instance's construction, renders, MIDI intake and loads; a
    // load starts them again, so the same preset and notes give the same output.
    InstanceRandom& getRandomGenerators() { return randomGenerators_; }
    // Held while an oscillator parameter is applied.
    Core::Threads::Lock* getOscillatorParameterLock() { return &locks_.oscillatorParameter; }
    // Held while a state load is counted in; the engine's table and sample changes take the
    // processing lock instead.
    Core::Threads::Lock* getCoreLock() { return &locks_.core; }
    // Either flag makes the audio cycle render silence without taking the processing lock.
    void setEngineBusy(bool busy) { engineBusy_.store(busy ? 1 : 0); }
    bool isEngineBusy() const { return engineBusy_.load() != 0; }
    bool isLoading() const { return loading_.load() != 0; }
    CQuorvelPreset* getPresetHolder() { return &presetHolder_; }
    // The instance's shared multisamples (oscillator stacks, drum kit, previews, displays).
    CSamplePool* getSamplePool() { return &samplePool_; }
    CUndoManager* getUndoManager() { return &undoManager_; }
    // Records the effect edits' undo steps and puts them back.
    CUndoHandler* getUndoHandler();
    CModuleDispatcher* getDispatcher() { return dispatcher_.get(); }
    // Follows the played keys for the oscillators, arpeggiators, drum kit and the chord display.
    CChordTracker* getChordTracker() { return &chordTracker_; }
    CModuleKeeper* getModuleKeeper();
    // Counts the rendered sub-blocks; every engine module keeps a pointer to it.
    uint64_t* getSubBlockCounter() { return &subBlockCounter_; }
    float getTempo() const { return tempo_; }
    int32_t getFramesThisCall() const { return framesThisCall_; }
    float getDisplayedCpuLoad() const { return cpuDisplayed_; }
    // Globals 1..5: what the macro sources read; the knobs' glides towards their effective value.
    float getMacroSourceValue(int32_t g) const { return g >= 0 && g < kNumGlobals ? macroSource_[g] : 0.0f; }
    void setMacroEffectiveValue(int32_t g, float value)
    {
        if (g >= 0 && g < kNumGlobals)
            macroEffective_[g] = value;
    }
    int32_t getVoiceLimit() const { return presetHolder_.voiceLimit; }

    static constexpr int32_t kNumFilters = 4;
    // The envelope that drives filter 0..3: 0..3 the amplifier envelopes, 4..7 the filter
    // envelopes (filter i starts on i + 4). Other filter numbers are ignored (or read as -1).
    void setFilterEnvelopeAssignment(int32_t filter, int32_t envelope);
    int32_t getFilterEnvelopeAssignment(int32_t filter) const;
    // Filter module i as the keeper holds it; none when there is no such module.
    CFilterModule* getFilterModule(int32_t index);
    // The dispatcher's master filter; none before the engine is built.
    CMasterFilter* getMasterFilter();
    // Post mode 0 "DIST", 1 "DIST2", 2 "COMB" of filter 0..3, or of the master filter for -1.
    // Other filter numbers are ignored (or read as 0).
    void setFilterPostProcess(int32_t filter, int32_t mode);
    int32_t getFilterPostProcess(int32_t filter);
    // The editor's name for the same word: the filter panels' additional-mode menu writes 0 drive,
    // 1 oversampled drive, 2 comb; it is saved as the filter's "post_process".
    void setFilterAdditionalMode(int32_t filter, int32_t mode) { setFilterPostProcess(filter, mode); }
    int32_t getFilterAdditionalMode(int32_t filter) { return getFilterPostProcess(filter); }

private:
    // Created before and destroyed after everything that uses them.
    struct LockPair {
        LockPair();
        ~LockPair();
        Core::Threads::Lock processing;
        Core::Threads::Lock oscillatorParameter;
        Core::Threads::Lock core;
    };

    bool editorOpen() const { return editor_ && editor_->isOpen(); }
    // The per-event steps: engine rate, mini game, transpose, sources and listeners, by kind.
    void handleMidiEvent(Ostra::MidiRecord record);
    void playHeldMidi();
    // The on-screen keyboard's keys, under the processing lock.
    struct KeyboardNote {
        int32_t note = 0;
        float velocity = 0.0f;
        bool on = false;
    };
    void playKeyboardKey(const KeyboardNote& key);
    void playQueuedKeyboardNotes();
    void takeKeyboardKey(const KeyboardNote& key);
    void createHostParameters();
    void assignHostIndexes();
    void applyParameterChange(CQuorvelParam* parameter);
    // A parameter's new value on its way to the render; kCellWritten when the caller has written
    // the value cell itself.
    static constexpr float kCellWritten = -1.0f;
    struct ParameterChange {
        CQuorvelParam* parameter = nullptr;
        float normalized = kCellWritten;
    };
    // From any thread: applied now on the audio thread, or while the host renders nothing, when
    // no load runs; else at the start of the next block.
    void applyBetweenBlocks(const ParameterChange& change);
    // Whether a change made on the calling thread may take the engine's locks for its setter.
    bool mayApplyAtOnce() const;
    void applyParameterChange(const ParameterChange& change);
    // Applies the change when neither a block nor a load's tree holds the engine.
    bool applyIfFree(const ParameterChange& change);
    // Audio thread, under the processing lock, before a block.
    void applyPendingParameters();
    // The audio thread at a block's start: the restarts asked for while the host rendered.
    void retriggerPendingGenerators();
    void registerGlobalSettings();
    void applyGlobalSettings();
    static void readGlobalTuningSettings();
    void renderSilence(Ostra::IProcessContext* context, int32_t frames);
    // Under the processing lock, at a rendered block's end, at a load's voice reset and for a
    // readout's first reader while nothing renders: the voices' values the displays read.
    void publishDisplayValues();
    void firstReaderCame() override;
    void handleTempo(float tempo);
    // One piece of a host block no longer than the largest announced block.
    void renderPiece(float** outputs, int32_t pairs, int32_t frames, uint32_t enabled, double& songPosition,
                     double samplesPerBeat, bool playing);
    void mixPreviewsAndGame(float** mainPair, int32_t engineFrames);
    void updateCpuMeter(int32_t engineFrames);
    void resetAllConverters();
    // Recomputes the latency and tells the host when it changed.
    void updateLatency();
    // The 17 trackers with the dispatcher as callback, the arpeggiators' key ranges and the
    // editor's chord display as passive listener.
    void init_chord_detection();
    static void showChordInEditor(void* context, const CChord* chord, int32_t flag);

    // Solo and mute on channels 0..7 (oscillators) and 8..19 (drum slots).
    static constexpr int32_t kNumSoloMuteChannels = 20;
    SoloMute& soloMuteChannel(int32_t c) { return c < 8 ? oscSoloMute[c] : drumSoloMute[c - 8]; }
    void setChannelMute(int32_t c, bool mute);
    void setChannelSolo(int32_t c, bool solo);
    void sendChannelMute(int32_t c);
    int32_t countSoloedChannels();
    // Every channel once: c's kind first when c is an oscillator channel, else the drum slots first.
    template <typename Step>
    void forEachChannelFrom(int32_t c, Step step);

    LockPair locks_;
    InstanceRandom randomGenerators_;
    std::vector<IQuorvelMidiListener*> midiListeners_;  // under the processing lock
    Ostra::OstraCallback* callback_;
    // Host index (high word) and value bits (low word) of the last automate call.
    static constexpr uint64_t kNoAutomation = ~uint64_t(0);
    std::atomic<uint64_t> lastAutomation_{kNoAutomation};
    void automate(int32_t hostIndex, float normalized);
    std::atomic<int32_t> latency_{0};
    int32_t heldKeys_[128] = {};
    Core::RelaxedAtomic<float> tempo_ = 120.0f;  // the render writes the host's tempo, snapshots read it
    std::atomic<uint8_t> engineBusy_{0};
    IMiniGameFeed* miniGame_ = nullptr;
    KeyboardDisplayLink keyboardView_;
    char ampLabels_[4][kLabelCapacity] = {};
    char pitchPresetNames_[8][kLabelCapacity] = {};
    char modEnvelopePresetNames_[8][kLabelCapacity] = {};
    float gameMeters_[2] = {};
    std::unique_ptr<IEditorServices> editor_;
    CQuorvelPreset presetHolder_;
    // Outlives the dispatcher, which hands its references back when it is destroyed.
    CSamplePool samplePool_;
    uint64_t subBlockCounter_ = 0;
    CUndoManager undoManager_;
    std::unique_ptr<IUndoRecorder> undoRecorder_;
    std::unique_ptr<CModuleDispatcher> dispatcher_;
    Ostra::CPerformanceTimer cpuTimer_;
    Core::RelaxedAtomic<float> cpuDisplayed_ = 0.0f;  // the render writes it, the editor shows it
    float cpuMeasured_ = 0.0f;
    double cpuMilliseconds_ = 0.0;
    int32_t cpuFrames_ = 0;
    Core::RelaxedAtomic<float> masterGain_ = 1.0f;  // the system page sets it while the render reads it
    std::atomic<uint8_t> loading_{0};
    float macroModulation_[kNumGlobals] = {};
    float macroOffset_[kNumGlobals] = {};
    float macroEffective_[kNumGlobals] = {};
    float macroSource_[kNumGlobals] = {};
    uint8_t macroButtonSpecial_ = 0;
    HostParameterStore parameters_;
    // Where each kind's parameters start in parameters_ (instance by instance, count each): a
    // table of every kind, instance and index would hold about 30,900 pointers for 2,000 made.
    struct ModuleParameterRun {
        int32_t first = -1;
        int32_t instances = 0;
        int32_t count = 0;
    };
    ModuleParameterRun moduleParameterRuns_[kNumParamKinds];
    CQuorvelParam* hostParameters_[kMaxParameters] = {};
    int32_t hostCount_ = 0;
    float spareCell_ = 0.0f;
    std::unique_ptr<libFX::CSampleRateConverter> converters_[kNumOutputPairs];
    CChordTracker chordTracker_;
    double frameOffsetRatio_ = 1.0;
    uint8_t outputEnables_[kNumOutputPairs] = {};
    int32_t framesThisCall_ = 0;
    HeldBlockFade heldBlockFade_;
    RenderActivity renderActivity_;
    DisplayReadouts displayReadouts_;
    ScopeLooks scopeLooks_;
    static_assert(HeldBlockFade::kMaxChannels == kNumChannels);
    double hostSampleRate_ = 44100.0;
    int32_t hostBlockSize_ = kDefaultBlockSize;
    Core::Threads::CTaskThread expansionScan_;
    std::atomic<int32_t> loadDepth_{0};
    uint8_t muteGuard_ = 0;
    uint8_t soloGuard_ = 0;
    bool lockShuffle_ = false;
    bool lockMasterVolume_ = false;
    bool lockMasterFilter_ = false;
    std::vector<uint8_t> handedOutBlob_;  // what the last getChunk returned
    std::unique_ptr<CMidi2ParameterHandler> midiMap_;
    // Parameter changes that arrived while a block rendered.
    Core::BoundedQueue<ParameterChange, 1024> pendingParameters_;
    // One bit per generator whose held notes wait for the next block to restart.
    std::atomic<uint32_t> pendingRetriggers_{0};
    // MIDI that came while another thread held the processing lock; played at the next block.
    Core::BoundedQueue<Ostra::MidiRecord, 512> heldMidi_;
    // On-screen keys pressed or released while the host rendered; played at the next block.
    Core::BoundedQueue<KeyboardNote, 256> keyboardNotes_;
};
