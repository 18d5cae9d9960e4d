#pragma once

#include <atomic>
#include <cstdint>

// Stereo-linked feed-forward peak compressor with a fixed look-ahead. It compresses a wet pair
// in place and delays a dry pair by the same look-ahead so that the two can be mixed. The owning
// effect maps its parameter rows onto the numbered kinds of setParameter.
class FXCompressor {
public:
    enum ParameterKind : int32_t {
        kThreshold = 0,  // linear amplitude
        kRatio = 1,      // n:1; exactly 10 means 10,000:1
        kAttack = 2,     // ms
        kRelease = 3,    // ms
        kOutputGain = 4, // linear
        kMix = 6,        // wet share 0..1
        kBypass = 7,     // on at 0.5 and above
    };

    FXCompressor();
    virtual ~FXCompressor();
    FXCompressor(const FXCompressor&) = delete;
    FXCompressor& operator=(const FXCompressor&) = delete;

    // Recomputes the coefficients only; the owner sets the look-ahead length after it.
    void setSampleRate(float rate);
    // The largest frame count of one process call; clears the memories.
    void setBlockSize(int32_t frames);
    // The reset between playbacks: memories zeroed, level and gain back to 1.
    void clearBuffers();
    // Look-ahead in samples, the delay of both pairs; clears the memories.
    void setDelayLength(int32_t samples);
    void setParameter(int32_t kind, float value);
    // Returns the make-up factor before its floor of 1 (1 when off).
    float computeMakeupGain(bool on);
    // Adaptive release: the release time follows the gain reduction.
    void setMode(bool on);

    // n frames in place in all four buffers. The dry pair may be null; then it is neither
    // delayed nor mixed back. Longer calls than the block size run in block-size slices.
    void process(float* wetL, float* wetR, float* dryL, float* dryR, int32_t n);

    // Any thread: the editor's meter reads it while the audio thread writes it (relaxed).
    float getCurrentGain() const
    {
        return std::atomic_ref<float>(const_cast<float&>(m_CurrentGain)).load(std::memory_order_relaxed);
    }
    int32_t getDelayLength() const { return m_DelayLength; }
    float getMakeupGain() const { return m_MakeupGain; }
    float getKneeConstant() const { return m_Knee; }
    float getAdaptiveReleaseTime() const { return m_AdaptiveRelease; }
    bool isAdaptiveMode() const { return m_AdaptiveMode; }
    bool isAutoMakeup() const { return m_AutoMakeup; }

    // One-pole coefficient that leaves 1 % of a step after ms milliseconds; 0 for 0 ms.
    static float coefficient(float sampleRate, float ms);

private:
    void processSlice(float* wetL, float* wetR, float* dryL, float* dryR, int32_t n);
    void updateDetector(const float* wetL, const float* wetR, int32_t n);
    void delay(float* signal, float* memory, int32_t n);
    void updateCoefficients();
    void updateKnee();
    bool smoothingMoves();
    void resetState();
    void freeAll();
    void publishGain(float gain) { std::atomic_ref<float>(m_CurrentGain).store(gain, std::memory_order_relaxed); }

    float m_SampleRate = 44100.0f;
    int32_t m_BlockSize = 4096;
    int32_t m_DelayLength = 110;

    float m_ThresholdTarget = 1.0f, m_Threshold = 1.0f;
    float m_SlopeTarget = 2.0f, m_Slope = 2.0f;
    float m_OutputGainTarget = 1.0f, m_OutputGain = 1.0f;
    float m_MixTarget = 1.0f, m_Mix = 1.0f;
    float m_AttackTime = 5.0f, m_ReleaseTime = 50.0f;
    float m_DetectorAttack = 0.0f, m_DetectorRelease = 0.0f;
    float m_GainAttack = 0.0f, m_GainRelease = 0.0f;
    float m_Knee = 1.0f;
    float m_MakeupGain = 1.0f;
    bool m_AutoMakeup = true;
    bool m_AdaptiveMode = false;
    bool m_Bypass = false;

    float m_Level = 1.0f;
    float m_GainState = 1.0f;
    float m_CurrentGain = 1.0f;
    float m_AdaptiveRelease = 0.0f;
    float m_AdaptiveRise = 1.0f;
    float m_AdaptiveFall = 0.0f;

    float* m_Ring = nullptr;
    int32_t m_RingPosition = 0;
    int32_t m_RingLength = 0;
    float m_HeldMaximum = 0.0f;
    int32_t m_HoldCounter = -1;

    float* m_Detector = nullptr;
    float* m_Scratch = nullptr;
    float* m_WetDelayL = nullptr;
    float* m_WetDelayR = nullptr;
    float* m_DryDelayL = nullptr;
    float* m_DryDelayR = nullptr;
};
