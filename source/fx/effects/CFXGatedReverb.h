#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/effects/CombReverbEffect.h"

// The "Gated Reverb" insert effect: a short, dense comb network at 44,100 Hz whose onset is
// held back by 90 percent of a tempo-synced note value, so that it answers each hit that much
// later.
class CFXGatedReverb : public CombReverbEffect<4> {
public:
    enum Parameter : int32_t {
        kTime = 0,
        kDamp = 1,
        kColor = 2,
        kMix = 3,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kNumNotes = 12;

    CFXGatedReverb();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Also restarts the silence counter.
    void reset() override;
    const char* getName() override { return "Gated Reverb"; }
    void setTempo(float bpm) override;

    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);
    // Samples at 44,100 Hz: 0.9 of note `index` at `bpm` (0 and anything not above 0 read as 1;
    // an index outside the list is 100 ms).
    static int32_t preDelayFor(float bpm, int32_t index);

    // For inspection.
    int32_t getNoteIndex() const { return noteIndex_; }
    int32_t getPreDelaySamples() const { return preDelay_; }

protected:
    ~CFXGatedReverb() override;

private:
    void applyReverbParameter(int32_t id, Ostra::ParameterProperty* property, float value) override;
    void applyPreDelay();

    int32_t noteIndex_ = 0;
    // What was last handed to the engine, for inspection.
    int32_t preDelay_ = 0;
    float dry_ = 0.0f;
    float wet_ = 1.0f;
};
