#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "libFX/CLfo.h"
#include "source/fx/effects/SyncedLfoEffect.h"

// One phaser channel: a chain of first-order allpass sections with feedback whose common
// coefficient follows the channel's LFO through an exponential sweep, updated every 20th frame.
struct PhaserChannel {
    static constexpr int32_t kMaxStages = 24;
    static constexpr int32_t kUpdateInterval = 20;

    float sample(float x);
    // States, coefficient and feedback cleared; the LFO restarts.
    void reset();

    DSP::FX::CLfo* lfo = nullptr;
    float sampleRate = 44100.0f;
    float rate = 1.0f;
    float feedback = 0.0f;
    float depth = 0.3f;
    int32_t stages = 16;
    int32_t updateCounter = 0;
    float states[kMaxStages] = {};
    float coefficient = 0.0f;
    float lastOutput = 0.0f;
    float low = 0.1f;
    float high = 0.9f;
    float curve = 1.0f;
    float offset = 0.0f;
    float scale = 1.0f;
};

// The "Phaser" insert effect: two allpass chains (left, right) swept by triangle LFOs under a
// free or tempo-synced rate, start phase and stereo spread.
class CFXPhaser : public SyncedLfoEffect<13> {
public:
    enum Parameter : int32_t {
        kSpeed = 0,
        kDepth = 1,
        kStages = 2,
        kSpread = 3,
        kFeedback = 4,
        kMix = 5,
        kLow = 6,
        kHigh = 7,
        kGain = 8,
        kOffset = 9,
        kSync = 10,
        kPhase = 11,
        kSyncedSpeed = 12,
        kNumParameters = kParameterCount,
    };

    CFXPhaser();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    void reset() override;
    const char* getName() override { return "Phaser"; }
    void setChunk(const void* data, int32_t size) override;

    // Row index of the static table; null outside it.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection.
    PhaserChannel& channel(int32_t index) { return index == 0 ? left_ : right_; }
    float getMix() const { return mix_; }
    float getGain() const { return gain_; }
    float getGainTarget() const { return gainTarget_; }

protected:
    ~CFXPhaser() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    void onLfoRestart() override;
    void onLfoRate(float hz) override;

    float mix_ = 0.0f;
    float gain_ = 1.0f;
    float gainTarget_ = 1.0f;
    PhaserChannel left_;
    PhaserChannel right_;
};
