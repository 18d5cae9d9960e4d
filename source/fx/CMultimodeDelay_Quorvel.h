#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CORE/Lock.h"
#include "libFX/CBiquadSection.h"
#include "libFX/CSampleHoldDecimator.h"
#include "libFX/CVibrato.h"
#include "source/fx/CSmoothedDelay_32.h"

namespace DSP_QRVL::DELAY_Quorvel {

// The stereo feedback delay behind the delay effect. One float buffer holds the rings of both
// channels; each feedback path runs through resonant peaks, a -2..2 limit, a one-pole band and a
// bit and rate reducer; each output passes a vibrato and a gliding extra delay (the shift). Ten
// modes decide how the channels share the rings.
//
// Threads: process runs on the audio thread under the plug-in's processing lock and takes no
// lock itself. Every setter that changes what process reads takes that same lock (handed over
// through setSharedLock; none is taken while it is null), so a change made on another thread
// waits for the running block. Buffers are allocated outside the lock and swapped in under it;
// the ring only grows. A ring that cannot grow raises std::bad_alloc out of the setter, which
// then leaves every length and buffer as it was.
class CMultimodeDelay_Quorvel {
public:
    enum Mode : int32_t {
        kMonoLR = 0,
        kStereo,
        kCrossOver,
        kPingPong,
        kStereo1ms,
        kStereo5ms,
        kStereo10ms,
        kPattern,
        kMonoL,
        kMonoR,
        kNumModes
    };

    static constexpr int32_t kNumPatterns = 12;
    static constexpr int32_t kShiftCapacity = 921600;  // samples per shift line, about 20.9 s
    static constexpr int32_t kVibratoMaxDelay = 65536;
    // Longest delay length in samples: every ring index stays within 32 bits.
    static constexpr int64_t kLongestDelay = int64_t(1) << 28;

    // Not real-time: allocates the ring for 100 ms at 44,100 Hz, the vibratos and the shift lines.
    CMultimodeDelay_Quorvel();
    ~CMultimodeDelay_Quorvel();
    CMultimodeDelay_Quorvel(const CMultimodeDelay_Quorvel&) = delete;
    CMultimodeDelay_Quorvel& operator=(const CMultimodeDelay_Quorvel&) = delete;

    // Two channel pointers each; a null input channel reads as silence. The outputs may be the
    // inputs. Writes nothing while there is no ring, nor in the modes that mix to mono (0, 3, 8,
    // 9) before setMaxBlockSize made their scratch buffer. Longer blocks than the maximum block
    // size are run in pieces.
    void process(float** inputs, float** outputs, int32_t frames);

    // Hz. Recomputes the delay length from 100 ms (set the time again afterwards); rates that are
    // not positive are ignored.
    void setSampleRate(float rate);
    // Not real-time: makes the scratch buffer of the mono sum.
    void setMaxBlockSize(int32_t frames);
    // Clears all sound state; lengths, indices, parameters and the tail flag stay. The rings read
    // as zero at once; their zeroing is spread over the blocks that follow (see clearRingsAhead).
    void reset();

    // ms; 0 (and anything below one sample) gives a delay of one sample.
    void setDelayTime(float ms);
    // Gain of the delayed sample in the feedback path; no limit is applied.
    void setFeedback(float amount);
    void setLPF(float hz);
    void setHPF(float hz);
    // 0..9 as in Mode; clears the one-pole and reducer states, not the rings.
    void setMode(int32_t mode);
    void setModRate(float hz);
    void setModDepth(float depth);
    // Base gain of the resonance peaks at the two filter frequencies; 0 is flat.
    void setResonance(float amount);
    void setFilterQ(float q);
    // -1..1: above 0 lowers the sample rate, below 0 the bit depth, 0 passes through.
    void setLoFi(float amount);
    // -1..1 of the delay length: above 0 delays the right output further, below 0 the left.
    void setShift(float amount);
    // Grows the ring to hold two sixteenth notes at this tempo.
    void reserveForTempo(float bpm);
    // Pattern lengths: kind 0..11 (larger kinds as 11, negative ones give no pattern) in units of
    // `unit` samples; a unit below 1 counts as 1. The delay length becomes the left length.
    void setPattern(int32_t kind, int32_t unit);
    // Pattern mode only: while on, the feedback is 0. Turning it on clears all sound state.
    bool setFeedbackKill(bool on);
    // The plug-in's processing lock, not owned; also handed to both shift lines.
    void setSharedLock(Core::Threads::Lock* lock);

    // True while the delayed sound may still be audible: fewer consecutive silent output frames
    // than the tail length (the delay length) since the last sound.
    bool getTailSamples() const { return tailFlag_; }
    // The delay block restarts the tail with true.
    void setTailFlag(bool running);

    // Names of the twelve patterns, "1-3" .. "5-5+1ms".
    static const char* const* getPatternNames();

    int32_t getDelayLength() const { return delayLength_; }
    int32_t getDoubleLength() const { return doubleLength_; }
    int32_t getTailLength() const { return tailLength_; }
    int32_t getPatternLeft() const { return patternLeft_; }
    int32_t getPatternRight() const { return patternRight_; }
    uint32_t getSilentRunCount() const { return silentRun_; }
    int32_t getMode() const { return mode_; }
    float getSampleRate() const { return sampleRate_; }
    float getFeedback() const { return feedback_; }
    bool getFeedbackKill() const { return feedbackKill_; }
    const float* getRingBuffer() const { return ring_.get(); }
    size_t getRingLength() const { return ringLength_; }
    int32_t getScratchLength() const { return scratchLength_; }
    float getShiftTarget(int channel) const { return channel == 0 ? shiftTargetL_ : shiftTargetR_; }

private:
    struct FreeBuffer {
        void operator()(float* buffer) const { std::free(buffer); }
    };
    using Buffer = std::unique_ptr<float[], FreeBuffer>;

    // The filter that shapes every write: a one-pole low-pass and a one-pole high-pass on it.
    struct OnePoleStage {
        float rate = 44100.0f;
        float kLP = 0.0f;
        float kHP = 0.0f;
        float lp[2] = {0.0f, 0.0f};
        float hp[2] = {0.0f, 0.0f};
        void clear();
    };

    // Everything one channel's feedback path and output run through.
    struct Channel {
        explicit Channel(int32_t vibratoDelay) : vibrato(vibratoDelay) {}
        DSP::FX::CVibrato vibrato;
        libFX::CBiquadSection lpfPeak;
        libFX::CBiquadSection hpfPeak;
        OnePoleStage stage;
        libFX::CSampleHoldDecimator reducer;
        CSmoothedDelay_32 shift;
    };

    // One sample of one channel at its ring position: returns the output and leaves the filtered
    // write in the cell for the reducer.
    static float step(Channel& ch, float* cell, float input, float feedback, bool limit);

    // Makes the ring buffer this many floats long at least.
    void growRing(size_t floats);
    // Delay length of `ms` at `rate`, at least 1; std::bad_alloc beyond kLongestDelay.
    static int32_t lengthForMs(double ms, double rate);
    // Floats the rings of every mode need for a delay length, with room for the longest offset.
    static size_t ringNeededFor(int32_t length, float rate);
    int32_t millisecond() const { return int32_t(double(sampleRate_) * 0.001); }
    // Samples the right ring of a stereo mode is longer than the left.
    int32_t rightOffset() const;
    void updateLengths(int32_t length);
    void setFilterFrequency(float hz, float& frequency, float OnePoleStage::*coefficient);
    void designPeaks();
    float peakGain(float hz) const;
    void clearSoundState();

    // The ring cells one channel index visits after a reset: a region of the ring walked
    // cyclically from `start`, of which this index is the first to reach `cells`.
    struct RingWalk {
        size_t base = 0;
        int32_t length = 1;
        int32_t start = 0;
        int32_t cells = 0;
        int32_t zeroed = 0;  // from start on
    };
    void beginRingClear();
    // Before a block of that many frames: zeroes what its indices visit first, and a share of
    // the cells no index visits.
    void clearRingsAhead(int32_t frames);
    void zeroWalk(RingWalk& walk, int32_t upTo);
    // Zeroes up to `budget` cells outside the walks' regions from the sweep position on.
    void sweepOutsideWalks(size_t budget);
    void finishRingClear();

    // The mode stage; the mono modes and PingPong run on a piece the scratch buffer holds.
    void fillMonoSum(const float* inL, const float* inR, int32_t frames);
    bool runMono(float* outL, int32_t frames);
    bool runSeparate(const float* inL, const float* inR, float* outL, float* outR, int32_t frames, int32_t extraRight);
    bool runShared(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);
    bool runPattern(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);
    void runShift(float* outL, float* outR, int32_t frames);
    void trackTail(const float* outL, const float* outR, int32_t frames);

    float sampleRate_ = 44100.0f;
    int32_t maxBlockSize_ = 512;
    Buffer ring_;  // zeroed on growth
    size_t ringLength_ = 0;
    Channel left_;
    Channel right_;
    float shiftAmountL_ = 0.0f;
    float shiftAmountR_ = 0.0f;
    float shiftTargetL_ = 0.0f;
    float shiftTargetR_ = 0.0f;
    int32_t delayLength_ = 4410;
    int32_t doubleLength_ = 8820;
    float lpfFrequency_ = 22000.0f;
    float hpfFrequency_ = 1.0f;
    int32_t indexL_ = 0;
    int32_t indexR_ = 4410;
    float baseTime_ = 100.0f;  // ms, for setSampleRate
    float feedback_ = 0.3f;
    int32_t mode_ = kPingPong;
    bool feedbackKill_ = false;
    int32_t patternLeft_ = 0;
    int32_t patternRight_ = 0;
    float resonance_ = 0.0f;
    float filterQ_ = 0.2f;
    bool tailFlag_ = true;
    int32_t tailLength_ = 4410;
    uint32_t silentRun_ = 0;
    Buffer scratch_;  // the mono sum of a block
    // Counts the changes of what decides which cells the indices visit (mode, lengths,
    // indices); one after a reset ends the spreading.
    uint32_t layoutChanges_ = 0;
    uint32_t clearLayout_ = 0;
    bool ringClearPending_ = false;
    RingWalk walks_[2];
    int32_t walkCount_ = 0;
    int64_t walkedFrames_ = 0;
    size_t sweepAt_ = 0;
    int32_t scratchLength_ = 0;  // frames it holds
    Core::Threads::Lock* sharedLock_ = nullptr;
};

}  // namespace DSP_QRVL::DELAY_Quorvel
