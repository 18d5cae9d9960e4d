#pragma once

#include <cstdint>
#include <memory>

#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"

namespace libFX {
class libFXBitcrusher;
}

// The "BitCrusher" insert effect: a shell over the library's bit-crusher block, which lowers
// the amplitude resolution, holds samples for a jittered stretch of frames and mixes the result
// with the input. The five parameters reach the block as they are; in send mode the mix is
// fully wet.
class CFXBitcrusher : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kBits = 0,
        kRate = 1,
        kMix = 2,
        kJitter = 3,
        kJitterSpeed = 4,
        kNumParameters = 5,
    };

    CFXBitcrusher();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Nothing is counted and the tail is one frame long, so the tail always runs.
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    // Only the block hears the rate; the base keeps its own.
    void setSampleRate(float rate) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    // Also drops every modulation pair until the host's targets write them again.
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t id) override;
    const char* getName() override { return "BitCrusher"; }
    float* getParameter(int32_t index) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setSendMode(bool sendMode) override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // For inspection.
    const libFX::libFXBitcrusher* getEngine() const { return engine_.get(); }

protected:
    ~CFXBitcrusher() override;

private:
    IFXEditor* editor_ = nullptr;
    std::unique_ptr<libFX::libFXBitcrusher> engine_;
    float modulation_[kNumParameters][2] = {};
};
