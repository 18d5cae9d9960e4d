#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/CSettingStore.h"
#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"

class CParameterProperty;

// The "TapeStop" insert effect: a tape machine whose motor stops and starts again. While Stop
// is on the recent input is played from a tape ring ever more slowly along a shaped ramp until
// it rests and falls silent; when Stop goes off the tape spins up, fades in and crossfades back
// to the live input. A change of direction while the tape moves crossfades from a captured
// stretch of the old position. Every frame then passes a resonant two-pole low-pass that can
// follow the ramp.
class CFXTapeStop : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kStop = 0,
        kPowerDownLength,
        kPowerDownCurve,
        kRange,
        kVolumeModifier,
        kPowerUpLength,
        kPowerUpCurve,
        kFilterAmount,
        kStepSize,
        kNumParameters
    };

    // The ring holds 1.2 times the longest power-down length.
    static constexpr double kLongestDownMs = 5000.0;
    static constexpr double kRingHeadroom = 1.2;
    static constexpr int32_t kRingSpare = 48;
    static constexpr int32_t kCaptureCapacity = 4000;
    static constexpr int32_t kMaxCapture = 2000;
    static constexpr int32_t kDefaultSincTaps = 16;

    CFXTapeStop();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t index) override;
    const char* getName() override { return "TapeStop"; }
    void setTempo(float bpm) override;
    float* getParameter(int32_t index) override;
    int32_t getChunk(void** data, int32_t* size) override;
    // Waits for the processing lock, so a chunk never lands inside a block.
    void setChunk(const void* data, int32_t size) override;
    void setLock(Core::Threads::Lock* lock) override { lock_ = lock; }

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // For the editor's curve display, on any thread: the stop amount while a ramp or the
    // fade-in runs, else -1, as the last block left it.
    float getDisplayPosition() const { return displayPosition_.load(std::memory_order_relaxed); }

    // The slow-down h (0 full speed, 1 at rest) at stop amount p for a curve c and a step
    // quantiser q (0: no steps).
    static float rampShape(double p, float curve, float quantiser);

    // For inspection.
    double getStopAmount() const { return stopAmount_; }
    bool isStopped() const { return stopFlag_; }
    float getQuantiser() const { return quantiser_.load(std::memory_order_relaxed); }
    int32_t getRingLength() const { return ringLength_; }
    int32_t getWriteIndex() const { return writeIndex_; }
    int32_t getCaptureLength() const { return captureLength_; }
    int32_t getCaptureRemaining() const { return captureRemaining_; }
    int32_t getSincTaps() const { return sincTaps_; }
    int32_t getDownLengthSamples() const { return int32_t(1.0 / downStep_.load(std::memory_order_relaxed) + 0.5); }
    int32_t getFadeOutStart() const { return fadeOutStart_.load(std::memory_order_relaxed); }
    int32_t getUpLengthSamples() const { return upLength_.load(std::memory_order_relaxed); }
    int32_t getCrossfadeLength() const { return crossfadeLength_.load(std::memory_order_relaxed); }
    int32_t getCrossfadeStart() const { return crossfadeStart_; }
    int32_t getCrossfadeSpan() const { return crossfadeSpan_; }

protected:
    ~CFXTapeStop() override;

private:
    // The stereo state-variable low-pass after the tape; coefficients lag one frame.
    struct OutputFilter {
        float low[2] = {0.0f, 0.0f};
        float band[2] = {0.0f, 0.0f};
        float high[2] = {0.0f, 0.0f};
        float f = 0.0f;
        float d = 0.0f;
        float cutoff = 1.0f;
        float resonance = 0.0f;
        float drive = 0.0f;
        float gain = 1.0f;
        float rateScale = 1.0f;  // 44100 / sample rate
        bool firstRun = true;
    };

    enum class Ramp { kStop, kStart };

    // The derived parameter values one block runs on; parameter changes on other threads
    // rewrite them at any time.
    struct RampParameters {
        double downStep;
        int32_t fadeOutStart;
        double fadeOutStep;
        int32_t upLength;
        double upStep;
        double fadeInStep;
        int32_t crossfadeLength;
        float range;
        float volumeModifier;
        float downCurve;
        float upCurve;
        float filterAmount;
        float quantiser;
    };
    RampParameters snapshot() const;

    void recomputeRampValues();
    void recomputeQuantiser();
    void applyPendingChange(const RampParameters& values);
    void writeTape(const float* left, const float* right, int32_t frames);
    void runRamp(Ramp ramp, const RampParameters& values, float** inputs, float** outputs, int32_t frames);
    void mixCapture(float& left, float& right, double speed);
    void runOutputFilter(const RampParameters& values, float** outputs, int32_t frames, int mode);
    void clearFilterStates();
    void freeRing();
    void publishDisplayPosition();

    IFXEditor* editor_ = nullptr;
    float downLengthMs_ = 150.0f;
    float upLengthMs_ = 16.0f;  // Power Up Length + 15
    float downNormalized_ = 0.0f;
    float fadeInTimeMs_ = 0.0f;
    float crossfadeFactor_ = 0.0f;
    std::atomic<int32_t> crossfadeLength_{0};
    int32_t crossfadeStart_ = 0;
    int32_t crossfadeSpan_ = 0;
    std::atomic<float> range_{1.0f};
    bool stopFlag_ = false;
    std::atomic<float> volumeModifier_{0.0f};
    double stopAmount_ = 0.0;
    std::atomic<double> downStep_{1.0};
    std::atomic<float> downCurve_{0.0f};
    std::atomic<float> quantiser_{0.0f};
    std::atomic<int32_t> fadeOutStart_{0};
    std::atomic<double> fadeOutStep_{1.0};
    double gain_ = 1.0;
    std::atomic<int32_t> upLength_{0};
    std::atomic<double> fadeInStep_{1.0};
    bool fadeIn_ = false;
    std::atomic<double> upStep_{1.0};
    std::atomic<float> upCurve_{0.0f};
    float* ringStorage_[2] = {nullptr, nullptr};
    float* ring_[2] = {nullptr, nullptr};
    int32_t ringLength_ = 0;
    int32_t writeIndex_ = 0;
    double readPosition_ = 0.0;
    std::atomic<float> filterAmount_{0.0f};
    double filterEnvelope_ = 0.0;
    int32_t counter_ = 0;
    int32_t sincTaps_ = kDefaultSincTaps;
    float modulation_[kNumParameters][2] = {};
    OutputFilter filter_;
    Ostra::ParameterProperty* properties_[kNumParameters] = {};
    Ostra::ParameterProperty* stepSizeProperty_ = nullptr;
    CParameterProperty* lengthProperties_[2] = {nullptr, nullptr};
    CSettingStore settings_;
    Core::Threads::Lock* lock_ = nullptr;
    std::atomic<bool> pendingChange_{false};
    std::atomic<bool> requestedStop_{false};
    int32_t captureLength_ = 0;
    int32_t captureRemaining_ = 0;
    float capture_[2][kCaptureCapacity] = {};
    double capturePosition_ = 0.0;
    std::atomic<float> displayPosition_{-1.0f};
};
