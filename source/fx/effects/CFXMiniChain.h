#pragma once

#include <cstdint>

#include "CORE/CDataStore.h"
#include "framework/ParameterProperty.h"
#include "libFX/CNPointEnvelope.h"
#include "source/fx/CInsertFX.h"

// The MiniChain's gain shape. Point times are fractions of one tempo cycle, so the segment
// rates follow the tempo and the cycle length; all timing is on the 44,100 Hz reference.
class MiniChainEnvelope : public libFX::CNPointEnvelope {
public:
    static constexpr int32_t kFadeLength = 66;

    MiniChainEnvelope();

    void updatePoint(libFX::NPointNode* node) override;
    void formatTime(const libFX::NPoint* point, float offset, char* text) override;

    // The built-in play state from the start, offset samples in.
    void restartAt(double offset);
    // Beats per minute and cycles per quarter note (2, 1 or 0.5); both recompute the points.
    void setTiming(float bpm, float cycleSpeed);

    float effectiveTempo = 120.0f;   // cycle speed x tempo
    double samplesPerCycle = 22050.0;
    float tempo = 120.0f;
    float cycleSpeed = 1.0f;
    float fadeFromLevel = 1.0f;  // the output's level when the last cross-faded restart began
    float lastLevel = 1.0f;      // the gain of the most recent frame
    int32_t fadeCountdown = -1;  // frames left of the restart cross-fade; negative when idle
    int32_t fadeLength = kFadeLength;
};

// The chain's signal path: the envelope's gain on a 66-frame delayed signal, restarted by the
// sync logic of the internal mode (0: by itself, 1: song position, 2: on request only).
class MiniChainProcessor {
public:
    static constexpr int32_t kDelayLength = 66;
    static constexpr int32_t kEdgeGlide = 220;  // frames of the glides around the cycle edges

    void processBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t n);
    // The envelope from the start, cross-faded from the current level when fade is set.
    void restart(bool fade);

    // The remainder of x over the cycle length, in [0, cycle).
    static double cyclePhase(double x, double cycle);

    bool playing = false;
    int32_t internalMode = 0;
    double position = 0.0;  // quarter notes
    bool restartPending = false;
    double phase = 0.0;  // quarter notes into the current cycle
    double beatsPerSample = 1.0 / 22050.0;
    float mix = 1.0f;
    MiniChainEnvelope envelope;
    float delayLeft[kDelayLength] = {};
    float delayRight[kDelayLength] = {};
    int32_t delayIndex = 0;
};

// The "MiniChain" insert effect: a tempo-locked ducking or pumping envelope. The B-Verb, the
// vintage reverb and the delay embed one as their side chain (MiniChainSideChain).
class CFXMiniChain : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kMix = 0,
        kScale = 1,
        kNumParameters = 2,
    };
    enum SyncMode : int32_t {
        kFirstNote = 0,
        kHostSync = 1,
        kSeqBD = 2,
        kSeqStart = 3,
    };
    static constexpr int32_t kLatency = MiniChainProcessor::kDelayLength;
    static constexpr int32_t kTailFrames = 100;
    static constexpr const char* kSendPresetName = "fx/yv_reverb/yv_send_preset.fxPreset";

    CFXMiniChain();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Only the tail length: timing stays on the 44,100 Hz reference at any host rate.
    void setSampleRate(float rate) override;
    int32_t getLatency() override { return kLatency; }
    IFXEditor* getEditor() override;
    void createEditor() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t id) override;
    const char* getName() override { return "MiniChain"; }
    // A tempo that is not positive and finite keeps the previous one.
    void setTempo(float bpm) override;
    float* getParameter(int32_t index) override;
    void sideChainTrigger() override;
    void sideChainSetValue(int32_t frames) override;
    bool usesSideChain() override { return true; }
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setPlayState(uint8_t running, double position) override;
    void reset() override {}
    void loadInitialPreset() override {}

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // 0..3 as SyncMode; not range-checked.
    void setSyncMode(int32_t mode);
    int32_t getSyncMode() const { return syncMode_; }
    int32_t getScaleIndex() const { return scaleIndex_; }
    // The editor edits the points directly and ends with updateAllPoints.
    MiniChainEnvelope* getEnvelope() { return &core_.envelope; }
    // The built-in send shape from the main archive. keep: only the envelope changes; otherwise
    // mix and scale come from the preset too and the sync mode becomes "First Note". A missing
    // resource changes nothing.
    void loadSendPreset(bool keep);

    // For inspection.
    const MiniChainProcessor& getCore() const { return core_; }
    float getMix() const { return core_.mix; }

protected:
    ~CFXMiniChain() override;

private:
    void restart();

    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    MiniChainProcessor core_;
    Core::CDataStore store_;
    int32_t syncMode_ = kFirstNote;
    int32_t scaleIndex_ = 0;
    int32_t triggerCountdown_ = -1;  // frames until a pending "Seq. BD" restart; negative: none
    bool keepSettings_ = false;      // only while loadSendPreset applies the envelope
};
