#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CORE/Lock.h"
#include "libFX/CBiquadSection.h"
#include "source/fx/CImpulseDataBlock.h"
#include "source/fx/CNChannelBuffer.h"
#include "source/fx/CStereoDelayLine.h"

class CPartitionedConvolver;

// The engine of the impulse effect: owns the impulse response (from a file or the "IMP_" block
// of the effect's state), brings it to 44,100 Hz, shapes it and splits it between a short-block
// head convolver and a long-block tail convolver, and renders the effect's chain around them.
//
// Threads: loading and preparation run on the thread that asks for them; the convolvers' impulse
// exchange and reset run under the owning effect's lock. process runs on the audio thread
// without that lock.
class CImpulseLoader {
public:
    enum Kind : int32_t {
        kInputGain = 0,
        kOutputGain,
        kDryWet,
        kPreDelay,
        kStereoWidth,
        kImpulsePitch,  // octaves
        kLowPass,
        kHighPass,
        kEnvStartLevel,
        kEnvAttackTime,
        kEnvAttackCurve,
        kEnvAttackLevel,
        kEnvReleaseTime,
        kEnvReleaseCurve,
        kEnvReleaseLevel,
        kImpulseGain,  // linear
        kMonoLevel,
        kMidBoost,
        kHighBoost,
        kNumKinds
    };

    // One row of the effect's parameter table, as the data block stores it.
    struct ParameterRow {
        const char* key;
        float minimum;
        float maximum;
        float defaultValue;
    };
    static const ParameterRow kRows[kNumKinds];

    static constexpr float kEngineRate = 44100.0f;
    static constexpr int32_t kHeadBlockSize = 2048;
    static constexpr int32_t kTailBlockSize = 16384;
    static constexpr int32_t kSilentLength = 512;
    static constexpr int32_t kPreDelayCapacity = 44100;
    static constexpr size_t kTitleSize = 256;
    static constexpr size_t kPathSize = 1024;

    // A smoothed value: the current one glides toward the target in process.
    struct Smoothed {
        float current;
        float target;
    };

    explicit CImpulseLoader(Core::Threads::Lock* lock = nullptr);
    ~CImpulseLoader();
    CImpulseLoader(const CImpulseLoader&) = delete;
    CImpulseLoader& operator=(const CImpulseLoader&) = delete;

    // The owning effect's lock, handed over after construction.
    void setLock(Core::Threads::Lock* lock) { m_Lock = lock; }
    void setSampleRate(float rate);
    // Sizes the work buffers; process renders longer calls in pieces of this size.
    void setBlockSize(int32_t frames);
    void setParameter(int32_t kind, float value);
    float getParameterValue(int32_t kind) const;
    void commitParameters();
    void reset();

    // True when the impulse was replaced. An unknown extension or a file that does not load, has
    // no usable rate or would not fit in memory leaves the engine as it was.
    bool loadImpulseFile(const char* path);
    void prepareConvolution();
    // The finished block, owned by the engine until the next build or load; null and 0 on failure.
    bool buildDataBlock(const uint8_t** block, int32_t* size);
    void loadDataBlock(const void* block, size_t size);

    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t n);

    // Replaces the impulse by `frames` frames at `rate`, converted to the engine rate. Sets the
    // failure flag when memory runs out. False for a rate that is not positive and finite or a
    // converted length above 32 bits; the engine then stays as it was.
    bool setImpulseSamples(const float* left, const float* right, uint32_t frames, double rate);

    // The chain's stages on given buffers (pairs of channels).
    static void applyGainStage(Smoothed& gain, const float* const in[2], float* const out[2], int32_t n);
    void applyPreDelayStage(const float* const in[2], float* const out[2], int32_t n);
    void applyFilterStage(float* const wet[2], int32_t n);
    void applyBoostStage(float* const wet[2], int32_t n);
    void applyWidthStage(float* const wet[2], int32_t n);
    void applyMixStage(float* const wet[2], const float* const dry[2], int32_t n);

    // The effect's convolution option, kept as a value; the tail always has its worker.
    void setConvolutionOption(int32_t option);
    int32_t getConvolutionOption() const { return m_ConvolutionOption; }

    float* const* getBuffer(int32_t* length) const
    {
        if (length)
            *length = m_Length;
        return m_Impulse;
    }
    int32_t getLength() const { return m_Length; }
    // What the last preparation gave the convolvers.
    int32_t getShapedLength() const { return m_ShapedLength; }
    float getPitchFactor() const { return m_PitchFactor; }
    float getAttackFraction() const { return m_AttackFraction; }
    const std::string& getFileTitle() const { return m_FileTitle; }
    const std::string& getFilePath() const { return m_FilePath; }
    float getFileSampleRate() const { return m_FileRate; }
    bool hasFailed() const { return m_Failed; }
    bool isTailInUse() const { return m_TailInUse; }
    const CPartitionedConvolver& getHeadConvolver() const { return *m_Head; }
    const CPartitionedConvolver& getTailConvolver() const { return *m_Tail; }
    const Smoothed& getPreDelay() const { return m_PreDelaySamples; }

private:
    void freeImpulse();
    void installSilentImpulse();
    void updatePreDelayTarget();
    void setMidFilterType();
    void renderBlock(const float* inL, const float* inR, float* outL, float* outR, int32_t n);

    float m_SampleRate = kEngineRate;
    float m_Values[kNumKinds] = {};

    Smoothed m_InputGain{1.0f, 1.0f};
    Smoothed m_OutputGain{1.0f, 1.0f};
    Smoothed m_Mix{0.2f, 0.2f};
    Smoothed m_Width{1.0f, 1.0f};
    Smoothed m_MonoLevel{1.0f, 1.0f};
    Smoothed m_LowPass{1.0f, 1.0f};
    Smoothed m_HighPass{0.0f, 0.0f};
    Smoothed m_ImpulseGain{1.0f, 1.0f};
    Smoothed m_PreDelaySamples{4096.0f, 4096.0f};
    float m_PreDelayMs = 50.0f;
    float m_LowState[2] = {};
    float m_HighState[2] = {};

    float m_Pitch = 0.0f;
    float m_PitchFactor = 1.0f;
    float m_StartLevel = 0.0f;
    float m_AttackFraction = 0.0f;
    float m_AttackLevel = 0.0f;
    float m_AttackCurve = 0.0f;
    float m_ReleaseFraction = 0.0f;
    float m_ReleaseLevel = 0.0f;
    float m_ReleaseCurve = 0.0f;

    float* m_Impulse[2] = {nullptr, nullptr};
    int32_t m_Length = 0;
    int32_t m_ShapedLength = 0;
    float m_FileRate = 0.0f;

    CNChannelBuffer m_ScaledInput;
    CNChannelBuffer m_PreDelayed;
    CNChannelBuffer m_Wet;
    CNChannelBuffer m_TailOutput;
    int32_t m_BlockSize = 0;
    CStereoDelayLine m_PreDelayLine{kPreDelayCapacity};
    CImpulseDataBlock m_DataBlock;

    std::string m_FileTitle = "no file";
    std::string m_FilePath = "no file";

    CPartitionedConvolver* m_Head = nullptr;
    CPartitionedConvolver* m_Tail = nullptr;
    std::atomic<bool> m_TailInUse{false};
    // Whether the head holds an impulse, kept here so that process need not read the
    // convolver's own count, which belongs to the loading thread.
    std::atomic<bool> m_HeadInUse{false};
    int32_t m_ConvolutionOption = 1;
    Core::Threads::Lock* m_Lock = nullptr;

    libFX::CBiquadSection m_MidFilter;
    libFX::CBiquadSection m_HighFilter;
    float m_MidBoost = 0.0f;
    float m_HighBoost = 0.0f;

    // Written by the loading thread, read by process.
    std::atomic<bool> m_Failed{false};
};
