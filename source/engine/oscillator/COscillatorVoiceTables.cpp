// Voice table loading: the playback frequency of every unison slot and of the sub oscillator,
// and the band-limited waves the table players and the sub oscillator play. Runs on the audio
// thread; the wave loads hold the voice's row mutex, then the manipulator takes its row lock.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/voices/voice_t.h"

namespace {

using OscillatorKinds::kSamplePlayer;
using OscillatorKinds::kTableGenerator;
constexpr int32_t kOctaveWaves = 4;
constexpr int32_t kWaveSamples = 2049;

// Which of the four octave waves each unison slot plays, per unison octave mode 1..3.
constexpr int32_t kOctaveWaveIndex[4][OscChordGroup::kSlots] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 1, 0, 0, 1},
    {0, 2, 1, 0, 1, 0, 2},
    {0, 3, 2, 1, 0, 1, 2},
};

float limitPitchIndex(float t, float top) { return t <= 1.0f ? 1.0f : std::min(t, top); }

float limitFrequency(float f, float top) { return f <= 1.0f ? 1.0f : std::min(f, top); }

float tableStep(float frequency) { return static_cast<float>(tableStepForFrequency(frequency)); }

int32_t bandOfStep(float step) { return static_cast<int32_t>(step + 0.02f); }

void stamp(CWavePlayer& player, int32_t renderCount, int32_t band)
{
    if (player.state) {
        player.state->loadedRenderCount = renderCount;
        player.state->loadedTableKey = band;
    }
}

void stampAndLoad(CWavePlayer& player, int32_t renderCount, int32_t band, const float* wave, bool immediate)
{
    stamp(player, renderCount, band);
    player.loadWave(wave, immediate);
}

void stampAndShare(CWavePlayer& player, int32_t renderCount, int32_t band, const float* wave, int32_t* holderCount)
{
    stamp(player, renderCount, band);
    player.shareWave(wave, holderCount);
}

// As the table render counts them: one slot for a single pair, else every unison slot.
int32_t soundingSlots(const OscVoice& voice, int32_t unisonCount)
{
    return voice.unisonPairCount == 1 ? 1 : std::clamp(unisonCount, 1, int32_t(OscChordGroup::kSlots));
}

// Group 0's silent slots share slot 0's table. Before slot 0's load writes one of its tables,
// the slots still sharing that table and keeping what they hold through the load take their own
// copy: past the unison count, and after an immediate load none else (they are loaded or shared
// anew), after a fading one every slot (each takes its copy as it loads, after slot 0).
void releaseLeadSharers(OscChordGroup& group, int32_t unisonCount, bool immediate)
{
    const WavePlayerState* lead = group.slots[0].wavePlayer->state;
    if (!lead)
        return;
    const float* written = immediate ? lead->current->samples : lead->other->samples;
    for (int32_t k = immediate ? std::max(unisonCount, 1) : 1; k < OscChordGroup::kSlots; ++k) {
        CWavePlayer& player = *group.slots[k].wavePlayer;
        if (player.state && player.state->sharedWave == written)
            player.takeSharedWave();
    }
}

}  // namespace

struct COscillator::WaveLoadState {
    int32_t renderCount;
    float step;
    int32_t band;
    int32_t oldBand;
};

float COscillator::tuningFactor() const
{
    const CQuorvel* core = getPluginCore();
    return core ? core->getTuningFactor() : 1.0f;
}

void COscillator::computeVoicePitches(int32_t v)
{
    OscVoice& voice = voices[v];
    // Pitch index t: 97 is the unmodulated note, one step a semitone; 48 is Transpose's range.
    float t = 96.0f * pitchModifierValues[v] + 97.0f + 48.0f * (transposeValuesA[v] + transposeValuesB[v]);
    t = limitPitchIndex(t, 255.0f);
    const float w = voice.randomPitchAmount;
    if (w < 0.0f)
        t = limitPitchIndex(t - w * w * voice.randomPitchOffset, 225.0f);
    else if (w > 0.0f)
        t = limitPitchIndex(t + w * w * voice.randomPitchAlternation, 225.0f);
    const float G = 13.75f * std::pow(2.0f, (t - 9.0f) / 12.0f) / 2217.4612f;

    const float note = 12.0f * std::log(std::max(voice.frequency, 1.0f) / 440.0f) / std::log(2.0f) + 69.0f;
    const double F = 60.0 + double(sampleKeytrack) * (double(note) - 60.0);
    const float K = static_cast<float>(13.75 * std::pow(2.0, (F - 9.0) / 12.0));
    const float T = tuningFactor();
    const float top = 0.499f * sampleRate;

    for (int32_t g = 0; g < kGroups; ++g) {
        OscChordGroup& group = voice.groups[g];
        if (g > 0 && !group.active)
            continue;
        const float H = g == 0 ? 1.0f : group.ratio;
        for (int32_t k = 0; k < unisonCount; ++k) {
            const float f = limitFrequency(tablePitchFactor * K * T * voice.transposeRatio * H * G *
                                               voice.fineTuneRatio * voice.unisonRatios[k],
                                           top);
            OscUnisonSlot& slot = group.slots[k];
            slot.slotFrequency = f;
            if (generatorMode == kTableGenerator)
                slot.wavePlayer->setFrequency(f);
            else
                slot.layerPlayer->setFrequency(f);
            if (g == 0 && k == 0)
                voice.baseFrequency = f;
        }
    }
    // No table level, tuning, chord or unison factor on the sub oscillator.
    float s = limitFrequency(subOscPitchScale * G * K * voice.transposeRatio * voice.fineTuneRatio, top);
    if (generatorMode == kSamplePlayer)
        s *= 0.5f;
    voice.voicePlayer->setFrequency(0.5f * subOscOctaveFactor * s);
}

COscillator::WaveLoadState COscillator::waveLoadState(int32_t v) const
{
    const OscVoice& voice = voices[v];
    WaveLoadState load{};
    load.renderCount = generatorMode == kTableGenerator ? manipulator.getRow(v).renderCount : 0;
    load.step = tableStep(voice.baseFrequency * voice.pitchFactor);
    load.band = bandOfStep(load.step);
    const OscUnisonSlot& first = voice.groups[0].slots[0];
    if (generatorMode == kTableGenerator)
        load.oldBand = first.wavePlayer->state ? first.wavePlayer->state->loadedTableKey : 0;
    else
        load.oldBand = first.layerPlayer->waveBandIndex;
    return load;
}

// A thread that finds the cache claimed keeps the old wave; loadedSubOscShape then stays behind,
// so a later call tries again. The wave is only claimed here: the player takes it when the sub
// oscillator sounds (takePendingSubOscWave), and the cache's bookkeeping runs as if it were read.
void COscillator::loadSubOscWave(int32_t v, float step)
{
    if (shapeWaveBusy.exchange(1, std::memory_order_acquire) == 1)
        return;
    OscVoice& voice = voices[v];
    voice.subOscClaim = shapeSpectrum.claim(0.5f * subOscOctaveFactor * step);
    voice.subOscWavePending = 1;
    voice.loadedSubOscShape = voice.subOscShapeCopy;
    shapeWaveBusy.exchange(0, std::memory_order_release);
}

void COscillator::loadUnisonWaves(int32_t v, const WaveLoadState& load, WaveLoadKind kind, bool force)
{
    std::lock_guard<RowLock> rowGuard(rowMutexes[v]);
    OscVoice& voice = voices[v];
    const float base = voice.baseFrequency;
    for (int32_t g = 0; g < kGroups; ++g) {
        OscChordGroup& group = voice.groups[g];
        // Group 1 gets its waves even while inactive; groups 2 to 4 only when they sound.
        if (g >= 2 && !group.active)
            continue;
        const float H = g == 0 ? 1.0f : group.ratio;
        if (unisonOctaveMode <= 0) {
            // Read in place: the players copy from the shared wave.
            float scratch[kWaveSamples];
            const BandLimitedWaveCache::Lease lease =
                manipulator.leaseBandLimitedWave(v, tableStep(H * base * voice.pitchFactor), scratch, true, true);
            const float* wave = lease.wave();
            const bool immediate = kind == WaveLoadKind::kRebuild && force;
            // The slots the render would not play share one copy of the wave until they play:
            // in group 0, whose slot 0 always plays, slot 0's table; elsewhere the cache's wave,
            // held for them (the silent chord groups of voices playing one table share it), or
            // where the cache cannot hold it the group's block.
            const int32_t sounding = !group.active && g > 0 ? 0 : soundingSlots(voice, unisonCount);
            const bool shareSilent = immediate && sounding < unisonCount;
            const float* shared = nullptr;
            int32_t* holderCount = nullptr;
            if (shareSilent) {
                // Slots past the count keep the wave they hold.
                for (int32_t k = unisonCount; k < kSlotsPerGroup; ++k)
                    group.slots[k].wavePlayer->takeSharedWave();
                holderCount = g > 0 ? lease.holderCount() : nullptr;
                float* block = g > 0 && !holderCount ? sharedWaveBlock(v, g) : nullptr;
                if (holderCount)
                    shared = wave;
                else if (block)
                    shared = static_cast<float*>(std::memcpy(block, wave, sizeof(scratch)));
            }
            if (g == 0)
                releaseLeadSharers(group, unisonCount, immediate);
            for (int32_t k = 0; k < unisonCount; ++k) {
                CWavePlayer& player = *group.slots[k].wavePlayer;
                if (shareSilent && k >= sounding) {
                    stampAndShare(player, load.renderCount, load.band, shared, holderCount);
                    continue;
                }
                stampAndLoad(player, load.renderCount, load.band, wave, immediate);
                if (k == 0 && shareSilent && !shared && player.state)
                    shared = player.state->current->samples;
            }
            continue;
        }
        const int32_t mode = std::min(unisonOctaveMode, 3);
        float waves[kOctaveWaves][kWaveSamples];
        bool filled[kOctaveWaves] = {};
        for (int32_t k = 0; k < unisonCount; ++k) {
            const int32_t j = kOctaveWaveIndex[mode][k];
            // The first slot that uses a buffer sets its detune; no pitch factor here.
            if (!filled[j]) {
                manipulator.getBandLimitedWave(v, tableStep(H * base * voice.unisonRatios[k]), waves[j], true, true);
                filled[j] = true;
            }
            // Slots that do not sound take their wave at once.
            bool immediate = true;
            if (k < voice.unisonPairCount) {
                if (kind == WaveLoadKind::kRebuild)
                    immediate = force;
                else if (kind == WaveLoadKind::kReload)
                    immediate = false;
            }
            if (g == 0 && k == 0)
                releaseLeadSharers(group, unisonCount, immediate);
            stampAndLoad(*group.slots[k].wavePlayer, load.renderCount, load.band, waves[j], immediate);
        }
    }
}

void COscillator::setupVoiceTables(const voice_t* dispatcherVoice)
{
    if (!dispatcherVoice)
        return;
    const int32_t v = dispatcherVoice->poolPosition;
    OscVoice& voice = voices[v];
    voice.started = 0;
    voice.setFlags(0);
    computeVoicePitches(v);
    // Another thread flagged the voice meanwhile.
    if (voice.started)
        return;
    const WaveLoadState load = waveLoadState(v);
    if (shapeWaveBusy.load(std::memory_order_acquire) == 0)
        loadSubOscWave(v, load.step);
    voice.loadedPairCount = voice.unisonPairCount;
    // A table voice's unison waves wait for its first render: before it reads a sample, that
    // renders the voice's row anew and loads every wave from it at once.
    if (generatorMode != kTableGenerator)
        voice.groups[0].slots[0].layerPlayer->waveBandIndex = load.band;
}

void COscillator::rebuildVoiceTables(int32_t v, bool force, bool reload)
{
    OscVoice& voice = voices[v];
    if (voice.started)
        return;
    computeVoicePitches(v);
    if (!reload || voice.started)
        return;
    const WaveLoadState load = waveLoadState(v);
    const bool changed = load.band != load.oldBand || force || voice.loadedPairCount != voice.unisonPairCount;
    finishWaveReload(v, load, changed, force, WaveLoadKind::kRebuild);
}

void COscillator::reloadVoiceWaves(int32_t v)
{
    OscVoice& voice = voices[v];
    if (voice.started)
        return;
    const WaveLoadState load = waveLoadState(v);
    const bool changed = load.band != load.oldBand || voice.loadedPairCount != voice.unisonPairCount;
    finishWaveReload(v, load, changed, false, WaveLoadKind::kReload);
}

void COscillator::finishWaveReload(int32_t v, const WaveLoadState& load, bool changed, bool force, WaveLoadKind kind)
{
    OscVoice& voice = voices[v];
    if (shapeWaveBusy.load(std::memory_order_acquire) == 0) {
        if (!changed && voice.loadedSubOscShape == voice.subOscShapeCopy)
            return;
        loadSubOscWave(v, load.step);
    }
    if (!changed)
        return;
    voice.loadedPairCount = voice.unisonPairCount;
    if (generatorMode != kTableGenerator) {
        voice.groups[0].slots[0].layerPlayer->waveBandIndex = load.band;
        return;
    }
    loadUnisonWaves(v, load, kind, force);
}

bool COscillator::reloadStaleWaves(int32_t v)
{
    OscVoice& voice = voices[v];
    const WaveLoadState load = waveLoadState(v);
    const WavePlayerState* state = voice.groups[0].slots[0].wavePlayer->state;
    const int32_t seen = state ? state->loadedRenderCount : -1;
    if (load.band == load.oldBand && load.renderCount == seen && voice.loadedPairCount == voice.unisonPairCount)
        return false;
    voice.loadedPairCount = voice.unisonPairCount;
    loadUnisonWaves(v, load, WaveLoadKind::kRebuild, false);
    return true;
}
