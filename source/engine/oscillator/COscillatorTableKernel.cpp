// The table-generator kernel: plays a chord group's unison wave players over the voice's table
// rows, mixes them through the unison pan pairs and, after group 0, adds the sub oscillator.
// Audio thread; the only lock is the voice's row mutex, held for the whole block so that no
// table changes in the middle of it.

#include <algorithm>
#include <mutex>

#include "CORE/VectorOps.h"
#include "source/engine/oscillator/COscillator.h"

namespace {

constexpr int32_t kScratchFrames = 80;
constexpr double kSilentLevel = 1e-10;

CWavePlayer::Step stepForVariant(const CWavePlayer& player)
{
    switch (player.getRenderVariant()) {
    case 1:
        return player.oversampling != 0 && player.downsampler ? &CWavePlayer::stepPlainOversampled
                                                              : &CWavePlayer::stepPlain;
    case 2: return &CWavePlayer::stepVibrato;
    case 3: return &CWavePlayer::stepFmAm;
    default: return &CWavePlayer::stepFull;
    }
}

// The smoothed value in 0..1 after this block's step: the record's value, mapped back from its
// range.
float smoothedUnit(SmoothedModParam& record)
{
    record.advance();
    const float range = record.maximum - record.minimum;
    return range != 0.0f ? (record.value() - record.minimum) / range : 0.0f;
}

// One player's block: the plain variant in one loop, the others a step at a time.
void renderSteps(CWavePlayer& player, CWavePlayer::Step step, float* out, int32_t frames)
{
    if (step == &CWavePlayer::stepPlain) {
        player.renderPlain(out, frames);
        return;
    }
    for (int32_t i = 0; i < frames; ++i)
        out[i] = (player.*step)();
}

// Slot 0 assigns, the others (from the last sounding one down) add, each through its pan pair.
void mixUnison(OscChordGroup& group, int32_t count, CWavePlayer::Step step, int32_t frames, float* mixLeft,
               float* mixRight)
{
    float samples[kScratchFrames];
    OscUnisonSlot& first = group.slots[0];
    renderSteps(*first.wavePlayer, step, samples, frames);
    for (int32_t i = 0; i < frames; ++i) {
        mixLeft[i] = samples[i] * first.unisonPair[0];
        mixRight[i] = samples[i] * first.unisonPair[1];
    }
    for (int32_t k = count - 1; k >= 1; --k) {
        OscUnisonSlot& slot = group.slots[k];
        renderSteps(*slot.wavePlayer, step, samples, frames);
        for (int32_t i = 0; i < frames; ++i) {
            mixLeft[i] += samples[i] * slot.unisonPair[0];
            mixRight[i] += samples[i] * slot.unisonPair[1];
        }
    }
}

// The ramp stops one step short: the new level is reached after the block. Out of line, so
// that the check of a silent sub oscillator stays small enough to inline into the kernel.
[[gnu::noinline]] void addSubOscillatorRamp(COscillator& oscillator, OscVoice& voice, float level, int32_t frames,
                                            float* left, float* right)
{
    if (voice.subOscWavePending)
        oscillator.takePendingSubOscWave(voice);
    const float start = voice.subOscLevel;
    const float increment = (level - start) / static_cast<float>(frames);
    CWavePlayer& player = *voice.voicePlayer;
    for (int32_t i = 0; i < frames; ++i) {
        float e = (start + static_cast<float>(i) * increment) * player.stepFull();
        if (voice.subOscInvert)
            e = -e;
        left[i] += e;
        if (right)
            right[i] += e;
    }
}

// The sub oscillator's block: its level's glide step and, above silence, its ramp. Inline: the
// table kernel asks it for every voice every block, and a silent one is only the glide step.
[[gnu::always_inline]] inline bool addSubOscillator(COscillator& oscillator, OscVoice& voice, int32_t frames,
                                                    float* left, float* right)
{
    voice.subOscVolume.advance();
    const float level = voice.subOscVolume.value();
    if (double(level) > kSilentLevel)
        addSubOscillatorRamp(oscillator, voice, level, frames, left, right);
    voice.subOscLevel = level;
    return double(level) > kSilentLevel;
}

}  // namespace

void COscillator::renderTableGenerator(float* left, float* right, int32_t row, OscVoice& voice, OscChordGroup& group,
                                       int32_t frames, bool chordNote, float gain, bool* rightIsLeft)
{
    std::lock_guard<RowLock> rowGuard(rowMutexes[row]);
    // A voice that sounds one unison pair renders one player.
    const int32_t count = voice.unisonPairCount == 1 ? 1 : std::clamp(unisonCount, 1, int32_t(OscChordGroup::kSlots));
    // Only the players that sound take their pending fades: each player's table sits in a
    // block of its own, so visiting the silent ones costs a cache miss apiece.
    for (int32_t k = 0; k < count; ++k)
        group.slots[k].wavePlayer->applyPendingFade();
    CWavePlayer& lead = *group.slots[0].wavePlayer;
    const CWavePlayer::Step step = stepForVariant(lead);
    float mixLeft[kScratchFrames];
    float mixRight[kScratchFrames];

    if (chordNote) {
        group.volume.advance();
        const float level = group.volume.value();
        const float p = smoothedUnit(group.pan);
        if (double(level) <= kSilentLevel)
            return;
        const float gainLeft = std::clamp(2.0f * (1.0f - p), 0.0f, 1.0f) * level;
        const float gainRight = std::clamp(2.0f * p, 0.0f, 1.0f) * level;
        if (count == 1) {
            renderSteps(lead, step, mixLeft, frames);
            for (int32_t i = 0; i < frames; ++i) {
                left[i] += gainLeft * mixLeft[i];
                right[i] += gainRight * mixLeft[i];
            }
        } else {
            mixUnison(group, count, step, frames, mixLeft, mixRight);
            Core::vec_add_product_const(mixLeft, gainLeft, left, frames);
            Core::vec_add_product_const(mixRight, gainRight, right, frames);
        }
    } else if (count == 1) {
        // Mono: the pair, volume and pan of group 0 are applied by the voice render.
        renderSteps(lead, step, left, frames);
        if (rightIsLeft)
            *rightIsLeft = true;
        else
            Core::vec_copy(left, right, frames);
    } else {
        mixUnison(group, count, step, frames, mixLeft, mixRight);
        Core::vec_copy(mixLeft, left, frames);
        Core::vec_copy(mixRight, right, frames);
    }

    const bool mono = rightIsLeft && *rightIsLeft;
    if (gain != 1.0f) {
        Core::vec_mul_const(left, gain, left, frames);
        if (!mono)
            Core::vec_mul_const(right, gain, right, frames);
    }
    if (!chordNote) {
        addSubOscillator(*this, voice, frames, left, mono ? nullptr : right);
        vibratoModValues[row] = lead.state ? 2.0f * lead.state->vibratoValue : 0.0f;
    }
}

bool COscillator::renderSubOscillator(OscVoice& voice, int32_t frames, float* left, float* right)
{
    return addSubOscillator(*this, voice, frames, left, right);
}
