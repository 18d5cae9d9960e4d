/*
 * Runs the stereo reverb on host blocks and keeps its delay network in step with its settings. A
 * setter stores a limited value and, where the network depends on it, reruns numbered update
 * steps: step 0 derives counts and base times from size, density and room type, and the later ones
 * turn these into lengths, gains and taps. process only reads the results, apart from the state it
 * carries between blocks: smoothed levels, ring positions, emphasis history and the silence count.
 * Its buffers come from setBlockSize, and m_BlockSize is 0 while they are being replaced or after
 * a failed allocation, which makes process return at once.
 */
#include "source/fx/CReverb_32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "source/fx/ReverbRandom.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kFullRate = 44100.0f;
constexpr float kLowRate = 22050.0f;
constexpr float kFilterDamping = 2.5f;
constexpr double kLevelSmoothing = 0.001;
constexpr float kDampingOff = 16000.0f;

// One row per room type; Z is the size, D the density.
struct ModeRow {
    float minCombSlope, minCombOffset;  // J = slope Z + offset, ms
    float combRatioSlope, combRatioOffset;  // K = slope Z + offset
    float combTerm;                     // N = int(6 Z) + int(term D) + 4
    float ramp;                         // F
    float allpassSlope, allpassOffset;  // R = slope Z + offset, ms
    float allpassTerm;                  // M = int(term D D)
    float diffuserGain;                 // k of the input diffuser's decay
    // What a change to this room type sets.
    float tapSpread, width, lateDelayMs;
};

// With size root 0.7071 and density 1, room type 0 gives a shortest comb of 25 * 0.7071 + 16.8 =
// 34.48 ms, a ratio of 2.91 and 4 + 6 + 4 = 14 comb pairs.
constexpr ModeRow kModes[3] = {
    {25.0f, 16.8f, 2.0f, 1.5f, 6.0f, 0.0f, 1.8f, 1.1f, 2.0f, 0.5f, 0.0f, 0.55f, 200.0f},
    {22.7f, 7.937f, 2.32f, 1.68f, 6.0f, 0.4f, 1.834f, 1.134f, 2.0f, 1.0f, 0.15f, 0.8f, 400.0f},
    {20.0f, 15.0f, 7.5f, 1.5f, 10.0f, 0.6f, 3.04f, 2.0f, 2.0f, 0.9f, 0.3f, 1.0f, 600.0f},
};

// NaN reads as the lower bound.
inline float clampf(float x, float lo, float hi)
{
    // fmax and fmin return the operand that is a number, whereas the comparisons in std::clamp
    // would let a NaN through into lengths and gains.
    return std::fmin(std::fmax(x, lo), hi);
}

inline float* allocateZeroed(int32_t n)
{
    // The trailing parentheses zero the array. A count of 0 or less and a failed allocation both
    // give null, so callers test the pointer; the memory is released with delete[].
    return n > 0 ? new (std::nothrow) float[size_t(n)]() : nullptr;
}

inline void zero(float* buffer, int32_t n)
{
    if (buffer && n > 0)
        std::memset(buffer, 0, size_t(n) * sizeof(float));
}

// The one-pole coefficient whose -3 dB point lies near fc: 2 - cos w - sqrt((3 - cos w)(1 - cos w)).
inline float onePoleFor(double fc, double fs)
{
    // The result falls as fc rises: 1 at 0 Hz, 0.268 at a quarter of the rate and 0.172 at half of
    // it. A smaller coefficient therefore means less damping, and 0 means none.
    const double c = std::cos(2.0 * kPi * fc / fs);
    return float(2.0 - c - std::sqrt((3.0 - c) * (1.0 - c)));
}

}  // namespace

CReverb_32::CReverb_32()
{
    // The short-circuit on made keeps isAllocated from being called on a null pointer, and one
    // failure stays recorded through the later loops.
    bool made = true;
    for (auto& comb : m_Combs) {
        comb.reset(new (std::nothrow) CComb_32(kCombCapacity));
        made = made && comb && comb->isAllocated();
    }
    for (auto& allpass : m_Allpasses) {
        allpass.reset(new (std::nothrow) CAllpass_32);
        made = made && allpass;
    }
    for (auto& line : m_PreDelay) {
        line.reset(new (std::nothrow) CDelay_32(kPreDelayCapacity));
        made = made && line && line->isAllocated();
    }
    m_Pattern.reset(new (std::nothrow) CPattern_32);
    m_InputDiffuser.reset(new (std::nothrow) CStereoModDelay_32);
    m_LateDiffuser.reset(new (std::nothrow) CStereoModDelay_32);
    made = made && m_Pattern && m_Pattern->isAllocated() && m_InputDiffuser && m_InputDiffuser->isAllocated() &&
           m_LateDiffuser && m_LateDiffuser->isAllocated();
    // Leaves before any setter runs, because the setters use the members without null checks.
    if (!made)
        return;
    m_Valid = true;

    // The starting markers (mode 1, quality -1) differ from the targets, so both changes below
    // run in full.
    m_Pattern->setSize(m_Size);
    // Comes before the mode and damping calls, which need the internal rate. The block size is
    // still 0 here, so no work buffers are made yet.
    setQuality(1);
    setMode(0);
    setDampingFrequency(m_DampFrequency);
    setDecayTime(m_DecayTime);
    runUpdates(0, 7);
    reset();
}

CReverb_32::~CReverb_32()
{
    // The combs still exist at this point, as members are destroyed after the body, so they can be
    // detached from the rings.
    freeBuffers();
}

void CReverb_32::freeBuffers()
{
    // The combs hold plain pointers into the rings, so they let go before the rings are deleted.
    // The null test serves an engine whose construction failed part of the way.
    for (auto& comb : m_Combs)
        if (comb)
            comb->setRing(nullptr, 0);
    for (float** set : {m_Scratch, m_Work, m_Early, m_Accumulator, m_Ring}) {
        for (int32_t c = 0; c < 2; ++c) {
            // Deleting null does nothing and each slot is emptied afterwards, so repeated calls do
            // no harm. m_BlockSize is left as it is; setBlockSize zeroes it before calling here.
            delete[] set[c];
            set[c] = nullptr;
        }
    }
    m_ScratchFrames = 0;
    m_InternalFrames = 0;
}

// ---- updates ---------------------------------------------------------------------------------

void CReverb_32::updateStructure()
{
    // Supplies the counts and base times that steps 1 to 4 read, so it has to run before them
    // whenever size, density or room type changes.
    const ModeRow& row = kModes[std::clamp(m_Mode, 0, 2)];
    const float z = m_Size;
    const float d = m_Density;
    m_MinCombMs = row.minCombSlope * z + row.minCombOffset;
    m_CombRatio = row.combRatioSlope * z + row.combRatioOffset;
    // The largest case is room type 2 at size root 0.99: int(5.94) + 10 + 4 = 19 pairs, well below
    // the 40 that the array holds.
    m_CombPairs = std::clamp(int32_t(6.0f * z) + int32_t(row.combTerm * d) + 4, 1, kNumCombs / 2);
    m_RampAmount = row.ramp;
    m_AllpassMs = row.allpassSlope * z + row.allpassOffset;
    m_AllpassPairs = std::clamp(int32_t(row.allpassTerm * d * d), 0, kNumAllpasses / 2);
    m_DiffuserGain = row.diffuserGain;
    // With the balance at 0.3 this is 0.6 * 0.7 = 0.42, the share of the early reflections that
    // process mixes in beside the combs.
    m_EarlyLevel = 0.6f * (1.0f - m_EarlyBalance);
}

void CReverb_32::updateCombLengths()
{
    const int32_t n = m_CombPairs;
    const int32_t count = 2 * n;
    const double fs = m_InternalRate;
    const double j = m_MinCombMs;
    const double k = m_CombRatio;
    int32_t lengths[kNumCombs] = {};
    ReverbRandom random;
    // A geometric series from J towards J K, each value jittered by as much as the previous
    // one lay from its own point; past the stereo share both combs of a pair get one length.
    const int32_t sharedFrom = 2 * int32_t(float(n) * m_StereoSpread);
    // Starting at J makes the first jitter vanish, since g equals h there. The first length is
    // thus J itself: 34.48 ms at 44,100 Hz gives 1520 samples.
    double h = j;
    for (int32_t i = 0; i < count;) {
        const double g = j * std::pow(k, double(i) / double(count));
        const double r = double(random.next()) / double(ReverbRandom::kMax);
        h = (r - 0.5) * 2.0 * (g - h) + g;
        const int32_t length = int32_t(0.001 * fs * h);
        lengths[i] = length;
        if (i >= sharedFrom && i + 1 < count) {
            lengths[i + 1] = length;
            i += 2;
        } else {
            i += 1;
        }
    }
    // Deals the rising lengths out so that neighbouring comb pairs differ widely. With 14 pairs t
    // is 4: pairs 0 to 3 take entries (0,1), (6,7), (12,13), (18,19), pairs 4 to 7 take (3,2),
    // (9,8) and so on, pairs 8 to 11 take (4,5), (10,11) and so on, and the last two take (25,24)
    // and (27,26). Each entry is used once, and some pairs are turned round so that the left side
    // does not always get the earlier one.
    const int32_t t = n / 3;
    for (int32_t pair = 0; pair < n; ++pair) {
        int32_t left;
        int32_t right;
        if (pair < t) {
            left = 6 * pair;
            right = 6 * pair + 1;
        } else if (pair < 2 * t) {
            left = 6 * (pair - t) + 3;
            right = 6 * (pair - t) + 2;
        } else if (pair < 3 * t) {
            left = 6 * (pair - 2 * t) + 4;
            right = 6 * (pair - 2 * t) + 5;
        } else {
            left = 2 * pair + 1;
            right = 2 * pair;
        }
        m_Combs[2 * pair]->setLength(lengths[left]);
        m_Combs[2 * pair + 1]->setLength(lengths[right]);
    }
    // Combs that dropped out of use are emptied here, so that they hold no old signal when a later
    // change brings them back. The flag spares those already empty.
    for (int32_t i = count; i < kNumCombs; ++i)
        if (!m_Combs[i]->cleared)
            m_Combs[i]->clear();
    // The input diffuser grows with the room: at size root 0.7071 the scale is 1.236 and the two
    // delays become about 380 and 283.
    const float scale = 0.9f * m_Size + 0.6f;
    m_InputDiffuser->setDelays(307.0f * scale, 229.0f * scale);
}

void CReverb_32::updateDecayGains()
{
    // Needs the pair count and shortest comb time from step 0. That time is above 0 in each room
    // type and the decay time is at least 0.01 s, so the divisions hold.
    const double fs = m_InternalRate;
    const double c = double(m_MinCombMs) / 1000.0;
    const double t = m_DecayTime;
    // Each loop falls by 60 dB in its time: per sample, 10^(-3 c / time) over c seconds.
    const double combStep = std::pow(std::pow(10.0, -3.0 * c / t), 1.0 / (fs * c));
    // The late diffuser dies away in a fifth of the decay time, 0.36 s for a decay of 1.8 s.
    const double lateStep = std::pow(std::pow(10.0, -3.0 * c / (0.2 * t)), 1.0 / (fs * c));
    // Here the room type's gain k is applied once per shortest comb time on top of the decay, so
    // the comb time does not cancel out as it does in the two steps above. The diffuser's own
    // decay is capped at 1 s however long the reverb is.
    const double inputStep =
        std::pow(double(m_DiffuserGain) * std::pow(10.0, -3.0 * c / std::min(1.0, 0.2 * t)), 1.0 / (fs * c));
    // Only combs in use get a decay, so a change that raises the pair count has to run this step
    // again.
    const int32_t active = 2 * m_CombPairs;
    for (int32_t i = 0; i < active; ++i)
        m_Combs[i]->setDecay(m_CombDamp, combStep);
    m_LateDiffuser->setFeedback(m_DiffuserDamp, lateStep);
    m_InputDiffuser->setFeedback(m_DiffuserDamp, inputStep);
    // For 1.8 s and a shortest comb of 34.48 ms this is the mean of 0.876 and 0.516, about 0.696.
    // updateOutputGain divides by it, so it must follow this step.
    m_MeanDecayGain = float((std::pow(10.0, -3.0 * c / t) + std::pow(10.0, -3.0 * c / (0.2 * t))) * 0.5);
}

void CReverb_32::updateCombTaps()
{
    const int32_t n = m_CombPairs;
    const double fs = m_InternalRate;
    // At 44,100 Hz and size root 0.7071 the ramp is about 7071 samples long; it shrinks with the
    // room and with the rate.
    const int32_t rampLength = int32_t(m_Size * 10.0f / 44.1f * float(fs));
    for (int32_t pair = 0; pair < n; ++pair) {
        // Later pairs read further back in the input ring. At 44,100 Hz with spread 0.15 and 14
        // pairs, pair 13 gets int(20000 * 13 / 14 * 0.15) = 2785 samples. The offset stays below
        // 0.454 of the rate even at full spread, inside a ring of at least 0.6 of it.
        const int32_t offset = int32_t(fs * (20.0 * pair / 44.1) / n * double(m_TapSpread));
        for (int32_t side = 0; side < 2; ++side) {
            CComb_32& comb = *m_Combs[2 * pair + side];
            comb.setGainOffset(0.0f);
            comb.setRamp(m_RampAmount, rampLength);
            // The offset counts from the side's present write position, which process moves on
            // with each frame.
            comb.setInputTap(offset, m_RingPosition[side]);
        }
    }
}

void CReverb_32::updateAllpassLengths()
{
    const int32_t m = m_AllpassPairs;
    const double fs = m_InternalRate;
    const double r = m_AllpassMs;
    int32_t lengths[kNumAllpasses / 2] = {};
    ReverbRandom random;
    // The lengths climb from r towards r times the ratio, each step off by up to 0.135 ms either
    // way. Room type 0 at size root 0.7071 starts at 2.37 ms, or 104 samples at 44,100 Hz.
    double a = r;
    for (int32_t k = 0; k < m; ++k) {
        lengths[k] = int32_t(0.001 * fs * a);
        a += (double(m_AllpassRatio) * r - r) / m - 0.135 + 0.27 * double(random.next()) / ReverbRandom::kMax;
    }
    // Shuffles the lengths so that the chain does not run from short to long.
    for (int32_t k = 0; k < m; ++k) {
        // A draw of kMax would name the element past the end.
        const int32_t other = std::min(m - 1, int32_t(double(random.next()) / ReverbRandom::kMax * m));
        std::swap(lengths[k], lengths[other]);
    }
    for (int32_t k = 0; k < m; ++k) {
        m_Allpasses[2 * k]->setLength(lengths[k]);
        int32_t right = lengths[k];
        // Nearly full width gives the right side up to 100 more samples than the left, which sets
        // the two chains apart; otherwise both sides get equal lengths.
        if (m_Width > 0.9f)
            right += int32_t(double(random.next()) / ReverbRandom::kMax * 100.0);
        m_Allpasses[2 * k + 1]->setLength(right);
    }
    for (int32_t i = 2 * m; i < kNumAllpasses; ++i)
        if (!m_Allpasses[i]->cleared)
            m_Allpasses[i]->clear();
}

void CReverb_32::updateAllpassCoefficients()
{
    for (auto& allpass : m_Allpasses)
        allpass->setCoefficient(-0.5f);
}

void CReverb_32::updateFilters()
{
    const float fs = m_InternalRate;
    // Limits the stored value again because the rate may have dropped since it was set. A high cut
    // of 15,000 Hz runs at 10,584 Hz in low quality, while the stored value stays and returns with
    // the full rate.
    const float highCut = std::min(0.48f * fs, std::max(200.0f, m_HighCutHz));
    const float lowCut = std::clamp(m_LowCutHz, 20.0f, 10000.0f);
    for (int32_t c = 0; c < 2; ++c) {
        m_LowPass[c].setLowPass(highCut, kFilterDamping);
        m_HighPass[c].setHighPass(lowCut, kFilterDamping);
    }
}

void CReverb_32::updateModulation()
{
    const float mu = m_Modulation;
    // Depth grows up to 0.6 and then stays at 1.2, where both branches meet. Beyond that point
    // only the rate rises, to 1.16 times at full modulation.
    float h = mu <= 0.6f ? 2.0f * mu : 1.2f;
    float r = mu <= 0.6f ? 1.0f : 1.0f + 0.4f * (mu - 0.6f);
    if (mu == 0.0f)
        h = r = 0.0f;
    m_InputDiffuser->setRates(0.19f * r, 0.23f * r);
    m_InputDiffuser->setDepths(0.18f * h, 0.21f * h);
    m_LateDiffuser->setRates(0.45f * r, 0.35f * r);
    m_LateDiffuser->setDepths(0.13f * h, 0.18f * h);
}

void CReverb_32::runUpdates(int32_t first, int32_t last)
{
    // Steps run in ascending order because the later ones read what the earlier ones wrote. The
    // wet gain is worked out anew after each call, whichever steps ran.
    for (int32_t u = first; u <= last; ++u) {
        switch (u) {
        case 0:
            updateStructure();
            break;
        case 1:
            updateCombLengths();
            break;
        case 2:
            updateDecayGains();
            break;
        case 3:
            updateCombTaps();
            break;
        case 4:
            updateAllpassLengths();
            break;
        case 5:
            updateAllpassCoefficients();
            break;
        case 6:
            updateFilters();
            break;
        case 7:
            updateModulation();
            break;
        default:
            break;
        }
    }
    updateOutputGain();
}

void CReverb_32::updateOutputGain()
{
    const double t = m_DecayTime;
    // The floor keeps the division below finite should the mean gain have rounded to 0.
    const double mean = std::max(double(m_MeanDecayGain), std::numeric_limits<double>::min());
    // The exponential equals 4 exp(-1.3375 t), so short decays are lifted and long ones tend to 1.
    // For 1.8 s and a mean gain of 0.696 the result is about 1.40.
    const double norm = std::sqrt((1.0 + std::exp(1.38629 - 1.3375 * t)) / mean);
    m_EnergyNorm = float(norm);
    // More pairs lower the gain, since their outputs add up. Room type 0 with 14 pairs, size root
    // 0.7071 and a 1.8 s decay comes to about 0.055.
    m_WetGain = float(norm * (0.4 + 0.2 * m_TapSpread) * (1.0 + 1.2 * m_RampAmount) * (0.5 + 0.5 * m_Size) *
                      (0.3 * m_EarlyBalance + 0.7) * 3.5 / (10.0 + m_CombPairs));
}

// ---- operations ------------------------------------------------------------------------------

void CReverb_32::process(float** in, float** out, int32_t frames, bool replace)
{
    const int32_t blockSize = m_BlockSize;
    // A block longer than the one set would overrun the buffers, so it is refused and the outputs
    // stay untouched, even with replace on.
    if (blockSize <= 0 || frames > blockSize || frames <= 0 || !in || !out || !in[0] || !out[0] || !out[1])
        return;
    float* const outL = out[0];
    float* const outR = out[1];

    // Dry sources; one that is also an output is kept aside before the outputs change.
    auto aside = [&](const float* source, int32_t channel) -> const float* {
        if (source != outL && source != outR)
            return source;
        std::memcpy(m_Scratch[channel], source, size_t(frames) * sizeof(float));
        return m_Scratch[channel];
    };
    // Both channels are set aside before anything is written, because the dry signal is read again
    // at the very end, after the outputs were zeroed and the wet signal added.
    const float* dryL = aside(in[0], 0);
    const float* dryR = in[1] ? aside(in[1], 1) : dryL;
    if (replace) {
        std::memset(outL, 0, size_t(frames) * sizeof(float));
        std::memset(outR, 0, size_t(frames) * sizeof(float));
    }

    float* workL = m_Work[0];
    float* workR = m_Work[1];
    float* earlyL = m_Early[0];
    float* earlyR = m_Early[1];
    float* accL = m_Accumulator[0];
    float* accR = m_Accumulator[1];
    const bool converting = m_InputConverter[0].isReady();
    int32_t n;
    if (converting) {
        // The left channel's count stands for both sides; the two converters get the same rates
        // and buffer sizes throughout.
        n = m_InputConverter[0].processCount(dryL, workL, frames);
        m_InputConverter[1].processCount(dryR, workR, frames);
    } else {
        n = std::min(frames, m_InternalFrames);
        std::memcpy(workL, dryL, size_t(n) * sizeof(float));
        std::memcpy(workR, dryR, size_t(n) * sizeof(float));
    }
    // The early stage holds one frame beyond a full block's share, as do the output converters.
    n = std::clamp(n, 0, m_InternalFrames - 10);

    m_PreDelay[0]->process(workL, workL, n);
    m_PreDelay[1]->process(workR, workR, n);
    if (m_Modulation > 0.0f)
        m_InputDiffuser->process(workL, workR, workL, workR, n);
    // The early signal goes to buffers of its own because it is used twice, as input of the late
    // diffuser and directly in the wet mix further down.
    m_Pattern->process(workL, workR, earlyL, earlyR, n);
    m_LateDiffuser->process(earlyL, earlyR, accL, accR, n);

    // Cross-mix and pre-emphasis into the comb input rings, written backwards.
    {
        const float wetGain = m_WetGain;
        // With a cross mix of 1 each side feeds only its own ring; with 0 both rings get half of
        // each side, which is mono. The two shares always add up to the wet gain.
        const float c = (0.5f * m_CrossMix + 0.5f) * wetGain;
        const float other = wetGain - c;
        float* const ringL = m_Ring[0];
        float* const ringR = m_Ring[1];
        const int32_t last = m_RingLength - 1;
        // Keeps the index inside the ring before the first write; the loop then wraps from 0 to
        // the last element.
        int32_t posL = std::clamp(m_RingPosition[0], 0, last);
        int32_t posR = std::clamp(m_RingPosition[1], 0, last);
        float prevO = m_EmphasisHistory[0];
        float prevP = m_EmphasisHistory[1];
        for (int32_t i = 0; i < n; ++i) {
            const float o = c * accL[i] + other * accR[i];
            const float p = other * accL[i] + c * accR[i];
            // The weights add up to 1, so steady signals pass unchanged while the highest
            // frequencies are doubled. The previous value is carried over from block to block,
            // which avoids a jump at the seams.
            ringL[posL] = 1.5f * o - 0.5f * prevO;
            ringR[posR] = 1.5f * p - 0.5f * prevP;
            prevO = o;
            prevP = p;
            if (--posL < 0)
                posL = last;
            if (--posR < 0)
                posR = last;
        }
        m_EmphasisHistory[0] = prevO;
        m_EmphasisHistory[1] = prevP;
        m_RingPosition[0] = posL;
        m_RingPosition[1] = posR;
    }

    // The late diffuser's output is in the rings by now, so its buffers serve again as the sums to
    // which the comb pairs add.
    std::memset(accL, 0, size_t(n) * sizeof(float));
    std::memset(accR, 0, size_t(n) * sizeof(float));
    const int32_t pairs = std::clamp(m_CombPairs, 0, kNumCombs / 2);
    for (int32_t k = 0; k < pairs; ++k) {
        // Every other two pairs swap sides, so neither side gets all the short combs.
        const bool swapped = (k % 4) >= 2;
        CComb_32::processPair(*m_Combs[2 * k], swapped ? accR : accL, *m_Combs[2 * k + 1], swapped ? accL : accR, n);
    }
    const int32_t allpassPairs = std::clamp(m_AllpassPairs, 0, kNumAllpasses / 2);
    for (int32_t k = 0; k < allpassPairs; ++k) {
        m_Allpasses[2 * k]->process(accL, accL, n);
        m_Allpasses[2 * k + 1]->process(accR, accR, n);
    }

    {
        const float norm = m_EnergyNorm;
        const float early = m_EarlyLevel;
        const double target = m_WetTarget;
        double level = m_WetLevel;
        for (int32_t i = 0; i < n; ++i) {
            const float gain = float(level);
            // The early part is added after the allpass chain, so that chain does not smear it.
            accL[i] = (accL[i] * norm + earlyL[i] * early) * gain;
            accR[i] = (accR[i] * norm + earlyR[i] * early) * gain;
            // Covers a thousandth of the remaining distance per frame, leaving about 37 % after
            // 1000 frames, or 23 ms at 44,100 Hz. The tiny constant keeps a fade to 0 out of the
            // slow denormal range. This loop counts internal frames and the dry one host frames,
            // so in low quality the wet level takes twice as long.
            level += (target - level) * kLevelSmoothing + 1e-19;
        }
        m_WetLevel = level;
    }
    if (m_HighCutOn) {
        m_LowPass[0].process(accL, accL, n);
        m_LowPass[1].process(accR, accR, n);
    }
    if (m_LowCutOn) {
        m_HighPass[0].process(accL, accL, n);
        m_HighPass[1].process(accR, accR, n);
    }

    if (converting) {
        m_OutputConverter[0].processAdd(accL, n, outL, frames);
        m_OutputConverter[1].processAdd(accR, n, outR, frames);
    } else {
        const int32_t m = std::min(n, frames);
        for (int32_t i = 0; i < m; ++i) {
            outL[i] += accL[i];
            outR[i] += accR[i];
        }
    }

    // Measured before the dry signal is added, so a dry input does not hold the tail open; with
    // replace off, whatever the caller had in the outputs counts too. One louder frame sets the
    // count to 0 for the block: 1000 plus a silent block of 512 gives 1512.
    int32_t silent = m_Tail.silentFrames;
    for (int32_t i = 0; i < frames; ++i) {
        if (std::fabs(outL[i]) > kSilence || std::fabs(outR[i]) > kSilence) {
            silent = 0;
            break;
        }
        // Saturates: a day of silence must not wrap the count around.
        if (silent < std::numeric_limits<int32_t>::max())
            ++silent;
    }
    m_Tail.silentFrames = silent;

    {
        const double target = m_DryTarget;
        double level = m_DryLevel;
        for (int32_t i = 0; i < frames; ++i) {
            const float gain = float(level);
            outL[i] += gain * dryL[i];
            outR[i] += gain * dryR[i];
            level += (target - level) * kLevelSmoothing + 1e-19;
        }
        m_DryLevel = level;
    }
}

void CReverb_32::clearOutput(float** out, int32_t frames)
{
    if (m_BlockSize == 0 || m_BlockSize < frames || frames <= 0 || !out || !out[0] || !out[1])
        return;
    std::memset(out[0], 0, size_t(frames) * sizeof(float));
    std::memset(out[1], 0, size_t(frames) * sizeof(float));
}

float CReverb_32::setDecayTime(float seconds)
{
    m_DecayTime = clampf(seconds, 0.01f, 45.0f);
    // The early pattern's decay follows the reverb only up to 1 s.
    m_Pattern->setDecay(std::min(1.0f, m_DecayTime));
    updateDecayGains();
    updateOutputGain();
    return m_WetGain;
}

void CReverb_32::setDryLevel(float level)
{
    // Only the target changes; process glides towards it and reset jumps to it.
    m_DryTarget = level;
}

void CReverb_32::setWetLevel(float level)
{
    m_WetTarget = level;
}

void CReverb_32::setMode(int32_t mode)
{
    const int32_t x = std::clamp(mode, 0, 2);
    // Choosing the current room type again neither cuts the sound nor overwrites spread, width and
    // late delay.
    if (x == m_Mode)
        return;
    m_Pattern->selectPattern(x);
    m_Mode = x;
    // Runs before the new counts are known, so it clears the combs and allpasses of the old room;
    // steps 1 and 4 then clear those beyond the new counts.
    reset();
    m_Tail.silentFrames = 0;
    m_Tail.further[0] = m_Tail.further[1] = 0;
    const ModeRow& row = kModes[x];
    // These three replace the values set before and come ahead of the updates, because steps 1, 3
    // and 4 read the spread and width they store.
    setTapSpread(row.tapSpread);
    setWidth(row.width);
    setLateDelay(0.0f, row.lateDelayMs);
    runUpdates(0, 7);
}

void CReverb_32::unusedSetter(float) {}

void CReverb_32::setDampingFrequency(float hz)
{
    if (hz > 15999.0f) {
        m_CombDamp = 0.0f;
        m_DampFrequency = kDampingOff;
    } else {
        m_DampFrequency = std::fmax(5.0f, hz);
        const double fs = m_InternalRate;
        // 10,000 Hz becomes 13,800 Hz and a comb coefficient of about 0.22 at 44,100 Hz; the
        // diffusers are tuned to 0.8 of that, 11,040 Hz. The cap keeps the frequency below half
        // the rate.
        const double fc = std::min(0.49 * fs, 1.38 * double(m_DampFrequency));
        m_CombDamp = onePoleFor(fc, fs);
        m_DiffuserDamp = onePoleFor(0.8 * fc, fs);
    }
    updateDecayGains();
    updateOutputGain();
}

void CReverb_32::setSize(float size)
{
    // A size of 0.5 is kept as 0.7071. The cap makes anything above 0.9801 read back as 0.9801,
    // and negative or NaN input becomes 0.
    m_Size = clampf(std::sqrt(std::fmax(0.0f, size)), 0.0f, 0.99f);
    m_Pattern->setSize(m_Size);
    // Steps 5 and 6, the allpass coefficients and output filters, do not depend on the size.
    for (int32_t u : {0, 1, 2, 3, 4, 7})
        runUpdates(u, u);
}

void CReverb_32::resetTapGains(float)
{
    m_Pattern->setDirect(0.0f);
    for (auto& comb : m_Combs)
        comb->setGainOffset(0.0f);
    runUpdates(3, 3);
}

void CReverb_32::setTapSpread(float spread)
{
    m_TapSpread = clampf(spread, 0.0f, 1.0f);
    // The pattern level runs from 0.07 to 0.57. The comb taps take up a new spread when step 3
    // next runs.
    m_Pattern->setLevel(0.5f * m_TapSpread + 0.07f);
    updateOutputGain();
}

void CReverb_32::resetEarlyBalance(float)
{
    m_EarlyBalance = 0.3f;
    for (int32_t u : {0, 3, 4})
        runUpdates(u, u);
}

void CReverb_32::resetDensity(float)
{
    m_Density = 1.0f;
    runUpdates(0, 4);
    m_Pattern->setDiffusion(1.0f);
}

void CReverb_32::setLateDelay(float, float ms)
{
    m_LateDelayMs = clampf(ms, 50.0f, 750.0f);
    // The two delays differ on purpose of the factors: 200 ms gives 180 and 220. The decay gains
    // are then set again for the new delays.
    m_LateDiffuser->setDelays(0.9f * m_LateDelayMs, 1.1f * m_LateDelayMs);
    updateDecayGains();
    updateOutputGain();
}

void CReverb_32::setPreDelay(float ms)
{
    m_PreDelayMs = clampf(ms, 0.0f, 1000.0f);
    // The longest setting, 1000 ms, needs 44,100 samples at the full rate and so fits the capacity
    // of 50,000.
    const int32_t samples = int32_t(m_InternalRate * m_PreDelayMs / 1000.0f);
    m_PreDelay[0]->setDelay(samples);
    m_PreDelay[1]->setDelay(samples);
}

void CReverb_32::setWidth(float width)
{
    m_Width = clampf(width, 0.0f, 1.0f);
    // With stronger modulation both measures grow over the whole range. Otherwise the lower half
    // of the width only opens the cross mix and the upper half only spreads the comb lengths: 0.25
    // gives a mix of 0.707 and no spread, 0.55 a full mix and a spread of 0.1.
    if (m_Modulation > 0.2f) {
        m_CrossMix = std::sqrt(m_Width);
        m_StereoSpread = m_Width;
    } else if (m_Width < 0.5f) {
        m_CrossMix = std::sqrt(2.0f * m_Width);
        m_StereoSpread = 0.0f;
    } else {
        m_CrossMix = 1.0f;
        m_StereoSpread = 2.0f * m_Width - 1.0f;
    }
    m_Pattern->setWidth(m_Width);
}

void CReverb_32::setModulation(float amount)
{
    const float old = m_Modulation;
    // Maps 0..1 onto 0.1..1, so an amount of 0.1 is stored as 0.19; getModulation undoes this.
    // Changes that stay within one step of 1/16000 are ignored.
    const float m = clampf(amount, 0.0f, 1.0f) * 0.9f + 0.1f;
    if (int32_t(16000.0f * old) == int32_t(16000.0f * m))
        return;
    if (old == 0.0f && m > 0.0f)
        m_InputDiffuser->clear();
    m_Modulation = m;
    runUpdates(7, 7);
    // setWidth picks its rule by the modulation, so the same width has to be applied again.
    setWidth(m_Width);
}

void CReverb_32::setFilterFrequencies(float lowCutHz, float highCutHz)
{
    m_HighCutHz = clampf(highCutHz, 200.0f, 0.48f * m_InternalRate);
    m_LowCutHz = clampf(lowCutHz, 20.0f, 10000.0f);
    updateFilters();
}

void CReverb_32::getFilterFrequencies(float* lowCutHz, float* highCutHz)
{
    if (lowCutHz)
        *lowCutHz = m_LowCutHz;
    if (highCutHz)
        *highCutHz = m_HighCutHz;
}

void CReverb_32::setFilterEnables(bool lowCutOn, bool highCutOn)
{
    m_LowCutOn = lowCutOn;
    m_HighCutOn = highCutOn;
}

void CReverb_32::getFilterEnables(bool* lowCutOn, bool* highCutOn)
{
    if (lowCutOn)
        *lowCutOn = m_LowCutOn;
    if (highCutOn)
        *highCutOn = m_HighCutOn;
}

void CReverb_32::setQuality(int32_t quality)
{
    const int32_t q = quality != 0 ? 1 : 0;
    if (q == m_Quality)
        return;
    m_Quality = q;
    m_InternalRate = q ? kFullRate : kLowRate;
    const int32_t previousBlock = m_BlockSize;
    // Stops process from accepting blocks while rates and lengths change. The old size is restored
    // by setBlockSize, which also makes the buffers anew for the new rate.
    m_BlockSize = 0;
    m_Pattern->setSampleRate(m_InternalRate);
    for (int32_t c = 0; c < 2; ++c) {
        m_LowPass[c].setSampleRate(m_InternalRate);
        m_HighPass[c].setSampleRate(m_InternalRate);
    }
    m_InputDiffuser->setSampleRate(m_InternalRate);
    m_LateDiffuser->setSampleRate(m_InternalRate);
    // The time in ms stays the same, but its sample count depends on the rate.
    setPreDelay(m_PreDelayMs);
    for (int32_t c = 0; c < 2; ++c) {
        m_InputConverter[c].setOutputRate(m_InternalRate);
        m_OutputConverter[c].setInputRate(m_InternalRate);
    }
    runUpdates(0, 7);
    setBlockSize(previousBlock);
    reset();
}

void CReverb_32::setSampleRate(float hostRate)
{
    // A rate that is not positive would give no block geometry.
    if (!(hostRate > 0.0f))
        return;
    m_HostRate = hostRate;
    for (int32_t c = 0; c < 2; ++c) {
        m_InputConverter[c].setInputRate(hostRate);
        m_OutputConverter[c].setOutputRate(hostRate);
    }
    // The size is passed by value, so it survives setBlockSize zeroing the member. While no block
    // size is set this makes no buffers.
    setBlockSize(m_BlockSize);
    reset();
    for (int32_t c = 0; c < 2; ++c) {
        m_InputConverter[c].enable();
        m_OutputConverter[c].enable();
    }
}

void CReverb_32::setBlockSize(int32_t frames)
{
    // Stays 0 on each early exit below, so a failed allocation leaves an engine whose process does
    // nothing.
    m_BlockSize = 0;
    m_RingLength = int32_t(0.6f * m_InternalRate);
    // Without a block nothing may keep buffers sized for another ring length.
    freeBuffers();
    if (frames <= 0)
        return;
    // 512 frames at 48,000 Hz become d = 470 internal frames at 44,100 Hz. The buffers then hold
    // 481, and process works on at most 471.
    const int32_t d = std::max(1, int32_t(double(frames) * m_InternalRate / m_HostRate));
    // The ring must be longer than one block, or a block would overwrite its own start.
    if (m_RingLength < d + 1)
        m_RingLength = d + 17;
    const int32_t internalFrames = d + 11;
    bool ok = true;
    for (int32_t c = 0; c < 2; ++c) {
        m_Work[c] = allocateZeroed(internalFrames);
        m_Early[c] = allocateZeroed(internalFrames);
        m_Accumulator[c] = allocateZeroed(internalFrames);
        m_Scratch[c] = allocateZeroed(frames);
        m_Ring[c] = allocateZeroed(m_RingLength);
        ok = ok && m_Work[c] && m_Early[c] && m_Accumulator[c] && m_Scratch[c] && m_Ring[c];
        m_RingPosition[c] = m_RingLength - 1;
    }
    if (!ok) {
        freeBuffers();
        return;
    }
    m_InternalFrames = internalFrames;
    m_ScratchFrames = frames;
    // Even combs read the left ring and odd ones the right, matching the pair order used by
    // process.
    for (int32_t i = 0; i < kNumCombs; ++i)
        m_Combs[i]->setRing(m_Ring[i % 2], m_RingLength);
    ok = m_Pattern->allocate(d + 1);
    for (int32_t c = 0; c < 2; ++c) {
        // The call stands before the && so that each converter is allocated even after an earlier
        // failure.
        ok = m_InputConverter[c].allocate(frames, d + 1) && ok;
        ok = m_OutputConverter[c].allocate(d + 1, frames) && ok;
        m_InputConverter[c].enable();
        m_OutputConverter[c].enable();
    }
    if (ok)
        m_BlockSize = frames;
}

float CReverb_32::getSampleRate()
{
    return m_HostRate;
}

int32_t CReverb_32::getBlockSize()
{
    return m_BlockSize;
}

int32_t CReverb_32::getQuality()
{
    return m_Quality;
}

void CReverb_32::reset()
{
    // Combs and allpasses beyond the counts were already emptied when steps 1 and 4 took them out
    // of use.
    for (int32_t i = 0; i < 2 * m_CombPairs; ++i)
        m_Combs[i]->clear();
    for (int32_t i = 0; i < 2 * m_AllpassPairs; ++i)
        m_Allpasses[i]->clear();
    for (int32_t c = 0; c < 2; ++c) {
        m_LowPass[c].reset();
        m_HighPass[c].reset();
        m_PreDelay[c]->clear();
        m_InputConverter[c].reset();
        m_OutputConverter[c].reset();
        // The helper skips null buffers, so a reset before any block size is set works. Ring
        // positions and the tail record keep their values.
        zero(m_Work[c], m_InternalFrames);
        zero(m_Early[c], m_InternalFrames);
        zero(m_Accumulator[c], m_InternalFrames);
        zero(m_Ring[c], m_Ring[c] ? m_RingLength : 0);
        zero(m_Scratch[c], m_ScratchFrames);
        m_EmphasisHistory[c] = 0.0f;
    }
    m_Pattern->clear();
    m_InputDiffuser->clear();
    m_LateDiffuser->clear();
    m_WetLevel = m_WetTarget;
    m_DryLevel = m_DryTarget;
}

int32_t CReverb_32::unusedQuery()
{
    return 0;
}

float CReverb_32::getDecayTime()
{
    return m_DecayTime;
}

float CReverb_32::getDampingFrequency()
{
    return m_DampFrequency;
}

float CReverb_32::getDryLevel()
{
    // Returns the target, not the level that process has reached on its way there.
    return m_DryTarget;
}

float CReverb_32::getWetLevel()
{
    return m_WetTarget;
}

int32_t CReverb_32::getMode()
{
    return m_Mode;
}

float CReverb_32::getSize()
{
    return m_Size * m_Size;
}

float CReverb_32::getPreDelay()
{
    return m_PreDelayMs;
}

float CReverb_32::getModulation()
{
    return (m_Modulation - 0.1f) / 0.9f;
}

bool CReverb_32::isValid()
{
    return m_Valid;
}

ReverbTailRecord* CReverb_32::getTailRecord()
{
    // Points into the engine itself, so it shows live values and ends with the engine.
    return &m_Tail;
}
