#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CLimiterCore.h"

// The "Limiter" insert effect: one look-ahead limiter core on the channel pair, its six
// settings as the effect's parameters. Every block comes out the core's 110-frame look-ahead
// late, also at other rates.
class CFXLimiter : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kInputGain = 0,
        kRelease = 1,
        kThreshold = 2,
        kOutputGain = 3,
        kMix = 4,
        kAutoGain = 5,
        kNumParameters = 6,
    };

    CFXLimiter();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return true; }
    // The core's coefficients follow the rate from the next parameter change on.
    void setSampleRate(float rate) override;
    // The core works on any call length.
    void setBlockSize(int32_t /*frames*/) override {}
    int32_t getLatency() override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    const char* getName() override { return "Limiter"; }
    float* getParameter(int32_t index) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // The editor's gain-reduction view reads the core's gain factor.
    const CLimiterCore& getCore() const { return core_; }

protected:
    ~CFXLimiter() override;

private:
    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    CLimiterCore core_;
};
