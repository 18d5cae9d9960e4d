// The granular mode: the kernel that mixes a chord group's grain engines, the switch that gives
// the layer players their engines or takes them away, and the settings and displays the
// granular page and the state code read and write.
//
// The kernel runs on the audio thread and takes no lock. The loop, cut and transient setters
// and the engine switch take the core's lock; the other setters and the getters are plain
// stores and loads from the GUI or preset thread.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CORE/VectorOps.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CGrainEngine.h"

namespace {

constexpr int32_t kMaxFrames = 64;

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The smoothed value's position on its range before it is mapped, 0..1 whatever the range.
float unitPosition(const SmoothedModParam& record)
{
    const float a = *record.modA;
    const float m = a > 0.0f ? record.current + (1.0f - record.current) * a : record.current + a * record.current;
    return clamp01(m + *record.modB);
}

// Every engine of group 0 and of the active chord groups, unison slots 0 to unisonCount - 1.
void forEachVoiceEngine(COscillator& osc, void (*hand)(CGrainEngine&, int32_t), int32_t value)
{
    if (!osc.granularPlayersReady || !osc.layerPlayers)
        return;
    const int32_t slots = std::clamp(osc.unisonCount, 0, int32_t(COscillator::kSlotsPerGroup));
    for (int32_t v = 0; v < COscillator::kNumVoices; ++v)
        for (int32_t g = 0; g < COscillator::kGroups; ++g) {
            if (g > 0 && !osc.voices[v].groups[g].active)
                continue;
            for (int32_t s = 0; s < slots; ++s)
                if (CGrainEngine* engine = osc.slotLayerPlayer(v, g, s).grainEngine)
                    hand(*engine, value);
        }
}

}  // namespace

bool COscillator::renderGranular(float* left, float* right, int32_t v, OscChordGroup& group, int32_t frames,
                                 bool chordNote)
{
    OscVoice& voice = voices[v];
    frames = std::clamp(frames, 0, kMaxFrames);
    if (frames > 0 && group.slots[0].layerPlayer) {
        alignas(16) float workLeft[kMaxFrames];
        alignas(16) float workRight[kMaxFrames];
        Core::vec_zero(workLeft, frames);
        Core::vec_zero(workRight, frames);
        OscUnisonSlot& lead = group.slots[0];
        lead.layerPlayer->renderGranular(workLeft, workRight, frames);
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        if (chordNote) {
            group.volume.advance();
            group.pan.advance();
            const float level = group.volume.value();
            const float p = unitPosition(group.pan);
            gainLeft = clamp01(2.0f * (1.0f - p)) * level;
            gainRight = clamp01(2.0f * p) * level;
            Core::vec_add_product_const(workLeft, lead.unisonPair[0] * gainLeft, left, frames);
            Core::vec_add_product_const(workRight, lead.unisonPair[1] * gainRight, right, frames);
        } else {
            Core::vec_mul_const(workLeft, lead.unisonPair[0], left, frames);
            Core::vec_mul_const(workRight, lead.unisonPair[1], right, frames);
        }
        // Further unison slots sound only with the unison mix on, taken from the highest down.
        const int32_t top = voice.unisonPairCount < 2 ? 0 : std::min(unisonCount, kSlotsPerGroup) - 1;
        for (int32_t k = top; k >= 1; --k) {
            OscUnisonSlot& slot = group.slots[k];
            slot.layerPlayer->renderGranular(workLeft, workRight, frames);
            Core::vec_add_product_const(workLeft, slot.unisonPair[0] * gainLeft, left, frames);
            Core::vec_add_product_const(workRight, slot.unisonPair[1] * gainRight, right, frames);
        }
    } else if (frames > 0 && !chordNote) {
        // Before the first activation there are no layer players to render.
        Core::vec_zero(left, frames);
        Core::vec_zero(right, frames);
    }
    if (chordNote)
        return true;
    const CStackLayerPlayer* lead = group.slots[0].layerPlayer;
    if (!lead)
        return false;
    const bool sounding = finishLayerGroup(voice, left, right, frames);
    vibratoModValues[v] = lead->state ? 2.0f * lead->state->vibratoValue : 0.0f;
    return sounding;
}

// ---- Engine switch ---------------------------------------------------------------------------

int32_t COscillator::countMissingGrainEngines() const
{
    int32_t missing = 0;
    for (int32_t i = 0; layerPlayers && i < kSlotPlayers; ++i)
        missing += layerPlayers[i].hasGrainEngine() ? 0 : 1;
    return missing;
}

void COscillator::switchGrainEngines(bool on, int32_t mode)
{
    // Engines made before the switch or given up by it. The set outlives the locks below, so
    // whatever it holds at the end is freed after the lock is let go.
    std::vector<std::unique_ptr<CGrainEngine>> engines;
    if (!on) {
        engines.resize(layerPlayers ? kSlotPlayers : 0);
        Core::Threads::ScopedLock core(coreLock());
        if (mode >= 0)
            applyGeneratorMode(mode);
        for (size_t i = 0; i < engines.size(); ++i)
            engines[i].reset(layerPlayers[i].detachGrainEngine());
        return;
    }
    // Only the players without one get an engine; a switch from another thread may take some
    // away meanwhile, so the count is checked again under the lock.
    int32_t missing;
    {
        Core::Threads::ScopedLock core(coreLock());
        missing = countMissingGrainEngines();
    }
    engines.reserve(static_cast<size_t>(missing));
    for (;;) {
        while (static_cast<int32_t>(engines.size()) < missing)
            engines.push_back(std::make_unique<CGrainEngine>());
        Core::Threads::ScopedLock core(coreLock());
        missing = countMissingGrainEngines();
        if (missing > static_cast<int32_t>(engines.size()))
            continue;
        if (mode >= 0)
            applyGeneratorMode(mode);
        size_t next = 0;
        for (int32_t i = 0; layerPlayers && i < kSlotPlayers; ++i) {
            if (layerPlayers[i].hasGrainEngine())
                continue;
            std::unique_ptr<CGrainEngine>& engine = engines[next++];
            // Under the lock: a setter meanwhile has reached only the attached engines.
            handGrainSwitches(*engine);
            engine.reset(layerPlayers[i].attachGrainEngine(engine.release()));
        }
        return;
    }
}

void COscillator::handGrainSwitches(CGrainEngine& engine) const
{
    engine.setLoopMode(granularLoop);
    engine.setCut(granularCut != 0);
    engine.setTransient(granularTransient != 0);
}

// ---- Settings and displays -------------------------------------------------------------------

CGrainEngine* COscillator::getVoiceGrainEngine(int32_t voice) const
{
    if (voice < 0 || voice >= kNumVoices || !layerPlayers)
        return nullptr;
    return layerPlayers[playerIndex(voice, 0, 0)].grainEngine;
}

float COscillator::granularVelocity(int32_t voice) const
{
    const float u = voiceVelocities[voice];
    // Linear is the velocity as it stands, to the bit.
    const float k = 5.0f * granularEnvelopeVelocityCurve;
    if (k == 0.0f || !std::isfinite(k))
        return u;
    if (k < 0.0f)
        return (1.0f - k) * u / (1.0f - k * u);
    return 1.0f - (1.0f + k) * (1.0f - u) / (1.0f + k * (1.0f - u));
}

float COscillator::getVoiceDisplayLevel(int32_t voice) const
{
    if (voice < 0 || voice >= kNumVoices || recording)
        return 0.0f;
    const float u = granularVelocity(voice);
    return clamp01(((u - 1.0f) * granularEnvelopeVelocityDepth + 1.0f) * granularEnvelopeStrength *
                   granularEnvOutValues[voice]);
}

// The walk reaches engines a mode switch may take away, and the engines' settings are read by
// the render: both under the core's lock, held for the stores only.
void COscillator::setGranularLoop(int32_t mode)
{
    Core::Threads::ScopedLock core(coreLock());
    granularLoop = mode;
    forEachVoiceEngine(*this, [](CGrainEngine& engine, int32_t value) { engine.setLoopMode(value); }, mode);
}

void COscillator::setGranularCut(int32_t on)
{
    Core::Threads::ScopedLock core(coreLock());
    granularCut = static_cast<uint8_t>(on);
    forEachVoiceEngine(*this, [](CGrainEngine& engine, int32_t value) { engine.setCut(value != 0); }, granularCut);
}

void COscillator::setGranularTransient(int32_t on)
{
    Core::Threads::ScopedLock core(coreLock());
    granularTransient = static_cast<uint8_t>(on);
    forEachVoiceEngine(
        *this, [](CGrainEngine& engine, int32_t value) { engine.setTransient(value != 0); }, granularTransient);
}

int32_t COscillator::getGranularLoop() const
{
    const CGrainEngine* engine = getVoiceGrainEngine(0);
    return engine ? engine->loopMode : 0;
}

int32_t COscillator::getGranularCut() const
{
    const CGrainEngine* engine = getVoiceGrainEngine(0);
    return engine ? engine->cut : 0;
}
