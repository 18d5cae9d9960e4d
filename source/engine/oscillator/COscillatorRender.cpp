// The per-voice render: brings the voice up to date (FM/AM source, retrigger, sync envelope,
// sequencer, chord notes, pitch, pending table rebuilds), runs the generator kernel, then the
// DC blocker, gain, noise, level and pan and the micro-fade, and hands the pair to the
// dispatcher voice. Audio thread; allocates nothing and takes no lock but the row mutexes the
// table code takes.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "libFX/CValueRecorder.h"
#include "source/engine/dsp/GainRamp.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/oscillator/SteadyGains.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/engine/wavetable/RaisedCosineTable.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

using OscillatorKinds::kGranular;
using OscillatorKinds::kSamplePlayer;
using OscillatorKinds::kTableGenerator;
// Longest run of frames a single call renders; longer requests are cut to it.
constexpr int32_t kMaxFrames = 64;
constexpr int32_t kChordNotes = 4;
constexpr float kSilentGain = 1.5848926e-05f;  // -96 dB
using steadygains::kDenormalGuard;
// Index of the last table entry, so a fade position of exactly 1 lands on the final entry and not
// past the end.
constexpr int32_t kFadeSteps = kRaisedCosineEntries - 1;

// These numbers index paramValues and paramMods and are what modulatedParamValue and
// globalParamValue take. They are a different numbering from the row slots passed to setRowParam.
constexpr int32_t kParamFmShape = 33;
constexpr int32_t kParamAmShape = 35;
constexpr int32_t kParamFmAmRateMode = 37;
constexpr int32_t kParamChordOffset1 = 53;
constexpr int32_t kParamChordTune1 = 57;
constexpr int32_t kParamMicrofade = 117;
constexpr int32_t kParamEnvStrength = 121;
constexpr int32_t kParamEnvVelocityDepth = 122;
constexpr int32_t kParamEnvFlip = 126;
constexpr int32_t kParamTableOffset = 131;
constexpr int32_t kParamGranularFlip = 157;

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
float clampUnit(float x) { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); }

// The chord list's entries carry the chorder note index 0..3 in their second 32-bit word.
int32_t chorderNoteIndex(const ChorderLayer* entry)
{
    return reinterpret_cast<const int32_t*>(entry)[1];
}

// Counts up to the first null entry, so a list of note, note, null, note gives 2 and the last note
// is not heard. Callers rely on the first count entries being non-null.
int32_t countChordNotes(const voice_t* voice)
{
    int32_t count = 0;
    while (count < kChordNotes && voice->chorderLayers[count])
        ++count;
    return count;
}

// The dispatcher voice's level: its zone gain and, for a pair voice, its pair gain (gliding
// from start to target while the pitch glides).
float dispatcherLevel(const voice_t* voice)
{
    // With pair gains 0.2 as start and 0.6 as target, a glide progress of 0.5 multiplies the zone
    // gain by 0.4. Once the glide is over, pairGain[0] alone applies.
    float level = voice->zoneGain;
    if (voice->pairVoice)
        level *= voice->gliding ? voice->pairGain[1] + (voice->pairGain[2] - voice->pairGain[1]) * voice->glideProgress
                                : voice->pairGain[0];
    return level;
}

// Whether the voice's first player still reads a modulator's block.
bool holdsFmInput(const OscVoice& voice, bool layers)
{
    // One slot is enough to ask, because takeFmAmInput hands the buffer to the slots of a voice
    // together and clears them together.
    const OscUnisonSlot& first = voice.groups[0].slots[0];
    return layers ? first.layerPlayer->getFMSourceBuffer() != nullptr
                  : (first.wavePlayer->state && first.wavePlayer->state->fmSource);
}

// Maps the glided value to 0..1 within the record's own limits; an empty range gives 0 instead of
// a division by zero.
float smoothedPosition(const SmoothedModParam& record)
{
    const float range = record.maximum - record.minimum;
    return range != 0.0f ? (record.value() - record.minimum) / range : 0.0f;
}

}  // namespace

// Produces one voice's block in two stages. The first updates the voice state and fills outLeft
// and outRight; the second copies those with sign and denormal guard to outputs. When the
// steady-gain path has already written outputs, the second stage is skipped. A null argument,
// missing voice memory or an empty block returns with outputs untouched.
void COscillator::renderVoice(voice_t* dispatcherVoice, float** outputs, int32_t frames, bool forced)
{
    if (!voiceMemory || !dispatcherVoice || !outputs || frames < 1)
        return;
    frames = std::min(frames, kMaxFrames);
    const int32_t v = dispatcherVoice->poolPosition;
    OscVoice& voice = voices[v];
    const uint64_t block = blockCounter ? *blockCounter : 0;
    bool outputsWritten = false;

    // The block number stamps the voice, so a second request in the same block, for instance from
    // a carrier that uses this oscillator as its modulator, only repeats the copy at the end. A
    // forced call does the whole update again, and so also moves the glides and the variation time
    // one step further.
    if (voiceRenderedAt[v] != block || forced) {
        // Without a modulator only a voice left holding one's block has work here.
        if (modSource || holdsFmInput(voice, generatorMode != kTableGenerator))
            takeFmAmInput(v, dispatcherVoice, outputs, frames);

        bool restarted = false;
        bool tableMark = false;
        // The start is prepared in the block that contains the trigger, not when it is scheduled.
        // An offset of 100 with 64-frame blocks is skipped here, lowered to 36 further down, and
        // prepared in the next block.
        if (voice.triggerOffset >= 0 && voice.triggerOffset < frames) {
            prepareVoiceStart(dispatcherVoice);
            voice.setFlags(OscVoice::kRebuildRow | OscVoice::kReloadWave);
            restarted = true;
        }
        if (voice.syncEnvPreviousValue != 0.0f) {
            stepSyncEnvelope(v, frames);
            tableMark = true;
        }
        if (envSequencerPerVoice) {
            const float level = envSequencer->tickVoice(v, frames);
            const float flip = modulatedParamValue(kParamEnvFlip, v);
            envSequencerValues[v] = level;
            // The flip crossfades the level with its mirror image: a level of 0.3 stays 0.3 at
            // flip 0, becomes 0.5 at flip 0.5 and 0.7 at flip 1.
            envSequencerOutValues[v] = clamp01(level) + (1.0f - 2.0f * level) * flip;
            if (envSequencer->takeVoiceRestartFlag(v))
                displayResetFlags[v] = 1.0f;
            // The steps' strength envelope scales the strength where the table position is
            // computed; stored over the level it would stand in for the shape's value.
            tableMark = true;
        }
        if (granularEnvelopeOn)
            updateGranularEnvelopeLevel(v, frames);

        // Advances once per rendered block, not per frame, so the speed is a step per block.
        voice.variationTime += variationSpeed;
        const float strength = static_cast<float>(variationStrength);
        // The table depends on variation time, variation strength, sync envelope and table
        // position, so a change in one of them asks for a refresh. A voice that has just restarted
        // already carries the rebuild flag and is rebuilt below in this same call.
        if (variationSpeed > 0.0 || strength != variationStrengthValues[v] || tableMark) {
            variationStrengthValues[v] = strength;
            if (!restarted) {
                voice.requestRefresh();
                markTablesDirty();
            }
        }
        voiceRenderedAt[v] = block;

        // Has to come before the rebuild check below, since changed chord ratios raise the rebuild
        // flag and should take effect in this block.
        takeChordNotes(v, dispatcherVoice, restarted);
        for (int32_t k = 0; k < voice.unisonPairCount && k < kSlotsPerGroup; ++k)
            for (int32_t side = 0; side < 2; ++side)
                voice.unisonPairs[k][side] += (voice.unisonPairTargets[k][side] - voice.unisonPairs[k][side]) * 0.05f;

        float pre = 1.0f;
        if (generatorMode == kTableGenerator && tableProcessor->getTableKind() != 0 && sourceKind == 2)
            pre = tableProcessor->evalVolumeEnvelope(voice.tablePosition);
        // Small changes of the table's volume envelope are smoothed and large ones are taken at
        // once. From 1.0, a new value of 0.8 gives 0.98 in this block, while 0.5 differs by more
        // than 0.3 and applies directly.
        if (std::fabs(pre - voice.lastPreGain) <= 0.3f)
            pre = voice.lastPreGain + 0.1f * (pre - voice.lastPreGain);
        voice.lastPreGain = pre;

        voice.gain.advance();
        const float gainDb = voice.gain.value();
        // The power is computed again only when the decibel value moves; -6 dB gives about 0.501.
        // The negated comparison also treats a NaN as changed, so a NaN does not leave the
        // previous power in use.
        if (!voiceGainDbKnown[v] || !(gainDb == voiceGainDb[v])) {
            voiceGainDb[v] = gainDb;
            voiceGainDbPower[v] = std::pow(10.0f, 0.05f * gainDb);
            voiceGainDbKnown[v] = true;
        }
        float linearGain = voiceGainDbPower[v];
        // Below the threshold the gain becomes a true zero, so a fader at its bottom gives silence
        // and not a very faint signal.
        if (linearGain <= kSilentGain)
            linearGain = 0.0f;
        voice.groups[0].pan.advance();
        voice.groups[0].volume.advance();

        // A new base frequency resets the pitch factor to 1, because the rebuilt row already
        // belongs to the new pitch. The block further down can then apply the current factor again
        // in the same call.
        if (voice.frequency != dispatcherVoice->baseFrequency) {
            voice.frequency = dispatcherVoice->baseFrequency;
            voice.pitchFactor = 1.0f;
            setGroupFrequencyFactors(v, 1.0f);
            voice.raiseFlags(OscVoice::kRebuildRow);
        }
        if (voiceRebuildRequests[v]) {
            voiceRebuildRequests[v] = 0;
            voice.raiseFlags(OscVoice::kRebuildRow);
        }
        // The loaded count is set to 0 together with the reload flag. The player may have no state
        // yet, hence the null check.
        if (generatorMode == kTableGenerator && manipulator.hasPendingBuffer(v)) {
            voice.raiseFlags(OscVoice::kRebuildRow | OscVoice::kReloadWave);
            if (WavePlayerState* state = voice.groups[0].slots[0].wavePlayer->state)
                state->loadedRenderCount = 0;
        }
        // Runs after the steps above that may raise the flag, so several causes in one block cost
        // a single rebuild. The flags are taken before the rebuild, and the old value decides
        // whether the waves are reloaded too.
        if (voice.loadFlags() & OscVoice::kRebuildRow) {
            const uint32_t old = voice.takeFlags();
            rebuildVoiceTables(v, false, (old & OscVoice::kReloadWave) != 0);
        }
        const float f1 = dispatcherVoice->pitchRatios[1];
        const float f2 = dispatcherVoice->pitchRatios[2];
        // The first ratio counts only when it is below 1 and the second does not exceed 1: 0.5 and
        // 1.0 give 0.5, 0.5 and 1.5 give 1.5, 1.2 and 1.0 give 1.0.
        const float factor = (f1 < 1.0f && f2 <= 1.0f) ? f1 : f2;
        if (factor != voice.pitchFactor && dispatcherVoice->pitchProcessed) {
            voice.pitchFactor = factor;
            setGroupFrequencyFactors(v, factor);
            reloadVoiceWaves(v);
        }
        // Comes after both the base frequency and the factor are settled, so key tracking follows
        // the pitch that sounds in this block.
        updateKeytrackPositions(v, voice.frequency * voice.pitchFactor);

        float* left = outLeft;
        float* right = outRight;
        int32_t start = 0;
        int32_t count = frames;
        bool renders = true;
        // An offset of 0 or less renders the full block, and -1 marks that no start is pending. An
        // offset of 20 in a 64-frame block writes 20 silent frames and renders 44; an offset of 64
        // or more writes only silence and carries the remainder over.
        if (voice.triggerOffset < 1) {
            voice.triggerOffset = -1;
        } else {
            count = frames - voice.triggerOffset;
            if (count < 1) {
                Core::vec_zero(left, frames);
                Core::vec_zero(right, frames);
                voice.triggerOffset -= frames;
                renders = false;
            } else {
                start = voice.triggerOffset;
                Core::vec_zero(left, start);
                Core::vec_zero(right, start);
                voice.triggerOffset = -1;
            }
        }
        if (renders) {
            const bool rightIsLeft = renderKernel(v, dispatcherVoice, left + start, right + start, count, pre);
            const auto copyRight = [&] {
                if (rightIsLeft)
                    Core::vec_copy(left + start, right + start, count);
            };
            if (generatorMode != kTableGenerator)
                runDcBlocker(v, left, right, frames);
            // A changed gain is ramped across the block to avoid a step, which needs both channels
            // filled first. An unchanged gain tries the combined path, and if that declines, it is
            // applied here as a plain factor.
            if (linearGain != voiceLastGains[v]) {
                copyRight();
                ApplyGainRampStereo(left, right, voiceLastGains[v], linearGain, frames);
                voiceLastGains[v] = linearGain;
            } else if (renderSteadyGains(v, dispatcherVoice, linearGain, outputs, frames, rightIsLeft)) {
                renders = false;
                outputsWritten = true;
            } else {
                copyRight();
                Core::vec_mul_const(left, linearGain, left, frames);
                Core::vec_mul_const(right, linearGain, right, frames);
            }
        }
        if (renders) {
            // The order matters: noise is added after the voice gain and so is not scaled by it
            // here, but level, pan and micro-fade still act on it. Noise and fade start at the
            // trigger frame, while the level ramp spans the whole block including its silent head.
            addNoise(v, left + start, right + start, count);
            applyVoiceGainLevelAndPan(v, dispatcherVoice, left, right, frames, linearGain);
            applyMicroFade(v, left + start, right + start, count);
        }
        if (restarted)
            voice.voiceActive = 1;
    }
    if (outputsWritten) {
        if (recording && CBasicModule::getNumActiveVoices() > 0)
            valueRecorder->record(getActiveVoice(0), granularEnvelope->envelope, recordedGrainPosition());
        return;
    }

    // Reached by repeat requests as well, so the inversion must stay out of outLeft and outRight;
    // written into them, it would be applied twice. The tiny constant keeps decaying tails out of
    // the slow denormal range.
    const float sign = invert ? -1.0f : 1.0f;
    Core::vec_mul_const(outLeft, sign, outputs[0], frames);
    Core::vec_add_const(kDenormalGuard, outputs[0], outputs[0], frames);
    Core::vec_mul_const(outRight, sign, outputs[1], frames);
    Core::vec_add_const(kDenormalGuard, outputs[1], outputs[1], frames);

    if (recording && CBasicModule::getNumActiveVoices() > 0)
        valueRecorder->record(getActiveVoice(0), granularEnvelope->envelope, recordedGrainPosition());
}

// Renders the modulator and points this voice's players at its signal, or detaches them when the
// modulator is gone. It uses outputs as scratch space, which works because renderVoice writes the
// voice's own signal there afterwards.
void COscillator::takeFmAmInput(int32_t v, voice_t* dispatcherVoice, float** outputs, int32_t frames)
{
    const bool layers = generatorMode != kTableGenerator;
    if (!modSource) {
        // Detaching covers the same groups and slots that the loop at the end fills, so none of
        // them is left pointing at modBuffer.
        if (holdsFmInput(voices[v], layers))
            for (int32_t g = 0; g < kGroups - 1; ++g)
                for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
                    OscUnisonSlot& slot = voices[v].groups[g].slots[s];
                    slot.layerPlayer->setFMSourceBuffer(nullptr);
                    if (WavePlayerState* state = slot.wavePlayer->state) {
                        state->fmSource = nullptr;
                        state->fmSourceIndex = 0;
                    }
                }
        return;
    }
    // Not forced, so a modulator shared by several carriers is computed once per block for this
    // voice and copied for the others.
    modSource->renderVoice(dispatcherVoice, outputs, frames, false);
    // A voice that started inside the last block takes the part after its start; any other
    // voice takes the whole block (one that started blocks ago too, else its input would stay
    // on an old block for the rest of the note).
    const int32_t offset = -dispatcherVoice->age;
    // With an age of 16 and 64 frames the offset is -16: frames 16 to 63 move to the front of the
    // buffer and the 16 after them are zero, from the memset.
    if (offset < 0 && frames + offset >= 1 && frames + offset <= 63) {
        std::memset(modBuffer, 0, sizeof(modBuffer));
        std::memcpy(modBuffer, outputs[0] - offset, sizeof(float) * size_t(frames + offset));
    } else {
        std::memcpy(modBuffer, outputs[0], sizeof(float) * size_t(frames));
    }
    for (int32_t g = 0; g < kGroups - 1; ++g)
        for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
            OscUnisonSlot& slot = voices[v].groups[g].slots[s];
            if (layers) {
                slot.layerPlayer->setFMSourceBuffer(modBuffer);
            } else if (WavePlayerState* state = slot.wavePlayer->state) {
                // The read index restarts with every block because modBuffer is refilled from its
                // beginning.
                state->fmSource = modBuffer;
                state->fmSourceIndex = 0;
            }
        }
}

// Without chord notes it returns before looking at chordsDirty, so the mark survives until a chord
// is present. On a restart the chord groups jump to their volume and pan targets, as a new note
// should not glide in from the previous one's values.
void COscillator::takeChordNotes(int32_t v, const voice_t* dispatcherVoice, bool restarted)
{
    OscVoice& voice = voices[v];
    const int32_t notes = countChordNotes(dispatcherVoice);
    if (notes == 0)
        return;
    if (voice.chordsDirty) {
        updateChordRatios(dispatcherVoice);
        voice.chordsDirty = 0;
        voice.raiseFlags(OscVoice::kRebuildRow);
    }
    if (restarted)
        for (int32_t g = 1; g <= notes; ++g) {
            voice.groups[g].volume.resetWithoutGlide();
            voice.groups[g].pan.resetWithoutGlide();
        }
}

void COscillator::setGroupFrequencyFactors(int32_t v, float factor)
{
    OscVoice& voice = voices[v];
    for (int32_t g = 0; g < kGroups; ++g) {
        OscChordGroup& group = voice.groups[g];
        // Group 0 is the played note and is set regardless; chord groups take the factor only
        // while active.
        if (g > 0 && !group.active)
            continue;
        for (int32_t s = 0; s < unisonCount && s < kSlotsPerGroup; ++s) {
            if (generatorMode == kTableGenerator)
                group.slots[s].wavePlayer->setFrequencyFactor(factor);
            else
                group.slots[s].layerPlayer->setLayerValue(factor);
        }
    }
    voice.voicePlayer->setFrequencyFactor(factor);
}

// Fills the block from group 0 and then adds one group per chord note. Returns true when the right
// channel was left unwritten because it equals the left, which only the table generator without
// chord notes can report.
bool COscillator::renderKernel(int32_t v, voice_t* dispatcherVoice, float* left, float* right, int32_t frames,
                               float pre)
{
    OscVoice& voice = voices[v];
    const int32_t notes = countChordNotes(dispatcherVoice);
    if (generatorMode == kTableGenerator) {
        bool rightIsLeft = false;
        renderTableGenerator(left, right, v, voice, voice.groups[0], frames, false, pre, &rightIsLeft);
        if (rightIsLeft && notes > 0) {
            // The chord notes add to both channels.
            Core::vec_copy(left, right, frames);
            rightIsLeft = false;
        }
        for (int32_t n = 0; n < notes; ++n) {
            // The chorder index selects the group, not the position in the list: an entry with
            // index 2 plays group 3. The clamp keeps a stray index within groups 1 to 4.
            const int32_t i = std::clamp(chorderNoteIndex(dispatcherVoice->chorderLayers[n]), 0, kChordNotes - 1);
            // The smoothed table volume is passed for group 0 only; chord notes use a factor of 1.
            renderTableGenerator(left, right, v, voice, voice.groups[i + 1], frames, true, 1.0f);
        }
        return rightIsLeft;
    }
    if (generatorMode == kSamplePlayer) {
        renderSamplePlayer(left, right, v, voice.groups[0], frames, false);
        for (int32_t n = 0; n < notes; ++n) {
            const int32_t i = std::clamp(chorderNoteIndex(dispatcherVoice->chorderLayers[n]), 0, kChordNotes - 1);
            renderSamplePlayer(left, right, v, voice.groups[i + 1], frames, true);
        }
        return false;
    }
    bool sounds = renderGranular(left, right, v, voice.groups[0], frames, false);
    for (int32_t n = 0; n < notes; ++n) {
        const int32_t i = std::clamp(chorderNoteIndex(dispatcherVoice->chorderLayers[n]), 0, kChordNotes - 1);
        if (renderGranular(left, right, v, voice.groups[i + 1], frames, true))
            sounds = true;
    }
    // The voice is reported as ended only when the main group and the chord groups are silent
    // together, so one remaining note keeps it alive.
    if (generatorMode == kGranular && notes > 0 && !sounds)
        dispatcherVoice->generatorEnded = 1;
    return false;
}

// A one-pole low-pass a followed by a slower one b; their difference keeps the band and loses
// the constant.
void COscillator::runDcBlocker(int32_t v, float* left, float* right, int32_t frames)
{
    OscVoice& voice = voices[v];
    const float c1 = voice.dcBlockerCoefficients[0];
    const float c2 = voice.dcBlockerCoefficients[1];
    float* channels[2] = {left, right};
    for (int32_t c = 0; c < 2; ++c) {
        // Each channel keeps two values between blocks, at 0 and 1 for left and 2 and 3 for right.
        // For a constant input both filters settle on the same value and the difference goes to
        // zero.
        float a = voice.dcBlockerState[2 * c];
        float b = voice.dcBlockerState[2 * c + 1];
        float* x = channels[c];
        for (int32_t j = 0; j < frames; ++j) {
            a = a + (x[j] + kDenormalGuard - a) * c1;
            b = b + (a - b) * c2;
            x[j] = a - b;
        }
        voice.dcBlockerState[2 * c] = a;
        voice.dcBlockerState[2 * c + 1] = b;
    }
}

// Inline: both gain paths of each voice render ask it every block, and only this file does.
inline COscillator::VoicePanLevel COscillator::voicePanLevel(int32_t v, const voice_t* dispatcherVoice) const
{
    const OscVoice& voice = voices[v];
    const float p = smoothedPosition(voice.groups[0].pan);
    // The velocity scaling and range flags are never set by the dispatcher yet.
    return {clamp01(2.0f * (1.0f - p)), clamp01(2.0f * p),
            voice.groups[0].volume.value() * dispatcherLevel(dispatcherVoice)};
}

// Applies gain, level, pan and sign in one pass when nothing has to be ramped, mixed in or faded.
// The checks come before the first write, so a false return leaves buffers and voice state as they
// were and the caller can go on with the separate steps.
bool COscillator::renderSteadyGains(int32_t v, const voice_t* dispatcherVoice, float linearGain, float** outputs,
                                    int32_t frames, bool rightIsLeft)
{
    const OscVoice& voice = voices[v];
    if (voice.noiseType == 1 || voice.noiseType == 2 || voice.noiseType == 3 ||
        (voice.fadeInActive && voice.fadeInLength > 0))
        return false;
    const VoicePanLevel gains = voicePanLevel(v, dispatcherVoice);
    if (gains.level != voice.lastLevel)
        return false;
    const float panLeft = gains.panLeft * gains.level;
    const float panRight = gains.panRight * gains.level;
    // Compares bits, so the shared path is chosen only when both factors are exactly the same
    // number.
    const bool centred = std::bit_cast<uint32_t>(panLeft) == std::bit_cast<uint32_t>(panRight);
    // The voice buffers keep the scaled block: an FM carrier asks for it again in this block.
    // A product with 1 is the value itself: the sign is applied only where it turns it.
    if (rightIsLeft) {
        float* const l = outputs[0];
        float* const r = outputs[1];
        if (invert)
            centred ? steadygains::mono<true, true>(outLeft, outRight, l, r, linearGain, panLeft, panRight, frames)
                    : steadygains::mono<true, false>(outLeft, outRight, l, r, linearGain, panLeft, panRight, frames);
        else
            centred ? steadygains::mono<false, true>(outLeft, outRight, l, r, linearGain, panLeft, panRight, frames)
                    : steadygains::mono<false, false>(outLeft, outRight, l, r, linearGain, panLeft, panRight, frames);
        return true;
    }
    if (invert) {
        steadygains::channel<true>(outLeft, outputs[0], linearGain, panLeft, frames);
        steadygains::channel<true>(outRight, outputs[1], linearGain, panRight, frames);
    } else {
        steadygains::channel<false>(outLeft, outputs[0], linearGain, panLeft, frames);
        steadygains::channel<false>(outRight, outputs[1], linearGain, panRight, frames);
    }
    return true;
}

// The voice gain has already been applied by the caller, so its parameter is unused here. A level
// change is ramped from the last block's level; pan is constant within a block and gets its
// smoothness from the record advanced once per block.
void COscillator::applyVoiceGainLevelAndPan(int32_t v, const voice_t* dispatcherVoice, float* left, float* right,
                                            int32_t frames, float)
{
    OscVoice& voice = voices[v];
    const auto [panLeft, panRight, level] = voicePanLevel(v, dispatcherVoice);
    if (level != voice.lastLevel) {
        ApplyGainRampStereo(left, right, voice.lastLevel, level, frames);
        Core::vec_mul_const(left, panLeft, left, frames);
        Core::vec_mul_const(right, panRight, right, frames);
        voice.lastLevel = level;
    } else {
        Core::vec_mul_const(left, panLeft * level, left, frames);
        Core::vec_mul_const(right, panRight * level, right, frames);
    }
}

// Fades the voice in along the raised-cosine table, counting from its first sounding frame. A
// length of zero or less is left alone, which also avoids dividing by it.
void COscillator::applyMicroFade(int32_t v, float* left, float* right, int32_t frames)
{
    OscVoice& voice = voices[v];
    if (!voice.fadeInActive || voice.fadeInLength <= 0)
        return;
    const float* table = getRaisedCosineTable();
    const float length = static_cast<float>(voice.fadeInLength);
    for (int32_t j = 0; j < frames; ++j) {
        // At position 32 of a 128-frame fade x is 0.25. If the fade ends inside the block, the
        // clamp holds the last table entry for the remaining frames.
        const float x = clamp01(static_cast<float>(voice.fadeInPosition + j) / length);
        const float g = table[static_cast<int32_t>(x * kFadeSteps)];
        left[j] *= g;
        right[j] *= g;
    }
    voice.fadeInPosition += frames;
    if (voice.fadeInPosition >= voice.fadeInLength)
        voice.fadeInActive = 0;
}

// Collects the voice's modulated values, hands them to the manipulator and renders its table row.
// With onlyWhenDirty set, a row that has not changed is skipped; otherwise it is rendered
// regardless. A voice marked as started is left untouched.
void COscillator::setupVoiceTableRow(int32_t v, bool onlyWhenDirty)
{
    if (v < 0 || v >= kNumVoices || voices[v].started)
        return;
    const float xcite = modulatedParamValue(12, v);
    const float xciteMode = modulatedParamValue(13, v);
    const float crusher = modulatedParamValue(14, v);
    const float crusherMode = modulatedParamValue(15, v);
    const float formant = modulatedParamValue(16, v);
    const float formantMode = modulatedParamValue(17, v);
    const float sync = modulatedParamValue(18, v);
    const float syncBase = modulatedParamValue(19, v);
    const float lowPass = modulatedParamValue(23, v);
    const float highPass = modulatedParamValue(24, v);
    const float slope = modulatedParamValue(25, v);
    const float sweep = modulatedParamValue(26, v);
    const float flip = modulatedParamValue(27, v);
    // Must precede renderRow so that the table processor has this block's position.
    if (sourceKind != 0)
        updateVoiceTablePosition(v);

    if (fmMode == 1 || fmMode == 2) {
        manipulator.setFMSmoothing(v, fmMode == 2);
        manipulator.setTableFMAMEnabled(v, true);
        // Amounts and rate are modulated per voice, while shapes and rate mode are read once for
        // the whole oscillator and cut to integers.
        manipulator.setTableFMAmount(v, modulatedParamValue(31, v));
        manipulator.setTableFMShape(v, static_cast<int32_t>(globalParamValue(kParamFmShape)));
        manipulator.setTableAMAmount(v, modulatedParamValue(34, v));
        manipulator.setTableAMShape(v, static_cast<int32_t>(globalParamValue(kParamAmShape)));
        manipulator.setTableFMAMRate(v, modulatedParamValue(36, v),
                                     static_cast<int32_t>(globalParamValue(kParamFmAmRateMode)));
    } else {
        manipulator.setTableFMAMEnabled(v, false);
    }
    manipulator.setSpectralMode(manipulatorMode);

    const float e = voices[v].syncEnvValue;
    // A negative envelope scales the sync value down and reaches 0 at -1; a positive one adds to
    // it up to 2. A sync of 0.8 becomes 0.6 at -0.25 and 1.3 at 0.5.
    const float syncValue = e < 0.0f ? sync * (1.0f + e) : std::clamp(sync + e, 0.0f, 2.0f);
    manipulator.setRowParam(v, 3, formantMode);
    manipulator.setRowParam(v, 0, xcite);
    manipulator.setRowParam(v, 1, static_cast<float>(static_cast<int32_t>(xciteMode)));
    manipulator.setRowParam(v, 2, formant);
    manipulator.setRowParam(v, 4, crusherMode);
    manipulator.setRowParam(v, 5, crusher);
    manipulator.setRowParam(v, 6, syncValue);
    manipulator.setRowParam(v, 7, syncBase);
    manipulator.setRowParam(v, 10, lowPass);
    manipulator.setRowParam(v, 11, highPass);
    manipulator.setRowParam(v, 12, slope);
    manipulator.setRowParam(v, 8, sweep);
    manipulator.setRowParam(v, 9, flip);

    manipulator.setVariationSeed(v, static_cast<uint64_t>(voices[v].variationSeed));
    manipulator.setVariationStrength(v, static_cast<float>(variationStrength));
    manipulator.setVariationTime(v, voices[v].variationTime);
    // Asked last, after every value above has been handed over, so the answer covers this update.
    if (manipulator.isRowDirty(v) || !onlyWhenDirty)
        manipulator.renderRow(v, onlyWhenDirty ? 1 : 0);
}

// Turns velocity, strength, sequencer level and modulation into the table position, and stores the
// intermediate values beside it.
void COscillator::updateVoiceTablePosition(int32_t v)
{
    OscVoice& voice = voices[v];
    const float u = voiceVelocities[v];
    const float c = 5.0f * velocityCurve;
    // Bends the velocity while keeping 0 and 1 fixed. For u = 0.5, c = 5 gives about 0.14, c = -5
    // about 0.86, and c = 0 leaves 0.5.
    const float curved = c >= 0.0f ? 1.0f - (c + 1.0f) * (1.0f - u) / (c * (1.0f - u) + 1.0f)
                                   : (1.0f - c) * u / (1.0f - c * u);
    const float depth = globalParamValue(kParamEnvVelocityDepth);
    const float flip = modulatedParamValue(kParamEnvFlip, v);

    const float n = paramValues ? paramValues[kParamEnvStrength] : 0.0f;
    float x = clampUnit(paramMods[kParamEnvStrength].valuesA[v] + paramMods[kParamEnvStrength].valuesB[v]);
    if (envSequencer->hasStepLevels()) {
        const float e = envSequencer->getVoiceLevel(v, clamp01(n + x));
        // A step level of 0.5 leaves the strength modulation as it is; 1 raises it by 1 and 0
        // lowers it by 1.
        x = x + 2.0f * e - 1.0f;
    }
    // Modulation covers the room left on its side: a strength of 0.4 becomes 0.7 at x = 0.5 and
    // 0.2 at x = -0.5.
    const float s = x > 0.0f ? n + (1.0f - n) * x : n + n * x;
    const float scaled = s * ((curved - 1.0f) * depth + 1.0f);
    // Stored as the distance from the unmodulated strength, not as the strength itself.
    storeRelaxed(tableStrengthValues[v], clampUnit(scaled - n));

    const float level = envSequencerValues[v];
    const float out = clamp01(level) + (1.0f - 2.0f * level) * flip;
    const float p = clampUnit(paramMods[kParamTableOffset].valuesA[v] + out * scaled);
    storeRelaxed(tablePositionValues[v], p);
    // Stays -1 when the level is -100 or lower. The table processor receives that marker, while
    // the voice's own position is clamped to 0.
    float position = -1.0f;
    if (level > -100.0f) {
        const float q = paramValues ? paramValues[kParamTableOffset] : 0.0f;
        // With a base of 0.25 and no second modulation, p = 0.5 gives 0.625 and p = -0.5 gives
        // 0.125.
        position = clamp01(q + paramMods[kParamTableOffset].valuesB[v] + p * (p > 0.0f ? 1.0f - q : q));
    }
    // The resampler's zoom view reads it from its tick: a relaxed atomic store.
    storeRelaxed(voice.tablePosition, std::clamp(position, 0.0f, 1.0f));
    tableProcessor->setVoicePosition(v, position);
    tableLevelValues[v] = level;
}

void COscillator::updateGranularEnvelopeLevel(int32_t v, int32_t frames)
{
    OscVoice& voice = voices[v];
    auto handToLayers = [&](float level) {
        if (generatorMode != kGranular)
            return;
        for (int32_t g = 0; g < kGroups; ++g) {
            // While a start is pending, inactive groups receive the level too. This relies on
            // renderVoice calling here before it resets the trigger offset.
            if (g > 0 && !voice.groups[g].active && voice.triggerOffset < 0)
                continue;
            for (int32_t s = 0; s < unisonCount && s < kSlotsPerGroup; ++s)
                voice.groups[g].slots[s].layerPlayer->setEnvelopeLevel(level);
        }
    };
    if (!granularEnvelopeEnabled) {
        handToLayers(0.0f);
        return;
    }
    const float level = granularEnvelope->tickVoice(v, frames);
    const float flip = modulatedParamValue(kParamGranularFlip, v);
    const float out = clamp01(level) + (1.0f - 2.0f * level) * flip;
    granularEnvValues[v] = level;
    granularEnvOutValues[v] = out;
    const float u = granularVelocity(v);
    // Velocity depth 0 ignores the velocity and depth 1 scales by it fully: u = 0.5, depth 1,
    // strength 0.8 and an output of 1 give 0.4.
    float g = clamp01(((u - 1.0f) * granularEnvelopeVelocityDepth + 1.0f) * granularEnvelopeStrength * out);
    // The display values above are still updated while recording; only the layers get zero.
    if (recording)
        g = 0.0f;
    handToLayers(g);
}

// The modulated form works from the parameter and its two modulation values, without the
// sequencer, and leaves outReset untouched. The other form returns the last rendered position and
// clears the restart flag as it reads it, so each restart is reported once.
float COscillator::getDisplayPosition(int32_t v, bool modulated, uint8_t* outReset)
{
    if (v < 0 || v >= kNumVoices)
        return 0.0f;
    if (modulated) {
        const float p = paramValues ? paramValues[kParamTableOffset] : 0.0f;
        const float x = clampUnit(paramMods[kParamTableOffset].valuesA[v] + paramMods[kParamTableOffset].valuesB[v]);
        return x > 0.0f ? p + (1.0f - p) * x : p + x * p;
    }
    if (outReset) {
        *outReset = displayResetFlags[v] != 0.0f ? 1 : 0;
        if (*outReset)
            displayResetFlags[v] = 0.0f;
    }
    return voices[v].tablePosition;
}
