#pragma once

#include <cstdint>
#include <memory>

#include "framework/ParameterProperty.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/ParameterTableEffect.h"

namespace libFX {
class libFXFuzzbox;
}

// The "Fuzzbox" insert effect: a shell over the library's fuzz block (two equaliser bands, a
// driven hard clipper, output gain, dry/wet mix, oversampling). The fuzz amount's modulation
// depth scales the control's travel, not its range; in send mode the mix is fully wet. Its
// state is a settings store. Bypass is the host's: a bypassed slot is never processed.
class CFXFuzzbox : public ParameterTableEffect<8> {
public:
    enum Parameter : int32_t {
        kMix = 0,
        kFuzz = 1,
        kEq1Frequency = 2,
        kEq1Gain = 3,
        kEq2Frequency = 4,
        kEq2Gain = 5,
        kOutputGain = 6,
        kOversample = 7,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kNumOversamplingSteps = 4;

    CFXFuzzbox();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Nothing is counted and the tail is one frame long, so the tail always runs.
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    // The block stays at its own 44,100 Hz.
    void setSampleRate(float rate) override;
    const char* getName() override { return "Fuzzbox"; }
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;

    // The oversampling factor of a list value: 1, 2, 4 or 8.
    static int32_t oversamplingFactor(float value);

    // For inspection.
    libFX::libFXFuzzbox* getEngine() const { return engine_.get(); }

protected:
    ~CFXFuzzbox() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    std::unique_ptr<libFX::libFXFuzzbox> engine_;
    EffectSkeleton::SettingsStoreState state_;
};
