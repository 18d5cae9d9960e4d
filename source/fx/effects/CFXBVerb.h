#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "libFX/CBiquadSection.h"
#include "libFX/libFXToolSampleRateConverter.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/effects/MiniChainSideChain.h"

namespace libFX {
class CBVerbEngine;
}

// Reads the plate reverb's older states, whose early/tail balance was stored as "ERMix".
class BVerbConverter : public CInsertFX::CInserFXPPIDConverter {
public:
    explicit BVerbConverter(Ostra::CPropertyManager* manager) : CInserFXPPIDConverter(manager) {}
    const char* convertName(const char* recordKey) override;

private:
    char renamed_[128] = {};
};

// "B-Verb": a large plate reverb. The reverb engine runs at 44,100 Hz between a converter down
// from and back up to the host rate; around it the effect adds a free or tempo-synced
// pre-delay, two shelving cuts, mid/side levels and two dry/wet laws. In a send slot it is
// fully wet and shapes its output with a side chain whose mix is the extra parameter "SC MIX".
class CFXBVerb : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kMix = 0,
        kPreDelay,
        kPreDelaySynced,
        kPreDelaySync,
        kDecay,
        kSize,
        kEarlyTailMix,
        kDiffusion,
        kModulation,
        kModType,
        kDamping,
        kLowCut,
        kHighCut,
        kMonoLevel,
        kStereoLevel,
        kFilterMode,
        kMixMode,
        kWetGain,
        kNumParameters,
        kSideChainMix = kNumParameters
    };

    static constexpr const char* kSendModeRecord = "SEND_MODE";
    static constexpr float kEngineRate = 44100.0f;
    static constexpr int32_t kEngineBlock = 1024;

    // withEngine false leaves the effect without its engine, as a failed allocation does (tests).
    explicit CFXBVerb(bool withEngine = true);

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override;
    void resetTail() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return propertyManager_.getNumProperties(); }
    Ostra::ParameterProperty* getProperty(int32_t index) override { return propertyManager_.getPropertyAt(index); }
    const char* getName() override { return "B-Verb"; }
    void setTempo(float bpm) override;
    float* getParameter(int32_t index) override;
    void sideChainTrigger() override { sideChain_.sideChainTrigger(); }
    void sideChainSetValue(int32_t frameOffset) override { sideChain_.sideChainSetValue(frameOffset); }
    bool usesSideChain() override { return true; }
    void loadInitialPreset() override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setSendMode(bool sendMode) override;
    void setPlayState(uint8_t runState, double beatPosition) override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // The synced pre-delay choices, for the editor's menu.
    static int32_t getModeCount();
    static const char* getModeLabel(int32_t index);
    // Length of a synced choice in ms at a tempo.
    static double syncedLengthMs(int32_t index, float bpm);
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // The editor's send switch; not among the host's parameters and stored as "SEND_MODE".
    Ostra::ParameterProperty& sendModeProperty() { return sendMode_; }

    // For inspection.
    libFX::CBVerbEngine* getEngine() { return engine_; }
    CFXMiniChain* getSideChain() { return sideChain_.chain(); }
    float getFreePreDelay() const { return freePreDelay_; }
    int32_t getSyncedIndex() const { return syncedIndex_; }
    bool isPreDelaySynced() const { return preDelaySync_; }
    float getMix() const { return mix_; }
    float getSavedMix() const { return savedMix_; }
    bool isSmoothFilter() const { return smoothFilter_; }
    const libFX::CBiquadSection& getLowShelf() const { return lowShelf_; }
    const libFX::CBiquadSection& getHighShelf() const { return highShelf_; }

protected:
    ~CFXBVerb() override;

private:
    void applyPreDelay();
    void switchPreDelaySync(bool synced);
    void applySendModeProperty();
    void processPiece(float** inputs, float** outputs, FXTransport* transport, int32_t frames);

    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    EffectSkeleton::SettingsStoreState state_;
    libFX::CBVerbEngine* engine_ = nullptr;
    libFX::CSampleRateConverter converter_{2};
    float mix_ = 1.0f;
    bool lawB_ = true;
    float monoLevel_ = 1.0f;
    float monoTarget_ = 1.0f;
    float stereoLevel_ = 1.0f;
    float stereoTarget_ = 1.0f;
    bool smoothFilter_ = true;
    libFX::CBiquadSection lowShelf_;
    libFX::CBiquadSection highShelf_;
    float lowCut_ = 0.0f;
    float highCut_ = 22050.0f;
    bool preDelaySync_ = false;
    float freePreDelay_ = 0.0f;
    int32_t syncedIndex_ = 0;
    Ostra::ParameterProperty* preDelayProperty_ = nullptr;
    Ostra::ParameterProperty* syncedProperty_ = nullptr;
    bool loading_ = false;
    bool converting_ = false;
    bool sendFlag_ = false;
    Ostra::ParameterProperty sendMode_;
    Ostra::ParameterProperty* mixProperty_ = nullptr;
    float savedMix_ = 1.0f;
    // Last: it takes "SC MIX" out of the property manager before the chain goes.
    MiniChainSideChain sideChain_{propertyManager_};
};
