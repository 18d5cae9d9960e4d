#pragma once

#include <cstdint>
#include <memory>

#include "framework/ParameterProperty.h"
#include "source/fx/ParameterTableEffect.h"

namespace libFX {
class libFXBitcrusher;
}

// The "BitCrusher" insert effect: a shell over the library's bit-crusher block, which lowers
// the amplitude resolution, holds samples for a jittered stretch of frames and mixes the result
// with the input. The five parameters reach the block as they are; in send mode the mix is
// fully wet.
class CFXBitcrusher : public ParameterTableEffect<5> {
public:
    enum Parameter : int32_t {
        kBits = 0,
        kRate = 1,
        kMix = 2,
        kJitter = 3,
        kJitterSpeed = 4,
        kNumParameters = kParameterCount,
    };

    CFXBitcrusher();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Nothing is counted and the tail is one frame long, so the tail always runs.
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    // Only the block hears the rate; the base keeps its own.
    void setSampleRate(float rate) override;
    // Also drops every modulation pair until the host's targets write them again.
    void reset() override;
    const char* getName() override { return "BitCrusher"; }

    // For inspection.
    const libFX::libFXBitcrusher* getEngine() const { return engine_.get(); }

protected:
    ~CFXBitcrusher() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    std::unique_ptr<libFX::libFXBitcrusher> engine_;
};
