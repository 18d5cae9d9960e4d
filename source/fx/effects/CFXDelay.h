#pragma once

#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/effects/MiniChainSideChain.h"

namespace libFX_Quorvel {
class libFXDelay;
}

// The "Delay" insert effect: a shell around the delay block, which does all the signal work.
// The shell maps its parameters to the block, passes tempo, rate and block size on, restarts
// the echoes on note-ons while asked to, and in a send slot shapes its output with a side chain.
class CFXDelay : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kTime = 0,
        kTimeSynced = 1,
        kFeedback = 2,
        kType = 3,
        kLPF = 4,
        kHPF = 5,
        kMix = 6,
        kModDepth = 7,
        kQ = 8,
        kLoFi = 9,
        kFeedbackKill = 10,
        kSwing = 11,
        kShift = 12,
        kStereoWidth = 13,
        kSync = 14,
        kNumEngineParameters = 15,
        kNumRows = 16,
    };

    // "mrst", first character in the high byte.
    static constexpr int32_t kResetOnMidiId = int32_t((uint32_t('m') << 24) | (uint32_t('r') << 16) |
                                                      (uint32_t('s') << 8) | uint32_t('t'));
    static constexpr int32_t kNumTypes = 10;
    static constexpr int32_t kNumSyncedTimes = 18;

    // withEngine false leaves the effect without its block, as a failed allocation does (tests).
    explicit CFXDelay(bool withEngine = true);

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override;
    void resetTail() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void setBypass(bool bypassed) override;
    void reset() override;
    int32_t getParameterCount() override;
    Ostra::ParameterProperty* getProperty(int32_t index) override;
    const char* getName() override { return "Delay"; }
    void setTempo(float bpm) override;
    float* getParameter(int32_t index) override;
    void sideChainTrigger() override;
    void sideChainSetValue(int32_t frameOffset) override;
    bool usesSideChain() override { return true; }
    void onMidiEvent(const Ostra::MidiRecord* record) override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    void setLock(Core::Threads::Lock* lock) override;
    void setSendMode(bool sendMode) override;
    void setPlayState(uint8_t runState, double beatPosition) override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // For the editor: the editor's own type names (shorter than the value texts) and the
    // pattern names it offers for the synced time in the pattern type; null without a block.
    static int32_t getDelayTypeCount() { return kNumTypes; }
    static const char* const* getDelayTypeNames();
    const char* const* getPatternNames() const;

    // Row index of the static table; null outside it.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection.
    libFX_Quorvel::libFXDelay* getEngine() { return engine_; }
    bool isResetOnMidi() const { return resetOnMidi_.load(std::memory_order_relaxed); }
    CFXMiniChain* getSideChain() { return sideChain_.chain(); }

protected:
    ~CFXDelay() override;

private:
    // Set by the property's listener on any thread, read by the render's note events.
    std::atomic<bool> resetOnMidi_{false};
    float modulation_[kNumRows][2] = {};
    libFX_Quorvel::libFXDelay* engine_ = nullptr;
    IFXEditor* editor_ = nullptr;
    EffectSkeleton::DataStoreState state_;
    // Last: it takes "SC MIX" out of the property manager before the chain goes.
    MiniChainSideChain sideChain_{propertyManager_};
};
