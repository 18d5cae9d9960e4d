#pragma once

#include <cstdint>

#include "CORE/Lock.h"
#include "libFX/CFXBase.h"
#include "libFX/DryWetMix.h"
#include "source/fx/CMultimodeDelay_Quorvel.h"

namespace libFX_Quorvel {

// The DSP block of the delay effect: turns the effect's fifteen parameters, the tempo and
// note-ons into calls of its multimode delay engine, and adds around it a bypass, a fade that
// restarts the delay on a note, a kill switch, a stereo-width stage and a ramped dry/wet mix.
//
// Threads: process runs on the audio thread under the plug-in's processing lock. The setters
// take the same lock (handed over with setSharedLock; none while it is null) around what they
// change, so that a parameter change made on another thread lands between two blocks.
class libFXDelay : public libFX::CFXBase {
public:
    enum ParameterId : int32_t {
        kTime = 0,       // ms, free time; turns sync off
        kTimeSynced,     // division 0..17 (1/32 .. 1/1, dotted, triplet); turns sync on
        kFeedback,       // 0..1
        kType,           // engine mode 0..9; also switches the width stage on and resets
        kLPF,            // Hz
        kHPF,            // Hz
        kMix,            // 0 dry .. 1 wet; both at full level at 0.5
        kModDepth,       // 0..1
        kResonance,      // 0..1
        kLoFi,           // -1 bits .. 1 rate
        kFeedbackKill,   // on above 0.5: the engine stops, the input passes
        kSwing,          // -1..1: lengthens or shortens the time by up to half of it
        kShift,          // -1..1
        kWidth,          // 0 mono .. 1 as it is
        kSync,           // below 0.5 free time, otherwise the synced division
        kNumParameters
    };

    // Frames of the fade-out after a note and of the fade-in after the restart.
    static constexpr int32_t kFadeFrames = 88;

    // Not real-time: builds the engine.
    libFXDelay();
    ~libFXDelay() override;

    // The value argument is not used. Input and output are separate pairs (the input is the dry
    // signal of the mix).
    void process(float** input, float** output, int32_t frames, double value) override;
    void setSampleRate(float rate) override;
    // While synced, applies the time again; a tempo whose ring cannot be allocated keeps the old
    // time (this call comes from the audio thread and reports nothing).
    void setTempo(float bpm) override;
    // Values in the units of the effect's parameters; ids from kNumParameters on are ignored.
    // A delay that needs a larger ring than can be allocated raises std::bad_alloc.
    void setParameter(int32_t id, float value) override;
    int32_t reset() override;
    int32_t resetTail() override;
    void setMaxBlockSize(int32_t frames) override;

    // Audio thread: a note-on at this frame of the next block fades the delay out over the 88
    // frames after it, clears every echo and fades the input back in over the next 88.
    void onNote(int32_t frameOffset);
    void setSharedLock(Core::Threads::Lock* lock);

    DSP_QRVL::DELAY_Quorvel::CMultimodeDelay_Quorvel& getEngine() { return m_Engine; }
    const DSP_QRVL::DELAY_Quorvel::CMultimodeDelay_Quorvel& getEngine() const { return m_Engine; }

    float getFreeTime() const { return m_FreeTime; }
    int32_t getDivisionIndex() const { return m_DivisionIndex; }
    bool isSynced() const { return m_Synced; }
    float getFeedback() const { return m_Feedback; }
    int32_t getType() const { return m_Type; }
    float getLPF() const { return m_LPF; }
    float getHPF() const { return m_HPF; }
    float getMix() const { return m_Mix; }
    float getModDepth() const { return m_ModDepth; }
    float getResonance() const { return m_Resonance; }
    float getLoFi() const { return m_LoFi; }
    bool getKillSwitch() const { return m_KillSwitch; }
    float getSwing() const { return m_Swing; }
    float getWidth() const { return m_Width; }
    bool isWidthStageOn() const { return m_WidthStageOn; }
    int32_t getFadeOutCounter() const { return m_FadeOutCounter; }
    int32_t getFadeInCounter() const { return m_FadeInCounter; }
    const libFX::DryWetMix& getGainPair() const { return m_GainPair; }

private:
    void applyTime();
    // The engine runs one frame of the pair at `frame`.
    void processFrame(const float* inL, const float* inR, float* outL, float* outR, int32_t frame);

    float m_FreeTime = 0.0f;  // ms
    int32_t m_DivisionIndex = 0;
    bool m_Synced = false;
    float m_Feedback = 0.0f;
    int32_t m_Type = 0;
    float m_LPF = 22050.0f;
    float m_HPF = 0.0f;
    float m_Mix = 0.5f;
    float m_ModDepth = 0.0f;
    float m_Resonance = 0.0f;
    float m_LoFi = 0.0f;
    bool m_KillSwitch = false;
    float m_Swing = 0.0f;  // fraction of the time added, -0.5..0.5
    float m_Width = 0.0f;
    int32_t m_FadeOutCounter = -1;
    int32_t m_FadeInCounter = 0;
    DSP_QRVL::DELAY_Quorvel::CMultimodeDelay_Quorvel m_Engine;
    libFX::DryWetMix m_GainPair{1.0f, 1.0f};
    bool m_WidthStageOn = false;
    Core::Threads::Lock* m_SharedLock = nullptr;
};

}  // namespace libFX_Quorvel
