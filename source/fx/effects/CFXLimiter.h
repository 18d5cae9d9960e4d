#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CLimiterCore.h"
#include "source/fx/ParameterTableEffect.h"

// The "Limiter" insert effect: one look-ahead limiter core on the channel pair, its six
// settings as the effect's parameters. Every block comes out the core's 110-frame look-ahead
// late, also at other rates.
class CFXLimiter : public ParameterTableEffect<6> {
public:
    enum Parameter : int32_t {
        kInputGain = 0,
        kRelease = 1,
        kThreshold = 2,
        kOutputGain = 3,
        kMix = 4,
        kAutoGain = 5,
        kNumParameters = kParameterCount,
    };

    CFXLimiter();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return true; }
    // The core's coefficients follow the rate from the next parameter change on.
    void setSampleRate(float rate) override;
    // The core works on any call length.
    void setBlockSize(int32_t /*frames*/) override {}
    int32_t getLatency() override;
    void reset() override;
    const char* getName() override { return "Limiter"; }

    // The editor's gain-reduction view reads the core's gain factor.
    const CLimiterCore& getCore() const { return core_; }

protected:
    ~CFXLimiter() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    CLimiterCore core_;
};
