#include "source/fx/CMultimodeDelay_Quorvel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace DSP_QRVL::DELAY_Quorvel {

namespace {

using Core::Threads::ScopedLock;
using libFX::CBiquadSection;

constexpr double kDenormalGuard = 1e-19;
constexpr float kSilence = 1e-10f;
constexpr float kLimit = 2.0f;
constexpr float kHighestLPF = 22000.0f;
// The low-pass peak sits higher than the high-pass one at the same resonance.
constexpr float kLowPassPeakScale = 2.455f;
constexpr int32_t kLongestOffsetMs = 10;
// Cells outside the walked regions that a block zeroes after a reset.
constexpr size_t kRingClearPerBlock = 8192;

// The peaks' direct form I with the denormal guard of the feedback path.
inline float peak(const CBiquadSection& f, CBiquadSection::ChannelState& s, float x)
{
    const float y = float(double(f.b0 * x + f.b1 * s.x1 + f.b2 * s.x2 - f.a1 * s.y1 - f.a2 * s.y2) + kDenormalGuard);
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

inline float inputAt(const float* channel, int32_t n) { return channel ? channel[n] : 0.0f; }

inline const float* offset(const float* channel, int32_t frames) { return channel ? channel + frames : nullptr; }

inline bool isSilent(float x) { return x >= -kSilence && x <= kSilence; }

float* allocateZeroed(size_t floats)
{
    void* block = std::calloc(floats, sizeof(float));
    if (!block)
        throw std::bad_alloc();
    return static_cast<float*>(block);
}

// Lp and Rp of each pattern kind in units; kinds 8 and up add a millisecond on the right.
constexpr int32_t kPatternUnits[CMultimodeDelay_Quorvel::kNumPatterns][2] = {
    {1, 3}, {2, 3}, {2, 5}, {3, 4}, {3, 5}, {3, 6}, {4, 5}, {7, 8}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
constexpr int32_t kFirstOffsetPattern = 8;

}  // namespace

void CMultimodeDelay_Quorvel::OnePoleStage::clear()
{
    lp[0] = lp[1] = 0.0f;
    hp[0] = hp[1] = 0.0f;
}

CMultimodeDelay_Quorvel::CMultimodeDelay_Quorvel()
    : left_(kVibratoMaxDelay),
      right_(kVibratoMaxDelay)
{
    const int32_t d = lengthForMs(baseTime_, sampleRate_);
    growRing(ringNeededFor(d, sampleRate_));
    updateLengths(d);
    for (Channel* ch : {&left_, &right_}) {
        ch->stage.clear();
        ch->reducer.setResolution(1.0f);
        ch->reducer.setRate(1.0f);
        ch->reducer.reset();
        ch->vibrato.setParameter(DSP::FX::CVibrato::kRate, 6.0f);
        ch->vibrato.setParameter(DSP::FX::CVibrato::kDepth, 50.0f);
        ch->shift.init();
        if (!ch->shift.allocate(kShiftCapacity))
            throw std::bad_alloc();
        ch->lpfPeak.init();
        ch->hpfPeak.init();
    }
    setLPF(kHighestLPF);
    setHPF(1.0f);
}

CMultimodeDelay_Quorvel::~CMultimodeDelay_Quorvel() = default;

const char* const* CMultimodeDelay_Quorvel::getPatternNames()
{
    static const char* const names[kNumPatterns] = {"1-3", "2-3", "2-5", "3-4", "3-5", "3-6",
                                                   "4-5", "7-8", "2-2+1ms", "3-3+1ms", "4-4+1ms", "5-5+1ms"};
    return names;
}

// ----------------------------------------------------------------------------------------------
// Lengths and buffers

int32_t CMultimodeDelay_Quorvel::lengthForMs(double ms, double rate)
{
    const double samples = ms * rate * 0.001;
    if (!(samples >= 1.0))  // 0, below one sample, negative or not a number
        return 1;
    if (samples >= double(kLongestDelay))
        throw std::bad_alloc();
    return int32_t(samples);
}

size_t CMultimodeDelay_Quorvel::ringNeededFor(int32_t length, float rate)
{
    return 4 * size_t(length) + size_t(int32_t(0.02 * double(rate) + 100.0));
}

void CMultimodeDelay_Quorvel::growRing(size_t floats)
{
    {
        ScopedLock hold(sharedLock_);
        if (ring_ && ringLength_ >= floats)
            return;
    }
    // Allocated outside the lock so that the audio thread does not wait for it; whichever
    // buffer ends up unused is freed outside it too.
    Buffer spare(allocateZeroed(floats));
    {
        ScopedLock hold(sharedLock_);
        if (!ring_ || ringLength_ < floats) {
            ring_.swap(spare);
            ringLength_ = floats;
            ringClearPending_ = false;  // the new ring is zero throughout
        }
    }
}

void CMultimodeDelay_Quorvel::updateLengths(int32_t length)
{
    ScopedLock hold(sharedLock_);
    ++layoutChanges_;
    indexR_ = length;
    tailLength_ = length;
    delayLength_ = length;
    indexL_ = 0;
    doubleLength_ = 2 * length;
}

void CMultimodeDelay_Quorvel::setDelayTime(float ms)
{
    const int32_t d = lengthForMs(ms, sampleRate_);
    growRing(ringNeededFor(d, sampleRate_));
    updateLengths(d);
}

void CMultimodeDelay_Quorvel::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    const int32_t d = lengthForMs(baseTime_, rate);
    growRing(ringNeededFor(d, rate));
    ScopedLock hold(sharedLock_);
    sampleRate_ = rate;
    updateLengths(d);
    for (Channel* ch : {&left_, &right_}) {
        ch->vibrato.setSampleRate(rate);
        ch->lpfPeak.setSampleRate(int32_t(rate));
        ch->hpfPeak.setSampleRate(int32_t(rate));
        const float scale = ch->stage.rate / rate;
        ch->stage.kLP *= scale;
        ch->stage.kHP *= scale;
        ch->stage.rate = rate;
    }
}

void CMultimodeDelay_Quorvel::setMaxBlockSize(int32_t frames)
{
    // At least one frame, so that a block always moves on.
    const int32_t length = std::max(frames, 1);
    Buffer spare(allocateZeroed(size_t(length) + 2));
    ScopedLock hold(sharedLock_);
    maxBlockSize_ = frames;
    scratch_.swap(spare);
    scratchLength_ = length;
}

void CMultimodeDelay_Quorvel::reserveForTempo(float bpm)
{
    if (!(bpm > 0.0f))  // no tempo reserves nothing
        return;
    const double sixteenthMs = 60.0 / double(bpm) * 4000.0 * 0.0625;
    const double samples = sixteenthMs * double(sampleRate_) * 0.001;
    if (!(samples < double(kLongestDelay)))
        throw std::bad_alloc();
    growRing(2 * size_t(samples));
}

void CMultimodeDelay_Quorvel::setPattern(int32_t kind, int32_t unit)
{
    // A swing share below minus a sixteenth makes the unit 0 or negative.
    const int64_t u = std::max(unit, 1);
    const int64_t ms = millisecond();
    int64_t lengthL = 0;
    int64_t lengthR = 0;
    if (kind >= 0) {
        const int32_t k = std::min(kind, kNumPatterns - 1);
        lengthL = kPatternUnits[k][0] * u;
        lengthR = kPatternUnits[k][1] * u + (k >= kFirstOffsetPattern ? ms : 0);
    }
    const int64_t longest = std::max(lengthL, lengthR);
    if (longest >= kLongestDelay)
        throw std::bad_alloc();
    // The delay length becomes the left length; the other modes' rings then reach 2 x d + 10 ms.
    const int32_t d = int32_t(std::max<int64_t>(lengthL, 1));
    growRing(std::max(2 * size_t(longest), 2 * size_t(d) + size_t(kLongestOffsetMs * ms)));
    ScopedLock hold(sharedLock_);
    ++layoutChanges_;
    patternLeft_ = int32_t(lengthL);
    patternRight_ = int32_t(lengthR);
    delayLength_ = d;
}

// ----------------------------------------------------------------------------------------------
// Parameters

void CMultimodeDelay_Quorvel::setFeedback(float amount)
{
    ScopedLock hold(sharedLock_);
    feedback_ = amount;
}

void CMultimodeDelay_Quorvel::setLPF(float hz) { setFilterFrequency(hz, lpfFrequency_, &OnePoleStage::kLP); }

void CMultimodeDelay_Quorvel::setHPF(float hz) { setFilterFrequency(hz, hpfFrequency_, &OnePoleStage::kHP); }

void CMultimodeDelay_Quorvel::setFilterFrequency(float hz, float& frequency, float OnePoleStage::*coefficient)
{
    ScopedLock hold(sharedLock_);
    // The peaks stay below half the rate; the one-pole coefficient sees only the 22 kHz limit.
    const float value = std::min(hz, kHighestLPF);
    frequency = std::min(value, sampleRate_ * 0.5f);
    for (Channel* ch : {&left_, &right_})
        ch->stage.*coefficient = value / (ch->stage.rate * 0.5f);
    designPeaks();
}

void CMultimodeDelay_Quorvel::setResonance(float amount)
{
    ScopedLock hold(sharedLock_);
    resonance_ = amount;
    designPeaks();
}

void CMultimodeDelay_Quorvel::setFilterQ(float q)
{
    ScopedLock hold(sharedLock_);
    filterQ_ = q;
    designPeaks();
}

float CMultimodeDelay_Quorvel::peakGain(float hz) const
{
    // The peaks fade out towards both ends of the band.
    float g = resonance_;
    if (hz < 100.0f)
        g *= (hz - 10.0f) / 90.0f;
    if (hz > 14000.0f)
        g *= 1.0f - (hz - 14000.0f) / 8051.0f;
    return g;
}

void CMultimodeDelay_Quorvel::designPeaks()
{
    const float lowPassGain = peakGain(lpfFrequency_) * kLowPassPeakScale;
    const float highPassGain = peakGain(hpfFrequency_);
    for (Channel* ch : {&left_, &right_}) {
        ch->lpfPeak.setup(CBiquadSection::kPeaking, lpfFrequency_, filterQ_, lowPassGain, false);
        ch->hpfPeak.setup(CBiquadSection::kPeaking, hpfFrequency_, filterQ_, highPassGain, false);
    }
}

void CMultimodeDelay_Quorvel::setMode(int32_t mode)
{
    ScopedLock hold(sharedLock_);
    ++layoutChanges_;
    mode_ = mode;
    for (Channel* ch : {&left_, &right_}) {
        ch->stage.clear();
        ch->reducer.reset();
    }
}

void CMultimodeDelay_Quorvel::setModRate(float hz)
{
    ScopedLock hold(sharedLock_);
    left_.vibrato.setParameter(DSP::FX::CVibrato::kRate, hz);
    right_.vibrato.setParameter(DSP::FX::CVibrato::kRate, hz);
}

void CMultimodeDelay_Quorvel::setModDepth(float depth)
{
    ScopedLock hold(sharedLock_);
    left_.vibrato.setParameter(DSP::FX::CVibrato::kDepth, depth);
    right_.vibrato.setParameter(DSP::FX::CVibrato::kDepth, depth);
}

void CMultimodeDelay_Quorvel::setLoFi(float amount)
{
    // Above 0 the rate falls with full resolution; below 0 the resolution with the full rate.
    const float rate = amount > 0.0f ? 1.0f - amount : 1.0f;
    const float bits = amount > 0.0f ? 1.0f : 1.0f + amount;
    ScopedLock hold(sharedLock_);
    for (Channel* ch : {&left_, &right_}) {
        ch->reducer.setResolution(bits);
        ch->reducer.setRate(rate);
    }
}

void CMultimodeDelay_Quorvel::setShift(float amount)
{
    ScopedLock hold(sharedLock_);
    shiftAmountR_ = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f;
    shiftAmountL_ = amount < 0.0f ? std::min(-amount, 1.0f) : 0.0f;
}

bool CMultimodeDelay_Quorvel::setFeedbackKill(bool on)
{
    ScopedLock hold(sharedLock_);
    if (on && !feedbackKill_)
        clearSoundState();
    feedbackKill_ = on;
    return true;
}

void CMultimodeDelay_Quorvel::setSharedLock(Core::Threads::Lock* lock)
{
    sharedLock_ = lock;
    left_.shift.lock = lock;
    right_.shift.lock = lock;
}

void CMultimodeDelay_Quorvel::setTailFlag(bool running)
{
    ScopedLock hold(sharedLock_);
    tailFlag_ = running;
}

void CMultimodeDelay_Quorvel::reset()
{
    ScopedLock hold(sharedLock_);
    clearSoundState();
}

void CMultimodeDelay_Quorvel::clearSoundState()
{
    if (ring_)
        beginRingClear();
    for (Channel* ch : {&left_, &right_}) {
        ch->shift.reset();
        ch->vibrato.resetSpread();
        ch->lpfPeak.resetState();
        ch->hpfPeak.resetState();
        ch->stage.clear();
        ch->reducer.reset();
    }
}

// ----------------------------------------------------------------------------------------------
// Clearing the rings in parts
//
// A note restarts the delay on the audio thread, and the ring may hold many seconds. Every
// index reads its cell before it writes it, so after a reset a cell only has to be zero when an
// index first reaches it: each block zeroes the cells its indices reach first, and a share of
// the cells that no index reaches, until the ring is clear. The output is the same as with the
// whole ring cleared at once. A change of the layout (mode, lengths, ring) zeroes what is left.

int32_t CMultimodeDelay_Quorvel::rightOffset() const
{
    // The right ring of the stereo modes is longer by this many milliseconds.
    const int32_t ms = mode_ == kStereo ? 0 : mode_ == kStereo1ms ? 1 : mode_ == kStereo5ms ? 5 : kLongestOffsetMs;
    return ms * millisecond();
}

void CMultimodeDelay_Quorvel::beginRingClear()
{
    // Everything counts as unclear again, also what an earlier reset's spreading left: its
    // cells are in the walks' regions or outside them, and both are zeroed anew.
    const int32_t d = delayLength_;
    walkCount_ = 0;
    auto walk = [this](size_t base, int32_t length, int32_t index, int32_t cells) {
        RingWalk& w = walks_[walkCount_++];
        w.base = base;
        w.length = length;
        w.start = index % length;
        w.cells = cells;
        w.zeroed = 0;
    };
    switch (mode_) {
    case kMonoLR:
    case kMonoL:
    case kMonoR:
        if (size_t(d) <= ringLength_)
            walk(0, d, indexL_, d);
        break;
    case kStereo:
    case kStereo1ms:
    case kStereo5ms:
    case kStereo10ms: {
        const int32_t lengthR = d + rightOffset();
        if (size_t(d) + size_t(lengthR) <= ringLength_) {
            walk(0, d, indexL_, d);
            walk(size_t(d), lengthR, indexR_, lengthR);
        }
        break;
    }
    case kCrossOver:
    case kPingPong:
        // One ring of 2d: each index is the first to reach the d cells before the other's start.
        if (2 * size_t(d) <= ringLength_) {
            walk(0, 2 * d, indexL_, d);
            walk(0, 2 * d, walks_[0].start + d, d);
        }
        break;
    case kPattern: {
        const size_t half = ringLength_ / 2;
        if (patternLeft_ >= 1 && patternRight_ >= 1 && size_t(patternLeft_) <= half &&
            half + size_t(patternRight_) <= ringLength_) {
            walk(0, patternLeft_, indexL_, patternLeft_);
            walk(half, patternRight_, indexR_, patternRight_);
        }
        break;
    }
    default:
        break;
    }
    clearLayout_ = layoutChanges_;
    walkedFrames_ = 0;
    sweepAt_ = 0;
    ringClearPending_ = true;
}

void CMultimodeDelay_Quorvel::zeroWalk(RingWalk& walk, int32_t upTo)
{
    float* region = ring_.get() + walk.base;
    while (walk.zeroed < upTo) {
        const int32_t at = (walk.start + walk.zeroed) % walk.length;
        const int32_t run = std::min(upTo - walk.zeroed, walk.length - at);
        std::memset(region + at, 0, size_t(run) * sizeof(float));
        walk.zeroed += run;
    }
}

void CMultimodeDelay_Quorvel::sweepOutsideWalks(size_t budget)
{
    while (budget > 0 && sweepAt_ < ringLength_) {
        size_t end = ringLength_;
        bool inside = false;
        for (int32_t k = 0; k < walkCount_; ++k) {
            const RingWalk& w = walks_[k];
            if (sweepAt_ >= w.base && sweepAt_ < w.base + size_t(w.length)) {
                sweepAt_ = w.base + size_t(w.length);
                inside = true;
            } else if (w.base > sweepAt_) {
                end = std::min(end, w.base);
            }
        }
        if (inside)
            continue;
        const size_t run = std::min(budget, end - sweepAt_);
        std::memset(ring_.get() + sweepAt_, 0, run * sizeof(float));
        sweepAt_ += run;
        budget -= run;
    }
}

void CMultimodeDelay_Quorvel::finishRingClear()
{
    for (int32_t k = 0; k < walkCount_; ++k)
        zeroWalk(walks_[k], walks_[k].cells);
    sweepOutsideWalks(ringLength_);
    ringClearPending_ = false;
}

void CMultimodeDelay_Quorvel::clearRingsAhead(int32_t frames)
{
    if (!ringClearPending_)
        return;
    if (layoutChanges_ != clearLayout_) {
        finishRingClear();
        return;
    }
    bool done = true;
    for (int32_t k = 0; k < walkCount_; ++k) {
        RingWalk& w = walks_[k];
        zeroWalk(w, int32_t(std::min<int64_t>(w.cells, walkedFrames_ + frames)));
        done = done && w.zeroed == w.cells;
    }
    walkedFrames_ += frames;
    sweepOutsideWalks(kRingClearPerBlock);
    ringClearPending_ = !(done && sweepAt_ >= ringLength_);
}

// ----------------------------------------------------------------------------------------------
// Processing

float CMultimodeDelay_Quorvel::step(Channel& ch, float* cell, float input, float feedback, bool limit)
{
    const float r = *cell;
    const float out = ch.vibrato.processSample(r);
    float x = r * feedback + input;
    x = peak(ch.lpfPeak, ch.lpfPeak.state[0], x);
    x = peak(ch.hpfPeak, ch.hpfPeak.state[0], x);
    if (limit)
        x = x <= -kLimit ? -kLimit : std::min(x, kLimit);
    OnePoleStage& s = ch.stage;
    s.lp[0] = float(double(s.lp[0]) + kDenormalGuard + double(x - s.lp[0]) * s.kLP);
    s.hp[0] = s.hp[0] + (s.lp[0] - s.hp[0]) * s.kHP;
    *cell = s.lp[0] - s.hp[0];
    return out;
}

void CMultimodeDelay_Quorvel::fillMonoSum(const float* inL, const float* inR, int32_t frames)
{
    float* sum = scratch_.get();
    for (int32_t n = 0; n < frames; ++n)
        sum[n] = (inputAt(inL, n) + inputAt(inR, n)) * 0.5f;
}

bool CMultimodeDelay_Quorvel::runMono(float* outL, int32_t frames)
{
    const int32_t d = delayLength_;
    if (size_t(d) > ringLength_)
        return false;
    const float* sum = scratch_.get();
    indexL_ %= d;
    float* ring = ring_.get();
    for (int32_t n = 0; n < frames; ++n) {
        float* cell = ring + indexL_;
        outL[n] = step(left_, cell, sum[n], feedback_, true);
        left_.reducer.processSample(*cell);
        if (++indexL_ == d)
            indexL_ = 0;
    }
    return true;
}

bool CMultimodeDelay_Quorvel::runSeparate(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                                          int32_t extraRight)
{
    const int32_t d = delayLength_;
    const int32_t lengthR = d + extraRight;
    if (size_t(d) + size_t(lengthR) > ringLength_)
        return false;
    indexL_ %= d;
    indexR_ %= lengthR;
    float* ringL = ring_.get();
    float* ringR = ringL + d;
    for (int32_t n = 0; n < frames; ++n) {
        float* cell = ringL + indexL_;
        outL[n] = step(left_, cell, inputAt(inL, n), feedback_, true);
        left_.reducer.processSample(*cell);
        if (++indexL_ == d)
            indexL_ = 0;
    }
    for (int32_t n = 0; n < frames; ++n) {
        float* cell = ringR + indexR_;
        outR[n] = step(right_, cell, inputAt(inR, n), feedback_, true);
        right_.reducer.processSample(*cell);
        if (++indexR_ == lengthR)
            indexR_ = 0;
    }
    return true;
}

bool CMultimodeDelay_Quorvel::runShared(const float* inL, const float* inR, float* outL, float* outR, int32_t frames)
{
    const int32_t d = delayLength_;
    const int32_t length = 2 * d;
    if (size_t(length) > ringLength_)
        return false;
    const bool pingPong = mode_ == kPingPong;
    float* ring = ring_.get();
    const float* sum = scratch_.get();
    indexL_ %= length;
    indexR_ = (indexL_ + d) % length;
    // Frame by frame, so that the right reads what the left wrote d frames before however long
    // the block is (channel after channel, a block longer than d would read the left's future).
    for (int32_t n = 0; n < frames; ++n) {
        float* cellL = ring + indexL_;
        outL[n] = step(left_, cellL, pingPong ? sum[n] : inputAt(inL, n), feedback_, true);
        left_.reducer.processSample(*cellL);
        if (++indexL_ == length)
            indexL_ = 0;
        float* cellR = ring + indexR_;
        outR[n] = step(right_, cellR, pingPong ? 0.0f : inputAt(inR, n), feedback_, true);
        right_.reducer.processSample(*cellR);
        if (++indexR_ == length)
            indexR_ = 0;
    }
    return true;
}

bool CMultimodeDelay_Quorvel::runPattern(const float* inL, const float* inR, float* outL, float* outR, int32_t frames)
{
    const int32_t lengthL = patternLeft_;
    const int32_t lengthR = patternRight_;
    const size_t half = ringLength_ / 2;
    // No pattern yet (or a negative kind): nothing to index.
    if (lengthL < 1 || lengthR < 1 || size_t(lengthL) > half || half + size_t(lengthR) > ringLength_)
        return false;
    indexL_ %= lengthL;
    indexR_ %= lengthR;
    float* ringL = ring_.get();
    float* ringR = ringL + half;
    const float feedback = feedbackKill_ ? 0.0f : feedback_;
    for (int32_t n = 0; n < frames; ++n) {
        float* cellL = ringL + indexL_;
        float* cellR = ringR + indexR_;
        outL[n] = step(left_, cellL, inputAt(inL, n), feedback, false);
        outR[n] = step(right_, cellR, inputAt(inR, n), feedback, false);
        // One phase: both channels are held at the same instants.
        left_.reducer.processStereo(*cellL, *cellR);
        if (++indexL_ == lengthL)
            indexL_ = 0;
        if (++indexR_ == lengthR)
            indexR_ = 0;
    }
    return true;
}

void CMultimodeDelay_Quorvel::runShift(float* outL, float* outR, int32_t frames)
{
    const int32_t length = mode_ == kPattern ? patternLeft_ : delayLength_;
    shiftTargetL_ = std::trunc(shiftAmountL_ * float(length));
    shiftTargetR_ = std::trunc(shiftAmountR_ * float(length));
    left_.shift.setDelay(shiftTargetL_);
    right_.shift.setDelay(shiftTargetR_);
    left_.shift.process(outL, frames);
    right_.shift.process(outR, frames);
}

void CMultimodeDelay_Quorvel::trackTail(const float* outL, const float* outR, int32_t frames)
{
    for (int32_t n = 0; n < frames; ++n) {
        if (!isSilent(outL[n]) || !isSilent(outR[n])) {
            silentRun_ = 0;
            break;
        }
        if (silentRun_ < UINT32_MAX)
            ++silentRun_;
    }
    tailFlag_ = int64_t(silentRun_) < int64_t(tailLength_);
}

void CMultimodeDelay_Quorvel::process(float** inputs, float** outputs, int32_t frames)
{
    if (!ring_ || frames <= 0)
        return;
    const bool mono = mode_ == kMonoLR || mode_ == kMonoL || mode_ == kMonoR || mode_ == kPingPong;
    if (mono && !scratch_)
        return;
    const float* inL = inputs ? inputs[0] : nullptr;
    const float* inR = inputs ? inputs[1] : nullptr;
    float* outL = outputs[0];
    float* outR = outputs[1];
    clearRingsAhead(frames);
    left_.vibrato.clearAhead();
    right_.vibrato.clearAhead();

    bool written = true;
    switch (mode_) {
    case kMonoLR:
    case kMonoL:
    case kMonoR:
    case kPingPong:
        // The mono sum goes through the scratch buffer, a piece of at most its length at a time.
        for (int32_t at = 0; at < frames && written; at += scratchLength_) {
            const int32_t piece = std::min(scratchLength_, frames - at);
            fillMonoSum(offset(inL, at), offset(inR, at), piece);
            written = mode_ == kPingPong ? runShared(nullptr, nullptr, outL + at, outR + at, piece)
                                         : runMono(outL + at, piece);
        }
        if (written && mode_ != kPingPong) {
            if (outR != outL)
                std::memcpy(outR, outL, size_t(frames) * sizeof(float));
            if (mode_ == kMonoL)
                std::memset(outR, 0, size_t(frames) * sizeof(float));
            else if (mode_ == kMonoR)
                std::memset(outL, 0, size_t(frames) * sizeof(float));
        }
        break;
    case kStereo:
    case kStereo1ms:
    case kStereo5ms:
    case kStereo10ms: {
        written = runSeparate(inL, inR, outL, outR, frames, rightOffset());
        break;
    }
    case kCrossOver:
        written = runShared(inL, inR, outL, outR, frames);
        break;
    case kPattern:
        written = runPattern(inL, inR, outL, outR, frames);
        break;
    default:
        break;  // not a mode: the outputs keep what they hold
    }
    if (!written) {
        // A layout the ring does not hold (no pattern yet) gives silence, never a read past it.
        std::memset(outL, 0, size_t(frames) * sizeof(float));
        std::memset(outR, 0, size_t(frames) * sizeof(float));
    }
    runShift(outL, outR, frames);
    trackTail(outL, outR, frames);
}

}  // namespace DSP_QRVL::DELAY_Quorvel
