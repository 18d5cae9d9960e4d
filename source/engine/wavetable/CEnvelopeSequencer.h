#pragma once

#include <cstdint>

#include "libFX/TempoSyncEntry.h"
#include "source/modmatrix/CCustomLFOShape.h"

class CModHandler;
class COscillator;
class CQuorvel;
struct mod_source_t;

namespace Core {
class CDataStore;
}
namespace Ostra {
class IPluginParameter;
}

// The wavetable envelope sequencer of one oscillator: a drawn shape read as one envelope or as
// a sequence of 1 to 16 steps (each with its repeats, play mode and strength envelope), per
// voice and for one shared voice, at a free or tempo-synced speed. Its per-voice output is the
// oscillator's "WT Env Seq." modulation source and drives the wavetable position.
//
// Threads: the advance, the outputs and the matrix callbacks run on the audio thread; settings
// come from parameter application and the editor without a lock of the sequencer's own; the
// state reader and writer run on the thread that loads or saves the oscillator.
class CEnvelopeSequencer {
public:
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kSharedVoice = 80;
    static constexpr int32_t kVoices = 81;
    static constexpr int32_t kNumSteps = 16;
    static constexpr int32_t kLatchFrames = 64;
    static constexpr int32_t kTableSize = 1024;
    // Speed positions per sync mode.
    static constexpr int32_t kSpeedPositions = 11;

    enum StepMode : int32_t {
        kStepNormal = 0,
        kStepRetrigger,
        kStepPingPong,
        kStepReverse,
        kStepFlip,
        kStepSilence,
        kStepFirst,
        kStepMiddle,
        kStepFull,
        kNumStepModes
    };
    enum PlayMode : int32_t { kLoop = 0, kPingPong = 1, kOneShot = 2 };
    enum TriggerMode : int32_t { kTriggerVoice = 0, kTriggerFirst = 1, kTriggerLast = 2, kTriggerGlobalFirst = 3 };

    struct SeqStep {
        int32_t multi;  // repeats of the shape; 0 plays half of it, negative takes two positions
        int32_t mode;   // StepMode
        bool midEnabled;
        float strength[3];  // start, middle, end
        float midTime;      // 0..1 inside the step
        float curve[2];     // -1..1 per segment
    };

    struct SeqVoice {
        double phase;  // step positions, 0..sequenceLength (0..1 with the sequencer off)
        double startOffset;
        double rate;  // positions per sample
        bool started;
        int32_t countdown;  // samples to wait; negative once running
        bool finished;
        float latchedValue;  // taken at the last 64-frame mark of the voice's running time
        float smoothedValue;
        float stepPhase;  // inside the current step's shape, for the display
        uint64_t blockStamp;
        int32_t framesSinceLatch;
        float direction;
        int32_t stepIndex;
        float stepPosition;
        float lastPhase;
        int32_t resumeSamples;  // -1 none
        bool wrapped;
        float speed;
        float lastOutput;
        bool active;  // started by the matrix and not ended
    };

    CEnvelopeSequencer(const uint64_t* blockCounter, CQuorvel* core, int32_t oscIndex);
    ~CEnvelopeSequencer();

    CEnvelopeSequencer(const CEnvelopeSequencer&) = delete;
    CEnvelopeSequencer& operator=(const CEnvelopeSequencer&) = delete;

    // Every step back to one plain repeat at full strength; renders the shape table again.
    void resetSteps();
    // Beats per minute; a tempo that is not positive and finite is ignored.
    void setTempo(float bpm);
    float getTempo() const { return tempo; }
    // Kinds 1 sync mode, 2 smoothing, 3 envelope mode, 4 sequencer mode, 5 length, 6 phase
    // offset, 7 output offset, 8 enabled, 9 strength envelope, 10 sequencer on.
    void setParameter(int32_t kind, float x);
    void setVoiceSpeed(int32_t voice, int32_t flag, float speed);
    void setVoiceStartPosition(int32_t voice, float x);
    // The note's frame offset; the voice becomes the last started unless it is the shared one.
    void setVoiceTriggerValue(int32_t voice, int32_t samples);
    // Where a retriggered voice continues (samples of running time); -1 starts from the top.
    void setVoiceResumePosition(int32_t voice, int32_t samples);
    void setTriggerMode(int32_t mode) { triggerMode = mode; }
    int32_t getTriggerMode() const { return triggerMode; }
    // Restarts the shared voice, waiting the given samples.
    void startVoice(int32_t samples);
    // Restarts a voice; its countdown stays.
    void resetVoice(int32_t voice);

    // Audio thread. The shared or the last voice, once per block (trigger modes 1 to 3).
    void process(int32_t frames);
    // Advances a voice (once per block) and returns the output it shows.
    float tickVoice(int32_t voice, int32_t frames);
    // The step's strength envelope for the voice at strength x; 1 while it is not in effect.
    float getVoiceLevel(int32_t voice, float x) const;
    // Whether the strength envelope shapes the levels (sequencer and strength envelope on).
    bool hasStepLevels() const { return sequencerOn && strengthEnvOn; }
    float getWaitingVoiceValue(int32_t voice) const;
    // One step's shape at a position, for the editor's preview; the local position goes into
    // the record's stepPhase when one is given.
    float evalShapeAt(double position, int32_t multi, int32_t stepMode, SeqVoice* record = nullptr) const;
    // The same read with a play mode (PlayMode) and sequencer switch given instead of the
    // sequencer's own, which the render writes: the editor's preview beside the render. Reads
    // only the shape table besides.
    float previewShapeAt(double position, int32_t multi, int32_t stepMode, int32_t playMode, bool sequencer) const;
    bool takeVoiceRestartFlag(int32_t voice);
    void clearVoiceState(int32_t voice);
    // Every voice's output is what clearVoiceState leaves.
    bool voiceStatesClear() const;

    // Editor accessors.
    float getVoiceSmoothedValue(int32_t voice) const;
    float getVoiceStepPhase(int32_t voice) const;
    void getVoiceStepInfo(int32_t voice, int32_t* stepIndex, float* stepPosition) const;
    int32_t getDisplayVoice() const;
    int32_t getSpeedMode() const { return syncMode; }
    const SeqVoice& getVoice(int32_t voice) const { return voices[clampVoice(voice)]; }
    // Samples per step position at a speed under the current sync mode and tempo; infinite
    // for a speed of 0 in free mode.
    double samplesPerPosition(float speed) const;

    // The source "OSC_WT_ENV_<n>" of the oscillator, per voice, standing for the newest voice
    // in global routes.
    void registerAtModMatrix(CModHandler* handler, int32_t n, COscillator* owner, int32_t* newestVoice);
    mod_source_t* getModSource() const { return source_; }

    // The state group in the store's current folder, as the oscillator state keeps it; the
    // reader applies the stored trigger mode only when asked.
    void writeState(Core::CDataStore* store);
    void readState(Core::CDataStore* store, bool applyTriggerMode);
    // The envelope preset: the group plus the oscillator parameters handed in, which the reader
    // sets (as a programmatic change) even when the group's version is unknown.
    void saveState(Core::CDataStore* store, Ostra::IPluginParameter* const* parameters, int32_t count);
    void loadState(Core::CDataStore* store, Ostra::IPluginParameter* const* parameters, int32_t count);

    // Matrix callbacks (audio thread).
    static void sourceBlockCallback(int32_t frames, void* sequencer);
    static void sourceVoiceStart(mod_source_t* source, int32_t voice, int32_t frameOffset);
    static void sourceVoiceEnd(mod_source_t* source, int32_t voice);

    CQuorvel* core;
    int32_t oscIndex;
    const uint64_t* blockCounter;
    const float* shapeTable;
    COscillator* oscillator = nullptr;
    CCustomLFOShape::envelope_t shape;
    float tempo = 100.0f;
    float phaseOffset = 0.0f;
    int32_t syncMode = 0;  // 0 free, 1 straight, 2 triplet, 3 dotted
    SeqVoice voices[kVoices];
    // Every voice's rate, the shared one's too, is the rate of its speed under the sync mode and
    // tempo: a voice start's sync-mode row that names the same mode changes nothing then.
    bool ratesFollowSpeeds = false;
    SeqStep steps[kNumSteps];
    float smoothAmount = 0.0f;
    int32_t envelopeMode = kLoop;
    int32_t sequencerMode = kLoop;
    int32_t sequenceLength = 1;
    int32_t triggerMode = kTriggerVoice;
    int32_t lastVoice = 0;
    float outputScale = 0.5f;
    float outputOffset = 0.5f;
    bool enabled = true;
    bool strengthEnvOn = true;
    bool sequencerOn = true;
    float outputs[kNumVoices] = {};

private:
    struct PositionSlot {
        int32_t step;
        float weight;
    };

    static int32_t clampVoice(int32_t voice) { return voice < 0 ? 0 : (voice > kSharedVoice ? kSharedVoice : voice); }
    static bool validVoice(int32_t voice) { return voice >= 0 && voice < kVoices; }
    uint64_t currentBlock() const { return blockCounter ? *blockCounter : 0; }
    double rateOf(float speed) const;
    void refreshRates(int32_t count);
    float tableAt(double loc) const;
    // The step read S; the local position goes to stepPhase when given.
    float readStep(double q, int32_t multi, int32_t stepMode, float* stepPhase) const;
    // The same under a given play mode and sequencer switch.
    float readStepAs(double q, int32_t multi, int32_t stepMode, int32_t playMode, bool sequencer,
                     float* stepPhase) const;
    float startValue(const SeqVoice& voice) const;
    float holdValue(const SeqVoice& voice) const;
    void buildPositions(PositionSlot* table) const;
    void advance(SeqVoice& voice, int32_t frames);
    void advanceOncePerBlock(SeqVoice& voice, int32_t frames);
    int32_t outputVoiceOf(int32_t voice) const;
    float computeOutput(int32_t voice);
    void restart(SeqVoice& voice);
    void startFromMatrix(int32_t voice, int32_t frameOffset);
    void readGroup(Core::CDataStore* store, bool applyTriggerMode);

    mod_source_t* source_ = nullptr;
};

// "VOICE", "FIRST", "LAST", "GLBL. FIRST"; empty outside.
const char* getEnvSequencerTriggerText(int32_t index);
// "LOOP", "PING-PONG", "ONESHOT"; the index is clamped to 0..2.
const char* getEnvSequencerModeText(int32_t index);
// Speed positions per sync mode: the tempo-synchronised speed choices, as the editor counts them.
int32_t getNumEnvSequencerSteps();
int32_t getNumEnvSequencerSyncRates();
// Step positions per second at a free speed s: 20 s^3.
float envSpeedCurve(float s);
// With h = x / 2: a = (1 - |h|) + h, b = h - (1 - |h|); returns b.
float bipolarToPair(float x, float* a, float* b);
// The sequencer's 33 tempo-sync entries (straight, triplet, dotted from 32 bars to 1/16).
const libFX::TempoSyncList& getEnvSequencerTempoList();
// Entry index of the list; an empty entry outside it.
libFX::TempoSyncEntry getEnvSequencerTempoEntry(int32_t index);
