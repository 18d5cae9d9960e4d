/*
 * Drives a multimode delay engine from stored parameters and shapes its output. Free time,
 * division, swing and tempo all meet in applyTime, which derives the engine's delay from them. A
 * block runs in up to three stretches, a fade-out after a note, a fade-in after the engine reset
 * and the remainder, followed by width and mix over the whole block. The two fade counters outlive
 * the call, so a fade may span several blocks.
 */
#include "source/fx/libFXDelay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "libFX/TempoSyncEntry.h"

namespace libFX_Quorvel {

namespace {

using Core::Threads::ScopedLock;

constexpr float kListRounding = 0.02f;  // list values arrive as floats near whole numbers
constexpr uint32_t kSixteenth = 1;     // the division index of a sixteenth note

// The whole part of a value, held inside 32 bits; not a number gives 0.
int32_t wholePart(double value)
{
    // Only NaN differs from itself; std::clamp would let it through to the cast, which is
    // undefined for it.
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

libFXDelay::libFXDelay()
{
    // No parameter id changes these two settings.
    m_Engine.setModRate(5.0f);
    m_Engine.setFilterQ(1.0f);
}

libFXDelay::~libFXDelay() = default;

void libFXDelay::setSharedLock(Core::Threads::Lock* lock)
{
    // Only the pointer is kept, so the lock has to outlive this object or be replaced by null
    // first.
    m_SharedLock = lock;
    m_Engine.setSharedLock(lock);
}

void libFXDelay::setSampleRate(float rate)
{
    ScopedLock hold(m_SharedLock);
    CFXBase::setSampleRate(rate);
    m_Engine.setSampleRate(rate);
}

void libFXDelay::setMaxBlockSize(int32_t frames)
{
    CFXBase::setMaxBlockSize(frames);
    m_Engine.setMaxBlockSize(frames);
}

void libFXDelay::setTempo(float bpm)
{
    ScopedLock hold(m_SharedLock);
    // Stored in free time too, so that switching to sync later uses the current tempo.
    m_Tempo = bpm;
    if (!m_Synced)
        return;
    try {
        applyTime();
    } catch (const std::bad_alloc&) {
        // The engine keeps its buffers and lengths; the next tempo or time change tries again.
    }
}

int32_t libFXDelay::reset()
{
    ScopedLock hold(m_SharedLock);
    CFXBase::reset();
    m_Engine.reset();
    // A note fade still under way is dropped along with the echoes.
    m_FadeOutCounter = 0;
    m_FadeInCounter = 0;
    return 0;
}

int32_t libFXDelay::resetTail()
{
    ScopedLock hold(m_SharedLock);
    CFXBase::resetTail();
    m_Engine.setTailFlag(true);
    return 0;
}

void libFXDelay::onNote(int32_t frameOffset)
{
    ScopedLock hold(m_SharedLock);
    // process takes one off per frame and keeps full level down to 88. An offset of 10 gives 98:
    // frames 0 to 10 stay at full level, frame 11 has 87/88 and frame 97 the last 1/88. The upper
    // clamp keeps the sum from overflowing, and a negative offset starts the fade at once.
    m_FadeOutCounter = std::clamp(frameOffset, 0, INT32_MAX - kFadeFrames) + kFadeFrames;
}

void libFXDelay::applyTime()
{
    if (!m_Synced) {
        // With 500 ms and a swing of 0.25 the delay is 625 ms.
        m_Engine.setDelayTime(m_FreeTime + m_FreeTime * m_Swing);
        return;
    }
    const float tempo = m_Tempo;
    const float ms = libFX::tempoSyncToMs(uint32_t(m_DivisionIndex), tempo);
    const float swing = m_Swing * ms;
    // Comes before the pattern and the time are changed, so a std::bad_alloc raised here leaves
    // both as they were.
    m_Engine.reserveForTempo(tempo);
    // The pattern unit: a sixteenth note plus the swing share.
    const double unit = (double(libFX::tempoSyncToMs(kSixteenth, tempo)) + swing) * m_SampleRate * 0.001;
    // The swing share is taken from the chosen division, not from the sixteenth. At 120 bpm, a
    // quarter note (500 ms) with swing 0.1 adds 50 ms to the sixteenth's 125 ms; at 44,100 Hz that
    // is 7717.5, cut to 7717 frames.
    m_Engine.setPattern(m_DivisionIndex, wholePart(unit));
    m_Engine.setDelayTime(ms + swing);
}

void libFXDelay::setParameter(int32_t id, float value)
{
    // The kType and kSync cases call reset and setParameter while this is held, so the lock must
    // let its own thread enter again.
    ScopedLock hold(m_SharedLock);
    switch (id) {
    case kTime:
        m_FreeTime = value;
        m_Synced = false;
        applyTime();
        break;
    case kTimeSynced:
        // A value of 2.99 becomes 3.01 and is cut to 3. The flag below must be set before
        // applyTime, which branches on it.
        m_DivisionIndex = wholePart(double(value) + kListRounding);
        m_Synced = true;
        applyTime();
        break;
    case kFeedback:
        m_Feedback = value;
        m_Engine.setFeedback(value);
        break;
    case kType:
        m_Type = wholePart(double(value) + kListRounding);
        m_Engine.setMode(m_Type);
        // Until a type has been set, m_Width has no effect on the sound; nothing here switches the
        // stage off again.
        m_WidthStageOn = true;
        reset();
        break;
    case kLPF:
        m_LPF = value;
        m_Engine.setLPF(value);
        break;
    case kHPF:
        m_HPF = value;
        m_Engine.setHPF(value);
        break;
    case kMix:
        m_Mix = value;
        // Only the target moves; the mix at the end of process ramps towards it.
        m_GainPair.target = value;
        break;
    case kModDepth:
        m_ModDepth = value * 0.12f;
        m_Engine.setModDepth(m_ModDepth);
        break;
    case kResonance:
        m_Resonance = value * 6.0f;
        m_Engine.setResonance(m_Resonance);
        break;
    case kLoFi:
        // Bit reduction is the stronger effect: it gets the smaller share of the range.
        m_LoFi = value < 0.0f ? value * 0.12f : value * 0.6f;
        m_Engine.setLoFi(m_LoFi);
        break;
    case kFeedbackKill: {
        const bool on = value > 0.5f;
        // Only the change from off to on clears the engine, so sending "on" again does nothing,
        // and switching off later resumes without the old echoes.
        if (on && !m_KillSwitch)
            m_Engine.reset();
        m_KillSwitch = on;
        break;
    }
    case kSwing:
        // A full swing of 1 is stored as 0.5, making the delay one and a half times as long.
        m_Swing = value * 0.5f;
        applyTime();
        break;
    case kShift:
        m_Engine.setShift(value);
        break;
    case kWidth:
        m_Width = value;
        break;
    case kSync:
        // Goes through the two time cases with the stored values, so each mode returns with the
        // time or division it last had.
        if (value < 0.5f)
            setParameter(kTime, m_FreeTime);
        else
            setParameter(kTimeSynced, float(m_DivisionIndex));
        break;
    default:
        break;
    }
}

void libFXDelay::processFrame(const float* inL, const float* inR, float* outL, float* outR, int32_t frame)
{
    float* in[2] = {const_cast<float*>(inL + frame), const_cast<float*>(inR + frame)};
    float* out[2] = {outL + frame, outR + frame};
    m_Engine.process(in, out, 1);
}

void libFXDelay::process(float** input, float** output, int32_t frames, double /*value*/)
{
    // A bypassed block returns before the counters move, so a pending note fade waits until bypass
    // ends.
    if (frames <= 0 || passThroughWhenBypassed(input, output, frames))
        return;
    const float* inL = input[0];
    const float* inR = input[1];
    float* outL = output[0];
    float* outR = output[1];

    int32_t n = 0;
    // A note restart: full level up to the note's frame, then a linear fade to silence.
    while (m_FadeOutCounter > 0 && n < frames) {
        processFrame(inL, inR, outL, outR, n);
        const float g = m_FadeOutCounter >= kFadeFrames
                            ? 1.0f
                            : std::clamp(float(m_FadeOutCounter) / float(kFadeFrames), 0.0f, 1.0f);
        outL[n] *= g;
        outR[n] *= g;
        ++n;
        if (--m_FadeOutCounter == 0) {
            // Cleared after the last faded frame, where the level is down to 1/88, so cutting the
            // echoes is not heard as a click. The -1 ends this loop and leaves the rest of the
            // block to the fade-in.
            m_Engine.reset();
            m_FadeInCounter = kFadeFrames;
            m_FadeOutCounter = -1;
        }
    }
    // The input fades back into the cleared engine; with the kill switch on it passes unchanged.
    while (m_FadeInCounter > 0 && n < frames) {
        if (m_KillSwitch) {
            outL[n] = inL[n];
            outR[n] = inR[n];
        } else {
            // Rises from 0 at counter 88 to 87/88 at counter 1; the next frame enters at full
            // level.
            const float g = 1.0f - float(m_FadeInCounter) / float(kFadeFrames);
            // Scaled in a copy because the input itself is still needed as the dry signal of the
            // mix.
            float faded[2] = {inL[n] * g, inR[n] * g};
            processFrame(&faded[0], &faded[1], outL + n, outR + n, 0);
        }
        --m_FadeInCounter;
        ++n;
    }
    if (n < frames) {
        const int32_t rest = frames - n;
        if (m_KillSwitch) {
            if (outL != inL)
                std::memmove(outL + n, inL + n, size_t(rest) * sizeof(float));
            if (outR != inR)
                std::memmove(outR + n, inR + n, size_t(rest) * sizeof(float));
        } else {
            // No per-frame gain is left to apply, so the engine takes the remaining frames in one
            // call.
            float* in[2] = {const_cast<float*>(inL + n), const_cast<float*>(inR + n)};
            float* out[2] = {outL + n, outR + n};
            m_Engine.process(in, out, rest);
        }
    }

    if (m_WidthStageOn) {
        const float w = m_Width;
        for (int32_t i = 0; i < frames; ++i) {
            // Taken before either channel is overwritten. Left 1 and right 0 at width 0.5 give mid
            // 0.5, then 0.75 and 0.25. The stage also acts on input passed by the kill switch.
            const float mid = (outL[i] + outR[i]) * 0.5f;
            outL[i] = (outL[i] - mid) * w + mid;
            outR[i] = mid + (outR[i] - mid) * w;
        }
    }

    float* wet[2] = {outL, outR};
    // The input is read again here, after the output has been written, and carries neither the
    // fades nor the width change, so a note restart dips only the wet part.
    const float* dry[2] = {inL, inR};
    libFX::applyDryWetMixDoubled(m_GainPair, wet, dry, uint32_t(frames));
}

}  // namespace libFX_Quorvel
