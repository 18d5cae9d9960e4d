#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/effects/SyncedLfoEffect.h"

// The flanger's delay line: a fixed 44,100-sample ring with 100 spare floats on each side,
// read with four-point cubic Hermite interpolation.
class flanger_delay {
public:
    static constexpr int32_t kLength = 44100;
    static constexpr int32_t kSpare = 100;

    // Not real-time: allocates the block.
    flanger_delay();
    virtual ~flanger_delay();
    flanger_delay(const flanger_delay&) = delete;
    flanger_delay& operator=(const flanger_delay&) = delete;

    // d in frames, at least 1.
    float read(double d) const;
    void write(float x);
    void clear();

    float* block = nullptr;
    float* samples = nullptr;
    int32_t writePosition = 0;
    int32_t length = kLength;
};

// The "Flanger" insert effect: one delay line per channel read at a distance that a sine LFO
// swings around a base delay; the spread turns the right swing toward the mirror of the left one.
class CFXFlanger : public SyncedLfoEffect<12> {
public:
    enum Parameter : int32_t {
        kTime = 0,
        kFeedback = 1,
        kLfoSpeed = 2,
        kLfoDepth = 3,
        kSpread = 4,
        kMix = 5,
        kInvertFeedback = 6,
        kInvertOutput = 7,
        kGain = 8,
        kSync = 9,
        kPhase = 10,
        kSyncedSpeed = 11,
        kNumParameters = kParameterCount,
    };

    static constexpr float kMaxDistance = 22050.0f;

    // Reads chunk keys of the older "#FX#kPad<n>FX<m><name>" scheme.
    class CFlangerFXPPIDConverter : public CInsertFX::CInserFXPPIDConverter {
    public:
        explicit CFlangerFXPPIDConverter(Ostra::CPropertyManager* manager) : CInserFXPPIDConverter(manager) {}
        const char* convertName(const char* recordKey) override;

    private:
        char buffer_[128] = {};
    };

    CFXFlanger();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    void reset() override;
    const char* getName() override { return "Flanger"; }
    void setChunk(const void* data, int32_t size) override;

    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection.
    flanger_delay* line(int32_t index) { return index == 0 ? left_ : right_; }
    double getDelayMs() const { return delay_; }
    float getMix() const { return mix_; }
    float getMixTarget() const { return mixTarget_; }
    // Base distance in frames at the current rate and delay.
    float baseFrames();
    // The two read distances for an LFO value.
    void distances(float lfo, float* left, float* right);

protected:
    ~CFXFlanger() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;

    flanger_delay* left_ = nullptr;
    flanger_delay* right_ = nullptr;
    double delay_ = 1.0;
    float feedback_ = 0.1f;
    float depth_ = 1.0f;
    float spread_ = 1.0f;
    float mix_ = 0.1f;
    float mixTarget_ = 0.1f;
    float gain_ = 0.0f;
    bool invertFeedback_ = false;
    bool invertOutput_ = false;
};
