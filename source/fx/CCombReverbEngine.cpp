/*
 * Turns a stereo signal into a reverb tail, one frame at a time. Setters store the raw settings,
 * and those that shape gain, feedback or damping go through update, which derives the working
 * values; process and processMix then read just the derived ones. Both run the same per-channel
 * network and share its delay lines, filter states and pre-delay, so each call continues the tail
 * the last one left. Process also counts silent frames, which the owner can compare with the tail
 * threshold.
 */
#include "source/fx/CCombReverbEngine.h"

#include <cmath>
#include <limits>

#include "source/fx/GlidingLineStep.h"

namespace {

constexpr float kUnitModulationRate = 2.33333f;  // Hz
constexpr float kAllpassFeedback = 0.5f;
constexpr float kFrozen = 0.5f;
constexpr float kNormalInputGain = 0.015f;

// Phase offsets come from a spread setting: out-of-range or undefined products are held to the
// int range instead of overflowing the conversion.
int32_t toOffset(double value)
{
    // Only NaN differs from itself, and converting NaN or an out-of-range value to an integer is
    // undefined.
    if (!(value == value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

bool isSound(float x)
{
    return x > CCombReverbEngine::kSilence || x < -CCombReverbEngine::kSilence;
}

}  // namespace

CCombReverbEngine::CCombReverbEngine(int32_t maxPreDelay)
{
    m_PreDelay.init(maxPreDelay > 0 ? maxPreDelay : 1);

    // All units share one array, handed out in consecutive slices. The lengths here must add up to
    // kStorageLength, which is built from the same length functions; a differing length would run
    // past the array or overlap a neighbour.
    float* slice = m_Storage;
    for (int32_t channel = 0; channel < 2; ++channel) {
        for (int32_t k = 0; k < kNumCombs; ++k) {
            const int32_t length = ModulatedUnitStorage::combLength(k, channel);
            m_Combs[channel][k].setStorage(slice, length);
            slice += length;
        }
        for (int32_t k = 0; k < kNumAllpasses; ++k) {
            const int32_t length = ModulatedUnitStorage::allpassLength(k, channel);
            m_Allpasses[channel][k].setStorage(slice, length);
            m_Allpasses[channel][k].setFeedback(kAllpassFeedback);
            slice += length;
        }
    }

    setWet(1.0f);
    setRoomSize(0.5f);
    setDamping(0.5f);
    setDry(0.0f);
    setWidth(1.0f);
    setMode(0.0f);
    setModulationRate(kUnitModulationRate);
    // Has to follow the storage assignment and a mode below the freeze point, since a frozen
    // engine ignores mute.
    mute();

    m_Equaliser1.init();
    m_Equaliser1.setup(libFX::CookbookBiquad::kPeaking, 250.0f, 0.2f, -5.0f, true);
    m_Equaliser2.init();
    m_Equaliser2.setup(libFX::CookbookBiquad::kPeaking, 14000.0f, 0.6f, 5.0f, true);
    m_ColourCoefficient = 0.0f;
}

CCombReverbEngine::~CCombReverbEngine()
{
    m_PreDelay.release();
}

void CCombReverbEngine::update()
{
    // The two gains always add up to the wet level: width 1 gives 1 and 0, width 0.5 gives 0.75
    // and 0.25, width 0 gives 0.5 and 0.5, which makes both wet outputs equal.
    m_Wet1 = (0.5f * m_Width + 0.5f) * m_Wet;
    m_Wet2 = 0.5f * (1.0f - m_Width) * m_Wet;
    if (m_Mode >= kFrozen) {
        // Freezing replaces the derived values only. Room size and damping keep their settings, so
        // leaving the mode brings them back.
        m_CombFeedback = 1.0f;
        m_CombDamping = 0.0f;
        m_InputGain = 0.0f;
    } else {
        m_CombFeedback = m_RoomSize;
        m_CombDamping = m_Damping;
        m_InputGain = kNormalInputGain;
    }
    for (auto& channel : m_Combs) {
        for (CModulatedComb& comb : channel) {
            comb.setFeedback(m_CombFeedback);
            comb.setDamping(m_CombDamping);
        }
    }
}

void CCombReverbEngine::setRoomSize(float value)
{
    // A value of 0.5 gives a feedback of 0.84. The result stays below 1 over the range 0 to 1, so
    // the combs decay.
    m_RoomSize = 0.28f * value + 0.7f;
    update();
}

void CCombReverbEngine::setDamping(float value)
{
    m_Damping = 0.4f * value;
    update();
}

void CCombReverbEngine::setWet(float value)
{
    m_Wet = value;
    update();
}

void CCombReverbEngine::setWidth(float value)
{
    m_Width = value;
    update();
}

void CCombReverbEngine::setMode(float value)
{
    m_Mode = value;
    update();
}

void CCombReverbEngine::setDry(float value)
{
    m_Dry = value;
}

void CCombReverbEngine::setColor(float value)
{
    const float square = value * value;
    // Written so that an undefined value also gives 0.
    m_ColourCoefficient = square > 0.0f ? (square < 1.0f ? square : 1.0f) : 0.0f;
}

void CCombReverbEngine::setPreDelaySamples(int32_t samples)
{
    m_PreDelayTarget = float(samples);
    // Added in 64 bits, because a delay near the integer maximum would overflow. A delay of 44100
    // gives a threshold of 44200.
    const int64_t threshold = int64_t(samples) + 100;
    m_TailThreshold = threshold > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                      : int32_t(threshold);
}

void CCombReverbEngine::setModulationDepth(float value)
{
    m_ModulationDepth = value;
    for (auto& channel : m_Combs)
        for (CModulatedComb& comb : channel)
            comb.setModulationDepth(value);
    for (auto& channel : m_Allpasses)
        for (CModulatedAllpass& allpass : channel)
            allpass.setModulationDepth(value);
}

void CCombReverbEngine::setSpread(float value)
{
    for (int32_t channel = 0; channel < 2; ++channel) {
        // Unit 0 always gets offset 0 for a finite value. A spread of 100.5 puts unit 3 at
        // int(301.5) = 301.
        for (int32_t k = 0; k < kNumCombs; ++k)
            m_Combs[channel][k].setPhaseOffset(toOffset(double(k) * double(value)));
        for (int32_t k = 0; k < kNumAllpasses; ++k)
            m_Allpasses[channel][k].setPhaseOffset(toOffset(double(k) * double(value)));
    }
}

void CCombReverbEngine::setModulationRate(float hz)
{
    for (auto& channel : m_Combs)
        for (CModulatedComb& comb : channel)
            comb.setModulationRate(hz);
    for (auto& channel : m_Allpasses)
        for (CModulatedAllpass& allpass : channel)
            allpass.setModulationRate(hz);
}

void CCombReverbEngine::mute()
{
    // A frozen tail is meant to be held, so it survives this call.
    if (m_Mode >= kFrozen)
        return;
    for (auto& channel : m_Combs)
        for (CModulatedComb& comb : channel)
            comb.mute();
    for (auto& channel : m_Allpasses)
        for (CModulatedAllpass& allpass : channel)
            allpass.mute();
    m_PreDelay.clear();
    m_Equaliser1.resetState();
    m_Equaliser2.resetState();
    m_ColourState = 0.0f;
    // Starting at the target avoids a pitch glide from an old delay when sound returns.
    m_SmoothedPreDelayTarget = m_PreDelayTarget;
}

float CCombReverbEngine::preDelayed(float mono, bool smoothTarget)
{
    // With no delay set the line is bypassed and not fed either. The negated test also sends an
    // undefined target this way.
    if (!(m_PreDelayTarget > 0.0f) || !m_PreDelay.buffer)
        return mono;
    double target = m_PreDelayTarget;
    if (smoothTarget) {
        const double smoothed = m_SmoothedPreDelayTarget;
        // Each frame covers 0.5 % of the remaining distance: from 0 towards 1000 the delay goes 5,
        // then 9.975. The slow approach turns a jump in the setting into a glide instead of a
        // click.
        m_SmoothedPreDelayTarget = float(smoothed + 1e-24 + (target - smoothed) * 0.005);
        target = m_SmoothedPreDelayTarget;
    }
    // Held one sample short of the line: from there on the read pair would straddle the newest
    // and the oldest sample and the delay would collapse to about one sample.
    return glidingLineStep(m_PreDelay, target, double(m_PreDelay.length - 1), mono);
}

float CCombReverbEngine::runChannel(int32_t channel, float x)
{
    float s = 0.0f;
    // The combs run in parallel on the same input and are summed; the allpasses then run in series
    // on that sum, each feeding the next.
    for (CModulatedComb& comb : m_Combs[channel])
        s += comb.process(x);
    for (CModulatedAllpass& allpass : m_Allpasses[channel])
        s = allpass.process(s);
    return s;
}

float CCombReverbEngine::equalise(int32_t channel, float x)
{
    // Both channels share the coefficients but have their own history, so this must run exactly
    // once per channel and frame. The output of the first section becomes the input of the second.
    for (libFX::CBiquadSection* eq : {&m_Equaliser1, &m_Equaliser2}) {
        libFX::CookbookBiquad::ChannelState& h = eq->state[channel];
        const float y = eq->b0 * x + eq->b1 * h.x1 + eq->b2 * h.x2 - eq->a1 * h.y1 - eq->a2 * h.y2 + 1e-19f;
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
        x = y;
    }
    return x;
}

void CCombReverbEngine::process(const float* inL, const float* inR, float* outL, float* outR, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        // Both inputs are read before either output is written, which is what lets the outputs be
        // the input buffers.
        const float dryL = inL[i];
        const float dryR = inR[i];
        const float b = preDelayed((dryL + dryR) * m_InputGain, true);
        float x = b;
        // At coefficient 0 the stage removes nothing and is skipped: its denormal guard would
        // otherwise pile up in the state as a DC offset that, through combs near full feedback,
        // keeps the silence counter from ever counting.
        if (m_ColourCoefficient > 0.0f) {
            // A one-pole low-pass follows the signal, and subtracting it leaves the high-pass. The
            // state is kept between blocks.
            m_ColourState = m_ColourState + 1e-19f + (b - m_ColourState) * m_ColourCoefficient;
            x = b - m_ColourState;
        }

        const float sL = runChannel(0, x);
        const float sR = runChannel(1, x);
        // Silence is judged on the raw network output, ahead of the equalisers and the wet and dry
        // gains, so a low wet level does not pass for an ended tail. One audible channel is enough
        // to restart the count.
        if (isSound(sL) || isSound(sR))
            m_SilenceCounter = 0;
        else if (m_SilenceCounter < std::numeric_limits<int32_t>::max())
            ++m_SilenceCounter;  // held at the top: a tail silent for days must not read as running

        const float eqL = equalise(0, sL);
        const float eqR = equalise(1, sR);
        // Each side gets its own channel by the first gain and the opposite one by the second.
        outL[i] = m_Wet1 * eqL + m_Wet2 * eqR + m_Dry * dryL;
        outR[i] = m_Wet1 * eqR + m_Wet2 * eqL + m_Dry * dryR;
    }
}

void CCombReverbEngine::processMix(const float* inL, const float* inR, float* outL, float* outR, int32_t n,
                                   int32_t stride)
{
    for (int32_t i = 0; i < n; ++i) {
        const float dryL = *inL;
        const float dryR = *inR;
        const float x = preDelayed((dryL + dryR) * m_InputGain, false);
        const float eqL = equalise(0, runChannel(0, x));
        const float eqR = equalise(1, runChannel(1, x));
        *outL += m_Wet1 * eqL + m_Wet2 * eqR + m_Dry * dryL;
        *outR += m_Wet1 * eqR + m_Wet2 * eqL + m_Dry * dryR;
        // For interleaved stereo the stride is 2 and each right pointer starts one sample after
        // its left one.
        inL += stride;
        inR += stride;
        outL += stride;
        outR += stride;
    }
}
