/*
 * Runs per-voice envelopes through waiting, attack, hold, decay, sustain, release and idle, in an
 * amplifier form that falls in decibels and a filter form that falls in level. Parameters are
 * stored normalised; updateVoiceParameter combines them with a voice's modulation into rates and
 * curves, and a parameter change only sets dirty flags that the voice's next start or render picks
 * up. noteOn and noteOff leave sample offsets in the voice record. advanceVoice, behind
 * processVoice and tickVoice, splits the block at those offsets, steps the phases and evaluates
 * the curve at the block's end. That level goes to the buffers and to m_levels, which the
 * modulation source exposes.
 */
#include "source/engine/envelopes/CAnalogEnvelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "source/engine/dsp/PhaseRun.h"
#include "source/engine/parameters/ParamModTarget.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

// A power of two, because levelAtPosition wraps its index with kLevelTableSize - 1. The 4095
// written out there and in LevelTable is the last index and has to change with it.
constexpr int32_t kLevelTableSize = 4096;
// -80 dB: an amplifier voice whose sustain or release falls below this goes idle. Filter envelopes
// are not tested against it.
constexpr float kIdleLevel = 1e-4f;
// Compared with release_start, which is a decibel position for the amplifier and a plain level for
// the filter.
constexpr float kReleaseSilence = 1e-6f;

// Gains over a range of 100 dB, evenly spaced in decibels: entry 4095 is 1 and entry 3276 is 10^(5
// * (0.8 - 1)) = 0.1. Entry 0 would be 1e-5 by the formula and is set to exactly 0, so that
// position 0 is silence.
struct LevelTable {
    float entries[kLevelTableSize];
    LevelTable()
    {
        entries[0] = 0.0f;
        for (int32_t i = 1; i < kLevelTableSize; ++i)
            entries[i] = static_cast<float>(std::pow(10.0, 5.0 * (i / 4095.0 - 1.0)));
    }
};

const LevelTable kLevels;

// Entry k describes parameter k. The time ranges are repeated as constants in updateVoiceParameter
// (5000 for attack, 1000 for hold, 10000 for release), so a range changed here has to change there
// too.
void fillTable(param_descriptor_t* t, bool amplifier)
{
    const float curveMin = -23.0f;
    const float curveMax = 23.0f;
    initParamDescriptor(&t[0], "ENV_%2i_Attack", "Env%iAttack", "E%i.Atk.", "Env %i Attack", 0, 5000, 0, 0, 7, 0,
                        true, nullptr, nullptr, kParamLawSquare);
    initParamDescriptor(&t[1], "ENV_%2i_AttackCrv", "Env%iAttackCurve", "E%i.Atk.Crv", "Env %i Attack Curve",
                        curveMin, curveMax, 2, 0, amplifier ? 6 : 0, 1, true, nullptr, nullptr, 0);
    initParamDescriptor(&t[2], "ENV_%2i_Hold", "Env%iHold", "E%i.Hld.", "Env %i Hold", 0, 1000, 0, 0, 7, 2, true,
                        nullptr, nullptr, kParamLawSquare);
    // The two decays differ in range and law; updateVoiceParameter has the matching pair, 10000 *
    // n and 5000 * n * n.
    if (amplifier)
        initParamDescriptor(&t[3], "ENV_%2i_Decay", "Env%iDecay", "E%i.Dcy.", "Env %i Decay", 0, 10000, 10000, 0, 7,
                            3, true, nullptr, nullptr, 0);
    else
        initParamDescriptor(&t[3], "ENV_%2i_Decay", "Env%iDecay", "E%i.Dcy.", "Env %i Decay", 0, 5000, 5000, 0, 7,
                            3, true, nullptr, nullptr, kParamLawSquare);
    initParamDescriptor(&t[4], "ENV_%2i_DecayCrv", "Env%iDecayCurve", "E%i.Dcy.Crv.", "Env %i Decay Curve",
                        amplifier ? -1.0f : curveMin, amplifier ? 1.0f : curveMax, amplifier ? 0.0f : -2.0f, 0, 6, 4,
                        true, nullptr, nullptr, 0);
    initParamDescriptor(&t[5], "ENV_%2i_Sustain", "Env%iSustain", "E%i.Sust.", "Env %i Sustain", 0, 1, 1, 0, 6, 5,
                        true, nullptr, nullptr, 0);
    initParamDescriptor(&t[6], "ENV_%2i_Release", "Env%iRelease", "E%i.Rls.", "Env %i Release", 0, 10000, 200, 0, 7,
                        6, true, nullptr, nullptr, kParamLawSquare);
    initParamDescriptor(&t[7], "ENV_%2i_ReleaseCrv", "Env%iReleaseCurve", "E%i.Rls.Crv.", "Env %i ReleaseCurve",
                        amplifier ? -1.0f : curveMin, amplifier ? 1.0f : curveMax, 0, 0, 6, 7, true, nullptr,
                        nullptr, 0);
    for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k)
        t[k].numericId = 101 + k;
}

struct DescriptorTables {
    param_descriptor_t amplifier[CAnalogEnvelopeBase::kNumParams];
    param_descriptor_t filter[CAnalogEnvelopeBase::kNumParams];
    DescriptorTables()
    {
        fillTable(amplifier, true);
        fillTable(filter, false);
    }
};

// Built at the first call, so an envelope constructed during static initialisation finds its
// descriptors ready.
const DescriptorTables& descriptorTables()
{
    static const DescriptorTables tables;
    return tables;
}

// "Env%iAttack" without its "%i": EnvAttack.
std::string withoutNumber(const char* format)
{
    std::string name = format;
    for (size_t at = name.find("%i"); at != std::string::npos; at = name.find("%i"))
        name.erase(at, 2);
    return name;
}

}  // namespace

const float* levelTable() { return kLevels.entries; }

// Maps a level to 0..1 over the top 100 dB, the inverse of levelAtPosition up to the table's
// spacing: 0.1 is -20 dB and gives 0.8, 1e-5 or less gives 0, 1 or more gives 1. The negated test
// also catches a NaN before the logarithm.
float decibelPosition(float level)
{
    if (!(level > 0.0f))
        return 0.0f;
    const float db = std::clamp(20.0f * std::log10(level), -100.0f, 0.0f);
    return 1.0f - std::clamp(db / -100.0f, 0.0f, 1.0f);
}

float levelAtPosition(float position)
{
    // Any float, NaN included, lands on a table entry.
    const float x = std::clamp(position == position ? position : 0.0f, -2.0f, 2.0f);
    // The clamp keeps the cast within int range. Positions past the ends wrap rather than stop:
    // 1.5 gives 6142, masked to entry 2046.
    return kLevels.entries[static_cast<int32_t>(4095.0f * x) & (kLevelTableSize - 1)];
}

// Bends a 0..1 ramp with both ends fixed: k = 0 is the straight line, k > 0 rises early, k < 0
// late. At x = 0.5, k = 1 gives 1 / 1.5 = 0.667 and k = -1 gives 1 - 0.667 = 0.333. With two forms
// the divisor is at least 1 for either sign of k while x is in 0..1.
float curveShape(float x, float k)
{
    if (k > 0.0f)
        return (1.0f + k) * x / (k * x + 1.0f);
    return 1.0f - (1.0f - x) * (1.0f - k) / ((1.0f - x) * (-k) + 1.0f);
}

// The sign is turned so that a positive k holds the level up at first: decayShape(0.5, 1) is
// 0.333, a third of the way down at half time.
float decayShape(float x, float k) { return curveShape(x, -k); }

// ---- Construction -------------------------------------------------------------------------

CAnalogEnvelopeBase::CAnalogEnvelopeBase(int32_t index, uint64_t* blockCounter, float* parameters, bool amplifier,
                                         const param_descriptor_t* table)
    : CBasicModule("ENVELOPE %i", 1, index),
      m_blockCounter(blockCounter),
      m_params(parameters ? parameters : m_ownParams),
      amplifier_(amplifier),
      table_(table)
{
    // Parameters are stored normalised while descriptors hold plain values, hence the conversion.
    // A block handed in by the caller keeps the values it already has.
    if (!parameters)
        for (int32_t k = 0; k < kNumParams; ++k)
            m_ownParams[k] = table_[k].toNormalized(table_[k].initialValue);
    // Marks the voice as not yet rendered: a stamp of 0 would match a counter still at 0, and
    // advanceVoice would skip the voice's first block.
    for (uint64_t& stamp : m_stamps)
        stamp = ~uint64_t{0};
    recomputeAllVoices();
    restartSmoothing();
}

CAnalogEnvelope::CAnalogEnvelope(int32_t index, uint64_t* blockCounter, float* parameters)
    : CAnalogEnvelopeBase(index, blockCounter, parameters, true, descriptorTable())
{
}

const param_descriptor_t* CAnalogEnvelope::descriptorTable() { return descriptorTables().amplifier; }

CFilterEnvelope::CFilterEnvelope(int32_t index, uint64_t* blockCounter, float* parameters)
    : CAnalogEnvelopeBase(index, blockCounter, parameters, false, descriptorTable())
{
}

const param_descriptor_t* CFilterEnvelope::descriptorTable() { return descriptorTables().filter; }

// ---- Derived values -----------------------------------------------------------------------

float CAnalogEnvelopeBase::modulated(int32_t k, int32_t voice, float p) const
{
    // A positive relative amount moves p towards 1, a negative one towards 0: p = 0.25 becomes
    // 0.625 with m = 0.5 and 0.125 with m = -0.5. The additive part can push the result outside
    // 0..1, so both callers clamp it.
    const float m = m_modRelative[k][voice];
    const float r = m > 0.0f ? p + m * (1.0f - p) : p + m * p;
    return r + m_modAdditive[k][voice];
}

void CAnalogEnvelopeBase::updateVoiceParameter(int32_t voice, int32_t k)
{
    if (voice < 0 || voice >= kNumVoices || k < 0 || k >= kNumParams)
        return;
    VoiceRecord& v = m_voices[voice];
    float n = std::clamp(modulated(k, voice, loadRelaxed(m_params[k])), 0.0f, 1.0f);
    // std::clamp hands a NaN back, since its comparisons are false; it becomes 0 here before it
    // can reach a rate.
    if (!(n == n))
        n = 0.0f;
    switch (k) {
    case kAttack: {
        // Rates are phase per sample: n = 0.2 gives 5000 * 0.04 = 200 ms. A rate of 0 stands for
        // no attack; advanceVoice then goes straight to hold, because a phase that does not move
        // would never end the stage.
        const float t = 5000.0f * n * n;
        v.attack_rate = t > 0.0f ? 1.0f / (kSamplesPerMs * t) : 0.0f;
        break;
    }
    case kAttackCurve:
        v.attack_curve = -23.0f + 46.0f * n;
        break;
    case kHold: {
        const float t = 1000.0f * n * n;
        // Infinity ends a hold of 0 ms on its first sample.
        v.hold_rate = t > 0.0f ? 1.0f / (kSamplesPerMs * t) : INFINITY;
        break;
    }
    case kDecay: {
        const float t = amplifier_ ? 10000.0f * n : 5000.0f * n * n;
        // The floor lengthens the stage in samples, so 0 ms gives the rate 1 / kStageFloor and
        // needs no case of its own as attack and hold do.
        v.decay_rate = 1.0f / (kSamplesPerMs * t + kStageFloor);
        break;
    }
    case kDecayCurve:
        if (amplifier_) {
            const float c = -1.0f + 2.0f * n;
            // Both halves meet at 0, the straight line, and the square gives finer control just
            // above it: n = 0.75 gives c = 0.5 and 23 * 0.25 = 5.75, n = 0.25 gives -2.
            v.decay_curve = c < 0.0f ? 4.0f * c : 23.0f * c * c;
        } else {
            v.decay_curve = -23.0f + 46.0f * n;
        }
        break;
    case kSustain:
        v.sustain = n;
        break;
    case kRelease: {
        const float t = 10000.0f * n * n;
        v.release_rate = 1.0f / (kSamplesPerMs * t + kStageFloor);
        break;
    }
    case kReleaseCurve:
        if (amplifier_) {
            const float c = -1.0f + 2.0f * n;
            v.release_curve = c < 0.0f ? 5.0f * c : 23.0f * c * c;
        } else {
            v.release_curve = -23.0f + 46.0f * n;
        }
        break;
    default:
        break;
    }
}

void CAnalogEnvelopeBase::recomputeVoice(int32_t voice)
{
    for (int32_t k = 0; k < kNumParams; ++k)
        updateVoiceParameter(voice, k);
    m_voices[voice].dirty.store(0, std::memory_order_relaxed);
}

void CAnalogEnvelopeBase::recomputeAllVoices()
{
    for (int32_t voice = 0; voice < kNumVoices; ++voice)
        recomputeVoice(voice);
}

// Sets flags only: a voice recomputes in its next getStartLevel or advanceVoice, so a parameter
// moved many times between blocks costs one recomputation per voice.
void CAnalogEnvelopeBase::markAllDirty()
{
    for (VoiceRecord& v : m_voices)
        v.dirty.store(1, std::memory_order_relaxed);
}

void CAnalogEnvelopeBase::onParameterChanged(int32_t /*index*/) { markAllDirty(); }

void CAnalogEnvelopeBase::onTargetChanged(mod_target_t* target)
{
    // The cast is unchecked: userData has to point to a CAnalogEnvelopeBase.
    if (target && target->userData)
        static_cast<CAnalogEnvelopeBase*>(target->userData)->markAllDirty();
}

// Jumps to the current sustain instead of gliding from the previous one. The smoothed value is one
// per envelope, shared by its voices.
void CAnalogEnvelopeBase::restartSmoothing()
{
    m_smoothingCounter = 0;
    m_sustain_smoothed = loadRelaxed(m_params[kSustain]);
}

float CAnalogEnvelopeBase::sustainLevelOf(float sustain) const
{
    return amplifier_ ? levelAtPosition(decibelPosition(sustain)) : sustain;
}

// ---- Voices -------------------------------------------------------------------------------

void CAnalogEnvelopeBase::noteOn(int32_t voice, int32_t offset)
{
    if (voice < 0 || voice >= kNumVoices)
        return;
    VoiceRecord& v = m_voices[voice];
    // The delay is counted down by advanceVoice, which also leaves the waiting stage. A countdown
    // of -1 means no release is pending, so a noteOff left over from the voice's previous note is
    // dropped.
    v.start_delay = offset;
    v.stage = kStageWaiting;
    v.release_countdown = -1;
    v.phase = 0.0f;
    m_last_voice = voice;
    m_levels[voice] = getStartLevel(voice);
    if (amplifier_)
        restartSmoothing();
}

void CAnalogEnvelopeBase::noteOff(int32_t voice, int32_t offset)
{
    // Negative offsets become 0, because a negative countdown means that no release is pending.
    if (voice >= 0 && voice < kNumVoices)
        m_voices[voice].release_countdown = std::max(offset, 0);
}

float CAnalogEnvelopeBase::getStartLevel(int32_t voice)
{
    if (voice < 0 || voice >= kNumVoices)
        return 0.0f;
    VoiceRecord& v = m_voices[voice];
    // Pending changes are taken in first; the rates compared below would otherwise be the old
    // ones.
    if (v.dirty.load(std::memory_order_relaxed))
        recomputeVoice(voice);
    if (v.attack_rate < 0.9f)
        return 0.0f;
    return v.decay_rate > 1e-5f ? 1.0f : sustainLevelOf(v.sustain);
}

void CAnalogEnvelopeBase::smoothSustain()
{
    const float s = loadRelaxed(m_params[kSustain]);
    // The tiny addend keeps a value sinking towards 0 out of the subnormal range, where float
    // arithmetic can be slow.
    m_sustain_smoothed += 1e-19f + (s - m_sustain_smoothed) * m_sustainCoefficient;
    // The approach need not arrive by itself, so the 401st call sets the exact value if the gap is
    // under 1e-5. A settled sustain then normally keeps its bits, which lets the cache in
    // advanceVoice match.
    if (++m_smoothingCounter > 400) {
        m_smoothingCounter = 0;
        if (std::fabs(s - m_sustain_smoothed) < 1e-5f)
            m_sustain_smoothed = s;
    }
}

// Needs v.level up to date, since the fall starts from it. The start is kept in the form
// evaluateLevel scales, decibel position or level, and a voice that is already silent skips the
// release.
void CAnalogEnvelopeBase::beginRelease(VoiceRecord& v)
{
    v.phase = 0.0f;
    v.release_start = amplifier_ ? decibelPosition(v.level) : v.level;
    v.stage = v.release_start < kReleaseSilence ? kStageIdle : kStageRelease;
}

// Moves the phase and stage on by one sample. In the curved stages the level is left stale
// (returns true): a block uses only its last level and the level a release starts from.
bool CAnalogEnvelopeBase::stepSample(VoiceRecord& v, float sustainLevel)
{
    switch (v.stage) {
    case kStageAttack:
        v.phase += v.attack_rate;
        // A NaN phase fails this test and ends the stage, which End::kNotBelowOne reproduces in
        // stepRun.
        if (v.phase < 1.0f)
            return true;
        v.phase = 0.0f;
        v.level = 1.0f;
        v.stage = kStageHold;
        return false;
    case kStageHold:
        v.level = 1.0f;
        v.phase += v.hold_rate;
        if (v.phase >= 1.0f) {
            v.phase = 0.0f;
            v.stage = kStageDecay;
        }
        return false;
    case kStageDecay:
        v.phase += v.decay_rate;
        if (v.phase < 1.0f)
            return true;
        v.phase = 0.0f;
        v.level = sustainLevel;
        v.stage = kStageSustain;
        return false;
    case kStageSustain:
        v.phase = 0.0f;
        v.level = sustainLevel;
        // A filter envelope at sustain 0 stays in this stage instead and follows a sustain raised
        // later.
        if (amplifier_ && sustainLevel < kIdleLevel) {
            v.level = 0.0f;
            v.stage = kStageIdle;
        }
        return false;
    case kStageRelease:
        v.phase += v.release_rate;
        if (v.phase < 1.0f)
            return true;
        v.level = 0.0f;
        v.stage = kStageIdle;
        return false;
    default:
        v.level = 0.0f;
        return false;
    }
}

// count samples of stepSample, each stage in a loop of its own; returns whether the level
// is stale after the last one.
// Inline: processVoice runs it once per voice and block.
[[gnu::always_inline]] inline bool CAnalogEnvelopeBase::stepRun(VoiceRecord& v, int32_t count, float sustainLevel)
{
    bool stale = false;
    // advanceToOne lowers count by the steps it took, so the rest goes to the following stage.
    // With attack_rate 0.25, an infinite hold_rate, a slow decay and count 8 from phase 0, attack
    // takes 4 samples, hold 1 and decay 3, and the level is left stale.
    while (count > 0) {
        switch (v.stage) {
        case kStageAttack:
        case kStageDecay:
        case kStageRelease:
        case kStageHold: {
            const int32_t stage = v.stage;
            const float rate = stage == kStageAttack  ? v.attack_rate
                               : stage == kStageDecay ? v.decay_rate
                               : stage == kStageHold  ? v.hold_rate
                                                      : v.release_rate;
            float phase = v.phase;
            // Hold ends at 1 or above; the curved stages run while below 1 (a NaN ends them).
            const bool hold = stage == kStageHold;
            const bool ended = hold ? PhaseRun::advanceToOne<PhaseRun::End::kAtOne>(phase, rate, count)
                                    : PhaseRun::advanceToOne<PhaseRun::End::kNotBelowOne>(phase, rate, count);
            v.phase = phase;
            stale = !hold && !ended;
            if (hold)
                v.level = 1.0f;
            // A stage that has not ended has used up count, so the loop ends too.
            if (!ended)
                break;
            // The stage's end, as stepSample makes it.
            switch (stage) {
            case kStageAttack:
                v.phase = 0.0f;
                v.level = 1.0f;
                v.stage = kStageHold;
                break;
            case kStageHold:
                v.phase = 0.0f;
                v.stage = kStageDecay;
                break;
            case kStageDecay:
                v.phase = 0.0f;
                v.level = sustainLevel;
                v.stage = kStageSustain;
                break;
            default:
                v.level = 0.0f;
                v.stage = kStageIdle;
                break;
            }
            break;
        }
        default:
            // Sustain and idle set the same values at every sample.
            stale = stepSample(v, sustainLevel);
            count = 0;
            break;
        }
    }
    return stale;
}

// The curve of the current stage at the current phase. A release falls monotonically, so an
// amplifier release found below the idle level here has crossed it at some sample since the
// last evaluation and stays silent from then on, as a check at every sample would find.
[[gnu::always_inline]] inline void CAnalogEnvelopeBase::evaluateLevel(VoiceRecord& v, float decayDepth)
{
    switch (v.stage) {
    case kStageAttack:
        v.level = curveShape(v.phase, v.attack_curve);
        break;
    case kStageDecay: {
        const float d = decayShape(v.phase, v.decay_curve);
        // With sustain 0.1 the amplifier's depth is 0.2: at d = 0.5 it stands at position 0.9,
        // about 0.316, while the filter is at 1 - 0.5 * 0.9 = 0.55. At d = 1 each arrives at its
        // sustain.
        v.level = amplifier_ ? levelAtPosition(1.0f - d * decayDepth) : 1.0f - d * (1.0f - v.sustain);
        break;
    }
    case kStageRelease: {
        // The curve is read backwards, from 1 to 0, and scaled by the point where the release
        // began, so the level continues without a jump from whichever stage was interrupted.
        const float shaped = curveShape(1.0f - v.phase, v.release_curve) * v.release_start;
        if (amplifier_) {
            v.level = levelAtPosition(shaped);
            if (v.level < kIdleLevel) {
                v.level = 0.0f;
                v.stage = kStageIdle;
            }
        } else {
            v.level = shaped;
        }
        break;
    }
    default:
        break;
    }
}

// The render of processVoice and tickVoice, inline in both: the amplifier and filter take
// one level per voice and block, and the call between the two was a good part of its cost.
[[gnu::always_inline]] inline void CAnalogEnvelopeBase::advanceVoice(int32_t voice, float** buffers, int32_t frames)
{
    VoiceRecord& v = m_voices[voice];
    if (v.dirty.load(std::memory_order_relaxed))
        recomputeVoice(voice);

    float sustainLevel = v.sustain;
    float decayDepth = 0.0f;
    if (amplifier_) {
        smoothSustain();
        // Combines the smoothed parameter with the voice's own modulation; v.sustain comes from
        // the unsmoothed parameter and is replaced below.
        const float y = std::clamp(modulated(kSustain, voice, m_sustain_smoothed), 0.0f, 1.0f);
        // Voices mostly share one sustain: its logarithm is taken again only when it moved.
        if (!m_sustainCache.known || std::bit_cast<uint32_t>(y) != m_sustainCache.bits) {
            const float xs = decibelPosition(y);
            // Keyed by bits, so a NaN matches itself too. The depth is the distance from full
            // level down to the sustain in table positions, as evaluateLevel uses it.
            m_sustainCache = {true, std::bit_cast<uint32_t>(y), levelAtPosition(xs), 1.0f - xs};
        }
        sustainLevel = m_sustainCache.level;
        decayDepth = m_sustainCache.depth;
    }

    int32_t delayed = 0;
    // A second call within the same block steps no stage and applies the level the first one
    // reached. Without a counter each call advances the voice.
    const bool rendered = m_blockCounter && m_stamps[voice] == *m_blockCounter;
    if (!rendered) {
        if (m_blockCounter)
            m_stamps[voice] = *m_blockCounter;
        bool stale = false;
        for (int32_t i = 0; i < frames;) {
            if (v.release_countdown >= 0) {
                // beginRelease reads the level, so a stale one is evaluated at the very sample
                // where the release starts. At the start of a block it is already current, because
                // the last render ended with an evaluation.
                if (v.release_countdown == 0) {
                    if (stale)
                        evaluateLevel(v, decayDepth);
                    stale = false;
                    beginRelease(v);
                }
                --v.release_countdown;
            }
            if (v.stage == kStageWaiting) {
                // With a delay of 5, samples 0 to 4 are silent and sample 5 takes the first step.
                if (v.start_delay-- > 0) {
                    v.level = 0.0f;
                    if (buffers) {
                        buffers[0][i] = 0.0f;
                        buffers[1][i] = 0.0f;
                    }
                    // Counts the leading silent samples, which the loop over the buffers at the
                    // end has to leave alone.
                    if (delayed == i)
                        ++delayed;
                    ++i;
                    continue;
                }
                // A zero rate means no attack: this sample is already at full level.
                if (v.attack_rate != 0.0f) {
                    v.stage = kStageAttack;
                    stale = stepSample(v, sustainLevel);
                } else {
                    v.level = 1.0f;
                    v.stage = kStageHold;
                }
                ++i;
                continue;
            }
            // This sample and the ones before the next release start step alike.
            int32_t run = frames - i;
            if (v.release_countdown >= 0) {
                // The decrement above paid for sample i, and the other run - 1 are paid for here.
                // A countdown of 3 at i = 0 drops to 2, run is 3, the countdown reaches 0 and the
                // release begins at i = 3. What outlasts the block carries over to the next.
                run = std::min(run, v.release_countdown + 1);
                v.release_countdown -= run - 1;
            }
            stale = stepRun(v, run, sustainLevel);
            i += run;
        }
        if (stale)
            evaluateLevel(v, decayDepth);
    }
    m_levels[voice] = v.level;
    if (buffers && frames > delayed) {
        // One level serves the whole block after the delay: buffers[0] receives the envelope
        // itself and buffers[1] is scaled in place.
        for (int32_t i = delayed; i < frames; ++i) {
            buffers[0][i] = v.level;
            buffers[1][i] *= v.level;
        }
    }
}

void CAnalogEnvelopeBase::processVoice(int32_t voice, float** buffers, int32_t frames, bool /*raw*/)
{
    if (voice >= 0 && voice < kNumVoices)
        advanceVoice(voice, buffers, frames);
}

float CAnalogEnvelopeBase::tickVoice(int32_t voice, int32_t frames, bool /*raw*/)
{
    // No derived class renders otherwise (processVoice is final).
    if (voice < 0 || voice >= kNumVoices)
        return 0.0f;
    advanceVoice(voice, nullptr, frames);
    return m_voices[voice].level;
}

uint64_t CAnalogEnvelopeBase::getVoiceStamp(int32_t voice)
{
    return voice >= 0 && voice < kNumVoices ? m_stamps[voice] : 0;
}

float CAnalogEnvelopeBase::getLevel(int32_t voice, bool /*raw*/)
{
    return voice >= 0 && voice < kNumVoices ? m_levels[voice] : 0.0f;
}

void CAnalogEnvelopeBase::getVoiceStage(int32_t voice, int32_t* stage, float* phase)
{
    const bool valid = voice >= 0 && voice < kNumVoices;
    if (stage)
        *stage = valid ? m_voices[voice].stage : kStageIdle;
    if (phase)
        *phase = valid ? m_voices[voice].phase : 0.0f;
}

// ---- Module operations --------------------------------------------------------------------

void CAnalogEnvelopeBase::resetToDefaults()
{
    for (int32_t k = 0; k < kNumParams; ++k)
        m_params[k] = table_[k].toNormalized(table_[k].initialValue);
    recomputeAllVoices();
    std::memset(m_modRelative, 0, sizeof m_modRelative);
    std::memset(m_modAdditive, 0, sizeof m_modAdditive);
    std::memset(m_levels, 0, sizeof m_levels);
    m_last_voice = 0;
    m_sustain_smoothed = 0.0f;
    m_smoothingCounter = 0;
    CBasicModule::resetToDefaults();
}

// The first envelope of each kind: registerAtModMatrix shows filter index 4 as number 1.
void CAnalogEnvelopeBase::loadStateDefault(Core::CDataStore* store) { loadState(store, amplifier_ ? 0 : 4, 0); }

void CAnalogEnvelopeBase::loadState(Core::CDataStore* store, int32_t index, int32_t /*flags*/)
{
    if (!store)
        return;
    // A negative index means this envelope's own slot; another one loads that slot's values into
    // this envelope.
    if (index < 0)
        index = getIndex();
    store->set_folder("analog env");
    int32_t storedCount = 0;
    getStoredInt(store, "num_params_per_env", &storedCount);
    store->set_folder("analog env/env%i/parameters", index);
    int32_t decayConverted = 0;
    if (amplifier_)
        getStoredInt(store, "decay_converted", &decayConverted);
    loadModuleParameters(m_params, store, storedCount, table_, kNumParams, index, 0, -1,
                         amplifier_ ? convertLegacyEnvelopeValue : nullptr, &decayConverted);
    recomputeAllVoices();
    if (amplifier_)
        restartSmoothing();
}

void CAnalogEnvelopeBase::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    store->set_folder("analog env/env%i/parameters", getIndex());
    putStoredFloats(store, "quick_load", m_params, kNumParams);
    // Tells loadState that the decay needs no conversion. Read as 0, it would send the decay
    // through the square again, and 5000 of 10000 would come back as 2500.
    if (amplifier_)
        putStoredInt(store, "decay_converted", 1);
    putStoredInt(store, "real_values", 1);
    saveModuleParameters(store, m_params, table_, kNumParams, getIndex(), 0, -1);
}

void CAnalogEnvelopeBase::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CAnalogEnvelopeBase*>(other);
    if (!source || source == this)
        return;
    // Copies parameter values only; modulation amounts and running voices stay this envelope's
    // own.
    std::memcpy(m_params, source->m_params, sizeof(float) * kNumParams);
    recomputeAllVoices();
}

void CAnalogEnvelopeBase::makeModSourceId(char* buffer, int32_t index)
{
    // The buffer must hold at least kNameCapacity characters; a longer name is cut.
    std::snprintf(buffer, mod_source_t::kNameCapacity, "ANA_ENV_%d", index);
}

void CAnalogEnvelopeBase::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t i = getIndex();
    // Shown numbers start at 1 for both kinds: amplifier index 0 and filter index 4 each become 1.
    const int32_t shown = amplifier_ ? i + 1 : i - 3;
    char group[32];
    std::snprintf(group, sizeof group, amplifier_ ? "AMP %i" : "Filter %i", shown);
    for (int32_t k = 0; k < kNumParams; ++k) {
        const param_descriptor_t& d = table_[k];
        char display[128];
        std::snprintf(display, sizeof display, amplifier_ ? "AMP%i %s" : "FLT%i %s", shown,
                      withoutNumber(d.nameFormat).c_str());
        const ParamModTargetSpec spec{this, i + 1, display, m_modRelative[k], m_modAdditive[k], this, d.numericId,
                                      onTargetChanged, true, 7, i, k};
        mod_target_t* target = createParamModTarget(d, spec);
        if (!target)
            continue;
        handler->registerTarget(target, group);
    }
    char identifier[mod_source_t::kNameCapacity];
    makeModSourceId(identifier, i);
    char display[64];
    std::snprintf(display, sizeof display, amplifier_ ? "AMP%i Envelope" : "FLT%i Envelope", shown);
    mod_source_t* source = createModSource(this, identifier, display, m_levels, this, -1, 0, nullptr);
    if (!source)
        return;
    source->perVoice = 1;
    // The source keeps this pointer, so the envelope has to stay in place for as long as the
    // source is used.
    source->voiceIndex = &m_last_voice;
    handler->registerSource(source, "Amp/Filter Envelope");
}

float convertLegacyEnvelopeValue(const param_descriptor_t* descriptor, float value, float storedMin, float storedMax,
                                 int32_t /*form*/, void* decayConverted)
{
    const float span = storedMax - storedMin;
    if (!descriptor || span == 0.0f)
        return value;
    const int32_t converted = decayConverted ? *static_cast<const int32_t*>(decayConverted) : 0;
    switch (descriptor->moduleParamId) {
    case CAnalogEnvelopeBase::kDecay:
        if (converted == 0) {
            const float x = (value - storedMin) / span;
            // Squares the position within the stored range: 5000 of 0..10000 is x = 0.5 and
            // becomes 2500. The range stays the same, so the value cannot show whether this was
            // done, hence the flag.
            return storedMin + x * x * span;
        }
        return value;
    case CAnalogEnvelopeBase::kDecayCurve:
    case CAnalogEnvelopeBase::kReleaseCurve:
        // Rescales the stored range to -1..1: 11.5 of -23..23 gives 0.5. A value already stored
        // over -1..1 comes out unchanged, so no flag is needed.
        return 2.0f * (value - storedMin) / span - 1.0f;
    default:
        return value;
    }
}
