#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "libFX/CDelayLine.h"
#include "libFX/CLfo.h"
#include "source/fx/ParameterTableEffect.h"

// One chorus voice: a delay line read at a distance that a sine LFO swings around a base delay
// plus the voice's offset. Targets are followed by one-pole glides per sample.
struct ChorusVoice {
    static constexpr int32_t kLineLength = 19200;

    // Not real-time: allocates the line. A voice without a line stays silent.
    ChorusVoice();
    ~ChorusVoice();
    ChorusVoice(const ChorusVoice&) = delete;
    ChorusVoice& operator=(const ChorusVoice&) = delete;

    float process(float x);

    DSP::DELAY::CDelayLine line;
    DSP::FX::CLfo lfo;
    float baseTarget = 1.0f;
    float base = 1.0f;
    float depthTarget = 0.5f;
    float depth = 0.5f;
    float sampleRate = 44100.0f;
    float lastOutput = 0.0f;
    float offsetTarget = 0.0f;
    float offset = 0.0f;
};

// The "Chorus" insert effect: one to four voice pairs (left and right voices) summed per channel
// and mixed with the dry signal under a smoothed mix.
class CFXChorus : public ParameterTableEffect<6> {
public:
    enum Parameter : int32_t {
        kTime = 0,
        kStages = 1,
        kOffset = 2,
        kLfoSpeed = 3,
        kLfoDepth = 4,
        kMix = 5,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kNumVoices = 8;

    // missingVoices: bit k set leaves voice k unallocated, as a failed allocation does (tests).
    explicit CFXChorus(uint32_t missingVoices = 0);

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    void reset() override;
    const char* getName() override { return "Chorus"; }

    // Row index of the static table; null outside it.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection.
    ChorusVoice* getVoice(int32_t index) { return index >= 0 && index < kNumVoices ? voices_[index] : nullptr; }
    int32_t getPairs() const { return pairs_; }
    float getMix() const { return mix_; }
    float getMixTarget() const { return mixTarget_; }

protected:
    ~CFXChorus() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    void updateBaseTargets();
    void updateOffsetTargets();

    ChorusVoice* voices_[kNumVoices] = {};
    int32_t pairs_ = 1;
    float mix_ = 0.3f;
    float mixTarget_ = 0.3f;
    float time_ = 1.0f;
    float offset_ = 0.0f;
};
