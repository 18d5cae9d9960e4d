#pragma once

#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/FXCompressor.h"
#include "source/fx/ParameterTableEffect.h"

// The "Compressor" insert effect: a smoothed input gain, the look-ahead compressor core fed in
// sub-blocks of 88 frames, and a smoothed output gain. The input peaks after the input gain are
// gathered for the editor's meters; the core's 2.5 ms look-ahead is the effect's latency.
class CFXCompressor : public ParameterTableEffect<7> {
public:
    enum Parameter : int32_t {
        kInputGain = 0,
        kThreshold = 1,
        kAttack = 2,
        kRelease = 3,
        kRatio = 4,
        kAutoGain = 5,
        kOutputGain = 6,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kCoreFrames = 88;
    // Releases below this select the core's automatic release.
    static constexpr float kAutoReleaseBelow = 25.0f;

    CFXCompressor();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return true; }
    // Also sets the look-ahead to 2.5 ms at the new rate.
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    int32_t getLatency() override;
    // Clears the core; the gains jump to their settings.
    void reset() override;
    const char* getName() override { return "Compressor"; }

    // The largest input magnitudes (after the input gain) since the last call; both start
    // again at 0. The editor calls it as it draws; a peak the audio thread posts between the
    // read and the reset is lost for one redraw.
    void takeMeterPeaks(float* left, float* right);
    // A peak waits for the next takeMeterPeaks; nothing is taken.
    bool hasMeterPeaks() const
    {
        return peakLeft_.load(std::memory_order_relaxed) > 0.0f || peakRight_.load(std::memory_order_relaxed) > 0.0f;
    }
    // The editor reads the core's gain factor (1 = no reduction).
    const FXCompressor& getCore() const { return core_; }

    // For inspection.
    float getInputGain() const { return inputGain_; }
    float getOutputGain() const { return outputGain_; }

protected:
    ~CFXCompressor() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    float inputGain_ = 1.0f;
    float inputTarget_ = 1.0f;
    float outputGain_ = 1.0f;
    float outputTarget_ = 1.0f;
    std::atomic<float> peakLeft_{0.0f};
    std::atomic<float> peakRight_{0.0f};
    FXCompressor core_;
};
