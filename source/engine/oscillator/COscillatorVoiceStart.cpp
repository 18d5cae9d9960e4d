// Voice start and end: the note on of every chord group's players, the envelope-sequencer
// trigger, the note off with the end of a granular recording, the key-track positions and the
// sync envelope. Audio thread, inside the dispatcher's processing; nothing here takes a lock.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "libFX/CValueRecorder.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

using OscillatorKinds::kGranular;
using OscillatorKinds::kTableGenerator;
// Both words are written again at each note on when noise is per voice, so every such note starts
// on the same noise sequence.
constexpr uint32_t kVoiceNoiseSeedA = 0xF5B6925Eu;
constexpr uint32_t kVoiceNoiseSeedB = 0x3D9910EDu;
// These three index OscillatorParameterTable, paramValues and paramMods alike, so they must follow
// the order of the table's rows.
constexpr int32_t kParamSyncEnvAmount = 20;
constexpr int32_t kParamSyncEnvCurve = 21;
constexpr int32_t kParamSyncEnvLength = 22;
// Without a core the key-track notes are the MIDI sources' defaults.
constexpr uint8_t kDefaultKeytrackLow = 0;
constexpr uint8_t kDefaultKeytrackCenter = 31;
constexpr uint8_t kDefaultKeytrackHigh = 96;

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// Keeps a note inside the 128-entry frequency table: the default low note 0 becomes 5, while 31
// and 96 pass unchanged.
int32_t limitKeytrackNote(int32_t note) { return std::clamp(note, 5, 122); }

// The frequencies of the notes the key-track limits allow, made once per process when the module
// loads. The base is read at run time, so the library computes each value as a call per block did.
const std::array<float, 128> kKeytrackNoteFrequencies = [] {
    // The volatile read hides the base from the compiler, which therefore can't fold the powers
    // into constants of its own.
    volatile float runTimeTwo = 2.0f;
    const float two = runTimeTwo;
    std::array<float, 128> table{};
    // Entry 69 is 13.75 * 2^(60/12) = 440, the usual tuning of MIDI note 69.
    for (int32_t note = 0; note < int32_t(table.size()); ++note)
        table[size_t(note)] = 13.75f * std::pow(two, (note - 9) / 12.0f);
    return table;
}();

// note: a limited key-track note.
float noteFrequency(int32_t note) { return kKeytrackNoteFrequencies[size_t(note)]; }

// -1 at the low end, 0 at the centre, +1 at the high end; 0 on a side without width.
template <typename T>
float trackPosition(T x, T low, T centre, T high)
{
    // This works out as -1 plus the share of the low side already covered. With low 5 and centre
    // 31, x = 18 gives -1 + 13/26 = -0.5. The equality test keeps a side without width from
    // dividing by zero.
    if (x < centre)
        return low == centre ? 0.0f : -1.0f - float(x - low) / -float(centre - low);
    // With centre 31 and high 96, x = 57 gives 26/65 = 0.4.
    return centre == high ? 0.0f : float(x - centre) / float(high - centre);
}

}  // namespace

float COscillator::modulatedParamValue(int32_t parameter, int32_t v) const
{
    // Everything is summed in the normalized 0..1 range and only the clamped result is mapped to
    // the parameter's own range. Without a value array the table's initial value stands in.
    const param_descriptor_t& row = OscillatorParameterTable[parameter];
    const float n = paramValues ? loadRelaxed(paramValues[parameter]) : row.toNormalized(row.initialValue);
    // A row the matrix has not written counts as zero and its arrays are not read. The note on
    // clears only written rows, so the two rules belong together.
    const bool written = modRowWritten(parameter);
    const float a = written ? paramMods[parameter].valuesA[v] : 0.0f;
    const float b = written ? paramMods[parameter].valuesB[v] : 0.0f;
    // A scales the room left in its direction, while B is added flat. With n = 0.25 and B = 0, A =
    // 0.5 gives 0.25 + 0.75 * 0.5 = 0.625, and A = -0.5 gives 0.25 - 0.25 * 0.5 = 0.125. The clamp
    // matters mainly for B, which can push the sum out of range.
    const float x = clamp01(b + n + (a > 0.0f ? 1.0f - n : n) * a);
    return row.minValue + x * (row.maxValue - row.minValue);
}

// The same mapping for a parameter with one value for the whole oscillator: entry 0 of the A row
// supplies the modulation and the B row takes no part.
float COscillator::globalParamValue(int32_t parameter) const
{
    const param_descriptor_t& row = OscillatorParameterTable[parameter];
    const float n = paramValues ? loadRelaxed(paramValues[parameter]) : row.toNormalized(row.initialValue);
    const float a = paramMods[parameter].valuesA[0];
    const float x = clamp01(n + (a > 0.0f ? 1.0f - n : n) * a);
    return row.minValue + x * (row.maxValue - row.minValue);
}

void COscillator::setVoiceTriggerValue(voice_t* dispatcherVoice, int32_t offset)
{
    if (!dispatcherVoice)
        return;
    const int32_t v = dispatcherVoice->poolPosition;
    // The offset is kept twice: the sync envelope reads it from the voice record to place its
    // start inside the block, and the envelope sequencer gets its own copy.
    voices[v].triggerOffset = offset;
    envSequencer->setVoiceTriggerValue(v, offset);
}

void COscillator::noteOn(voice_t* dispatcherVoice)
{
    if (!dispatcherVoice)
        return;
    dispatcherVoice->generatorEnded = 0;
    noteOnVoice(dispatcherVoice->poolPosition);
}

void COscillator::noteOnVoice(int32_t v)
{
    if (v < 0 || v >= kNumVoices)
        return;
    addActiveVoice(v);
    // The modulating oscillator starts the same voice index first, and passes the note on to its
    // own modulator in the same way.
    if (modSource)
        modSource->noteOnVoice(v);

    OscVoice& voice = voices[v];
    newestVoice = v;
    displayResetFlags[v] = 0.0f;
    voice.requestRefresh();
    storeRelaxed(voice.tablePosition, 0.0f);
    // Clears the filter history, so the last note's tail does not leak into this one.
    std::memset(voice.dcBlockerState, 0, sizeof(voice.dcBlockerState));
    voice.syncEnvFirstBlock = 1;
    // Only marks the sync envelope as stale. Its amount, length and curve are read later, when
    // syncEnvelopeSource next meets this voice.
    voice.syncEnvInitialised = 0;
    syncEnvValues[v] = 0.0f;
    pitchTrackLogValues[v] = 0.0f;
    pitchTrackLinValues[v] = 0.0f;
    vibratoModValues[v] = 0.0f;
    envSequencer->setVoiceResumePosition(v, -1);

    refreshTablePitchFactor();
    // Must come before the sub oscillator's phase is set below, because that copies the phase the
    // lead player receives here.
    resetSlotPlayersAtNoteOn(v);

    voice.voicePlayer->reset();
    const WavePlayerState* lead = voice.groups[0].slots[0].wavePlayer->state;
    // The sub oscillator starts in phase with the lead player, even when that phase was drawn at
    // random. Other generator modes, or a lead without state, start it at 0.
    voice.voicePlayer->setPhase(generatorMode == kTableGenerator && lead ? lead->phase : 0.0);

    // Only the rows the matrix wrote: each row is a line of its own for this voice.
    for (int32_t w = 0; w < kWrittenWords; ++w)
        for (uint64_t bits = writtenModRows[w].load(std::memory_order_relaxed); bits; bits &= bits - 1) {
            // Each set bit names one row: bit 3 of word 1 is row 67. The loop clears the lowest
            // set bit on every pass, so it runs once per written row.
            ParamModRecord& record = paramMods[w * 64 + std::countr_zero(bits)];
            record.valuesA[v] = 0.0f;
            record.valuesB[v] = 0.0f;
        }
    std::memset(voice.noiseFilterStates, 0, sizeof(voice.noiseFilterStates));

    // Per-voice noise is seeded afresh for the note; shared noise keeps running, since only the
    // pointer is set and its state is left alone.
    if (perVoiceNoise) {
        voiceNoiseStates[v][0] = kVoiceNoiseSeedA;
        voiceNoiseStates[v][1] = kVoiceNoiseSeedB;
        voice.noiseState = voiceNoiseStates[v];
    } else {
        voice.noiseState = sharedNoiseState;
    }

    voice.gain.resetWithoutGlide();
    voice.pitchFactor = 1.0f;
    // A note starts on the key-track notes as they are now.
    keytrackNotesBlock = ~uint64_t(0);
    // Needs voice.frequency to hold the new note's frequency already; restartVoice sets it before
    // it calls in here.
    updateKeytrackPositions(v, voice.frequency * 1.0f);

    voice.subOscVolume.resetWithoutGlide();
    voice.subOscVolume.advance();
    // The sub oscillator's ramp starts from subOscLevel. Taking the present level here keeps the
    // first block from gliding up or down from the previous note's level.
    voice.subOscLevel = voice.subOscVolume.value();
}

// Group 0 and every active chord group, all seven unison slots whatever the unison count.
void COscillator::resetSlotPlayersAtNoteOn(int32_t v)
{
    OscVoice& voice = voices[v];
    for (int32_t g = 0; g < kGroups; ++g) {
        OscChordGroup& group = voice.groups[g];
        // Group 0 is reset without looking at its active flag; only the chord groups depend on
        // theirs.
        if (g > 0 && !group.active)
            continue;
        for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
            OscUnisonSlot& slot = group.slots[s];
            if (generatorMode == kTableGenerator) {
                CWavePlayer& player = *slot.wavePlayer;
                player.reset();
                if (player.state)
                    player.state->loadedTableKey = -1;
                player.setMode(playerMode);
                double phase = startPhase;
                if (fixedStartPhase) {
                    player.setPhase(startPhase);
                } else {
                    player.randomizePhase();
                    // Reads the random phase back, so that the modulation phase set below matches
                    // the phase the player really starts on.
                    phase = player.state ? player.state->phase : 0.0;
                }
                player.setModPhase(phase);
                // Each slot gets a vibrato phase of its own, from 0 for slot 0 to about 6.86 for
                // slot 6, so the unison players do not swing in step.
                player.setVibratoPhase(s * (8.0f / 7.0f));
            } else {
                CStackLayerPlayer& layer = *slot.layerPlayer;
                layer.start(1);
                // A single layer starts without random offsets; they serve to separate several
                // unison layers.
                if (unisonCount > 1)
                    layer.applyRandomOffsets();
                layer.setVibratoPhase(s / 8.0);
            }
        }
    }
}

// Lists the memory that starting a note on the target voice is likely to touch, using the newest
// voice as the model. It returns the number of ranges written, never more than room, and 0 when
// there is no usable model or the target is the model itself.
int32_t COscillator::voicePagesLike(int32_t target, const voice_t* record, VoicePageRange* out, int32_t room)
{
    const int32_t model = newestVoice;
    if (!voiceMemory || !slotWavePlayers || generatorMode != kTableGenerator || target < 0 || target >= kNumVoices ||
        model < 0 || model >= kNumVoices || target == model)
        return 0;
    const OscVoice& voice = voices[model];
    int32_t n = 0;
    for (int32_t g = 0; g < kGroups; ++g) {
        // The note start resets group 0 and the chord groups that sound, all seven slots.
        const bool reset = g == 0 || voice.groups[g].active;
        const char* firstWord = nullptr;
        const char* lastWord = nullptr;
        for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
            const CWavePlayer& played = slotWavePlayer(model, g, s);
            const WavePlayerState* state = played.state;
            const WavePlayerState* next = slotWavePlayer(target, g, s).state;
            // A load copies into one table and plays it: the one current now.
            if (state && state->buffersWritten && next && n < room)
                out[n++] = {&next->buffers->slots[state->current - state->buffers->slots], sizeof(WaveTableSlot), true};
            if (reset && played.downsampler && record) {
                // The seven slots' words are merged into one range per group, from the first found
                // to the last. This relies on the bank lying in ascending slot order in memory.
                const char* word =
                    static_cast<const char*>(record->downsamplerBank1[g * kSlotsPerGroup + s].clearReadWord());
                firstWord = firstWord ? firstWord : word;
                lastWord = word;
            }
        }
        if (firstWord && n < room)
            out[n++] = {firstWord, uint32_t(lastWord - firstWord) + uint32_t(sizeof(int64_t)), false};
    }
    return n;
}

int32_t COscillator::waveCachePagesAhead(VoicePageRange* out, int32_t room)
{
    const uint64_t builds = manipulator.getWaveCache().builds();
    // The number of waves built since the last call predicts how many come next: 12 builds then
    // and 15 now ask for 3. The count is remembered in full, so an excess over room is not carried
    // to the next call.
    const auto made = int32_t(std::min<uint64_t>(builds - wavesBuiltAtPlan_, uint64_t(room)));
    wavesBuiltAtPlan_ = builds;
    return manipulator.emptyWavesAhead(made, out);
}

void COscillator::updateKeytrackPositions(int32_t v, float f)
{
    // The three notes are fetched once per block and shared by all voices. Without a block counter
    // they are fetched on every call.
    if (!blockCounter || *blockCounter != keytrackNotesBlock) {
        IOscillatorServices* services = services_;
        keytrackNotes[0] = limitKeytrackNote(services ? services->getKeytrackLowNote() : kDefaultKeytrackLow);
        keytrackNotes[1] = limitKeytrackNote(services ? services->getKeytrackCenterNote() : kDefaultKeytrackCenter);
        keytrackNotes[2] = limitKeytrackNote(services ? services->getKeytrackHighNote() : kDefaultKeytrackHigh);
        keytrackNotesBlock = blockCounter ? *blockCounter : ~uint64_t(0);
    }
    const int32_t low = keytrackNotes[0];
    const int32_t centre = keytrackNotes[1];
    const int32_t high = keytrackNotes[2];
    KeytrackInputs& last = keytrackInputs[v];
    // Skips the logarithm when neither the inputs nor the stored results have changed. The results
    // are compared too because noteOnVoice zeroes them, and stale zeros must not pass for computed
    // values. Comparing bits lets an unchanged NaN match itself, which == would not.
    if (std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(last.frequency) && low == last.low &&
        centre == last.centre && high == last.high &&
        std::bit_cast<uint32_t>(pitchTrackLinValues[v]) == std::bit_cast<uint32_t>(last.lin) &&
        std::bit_cast<uint32_t>(pitchTrackLogValues[v]) == std::bit_cast<uint32_t>(last.log))
        return;
    const float fL = noteFrequency(low);
    const float fC = noteFrequency(centre);
    const float fH = noteFrequency(high);
    // A frequency below 1 Hz counts as 1 Hz, so the logarithm stays finite.
    const float heard = f >= 1.0f ? f : 1.0f;
    // Converts to a MIDI note and cuts off the fraction: 460 Hz is about 69.8 and counts as 69.
    // The logarithmic track therefore moves in whole semitones, while the linear one below follows
    // the frequency continuously.
    const int32_t n = static_cast<int32_t>(std::log(heard / 440.0f) / 0.6931472f * 12.0f + 69.0f);

    // std::clamp needs its bounds in order, and the low note may be set above the high one, hence
    // the min and max.
    const float fc = std::clamp(f, std::min(fL, fH), std::max(fL, fH));
    pitchTrackLinValues[v] = trackPosition(fc, fL, fC, fH);
    const int32_t nc = (n > low && n <= high) ? n : (n > high ? high : low);
    // With notes 57, 69 and 81 (220, 440 and 880 Hz), 660 Hz gives a linear position of 220/440 =
    // 0.5, but here it is note 76 and 7/12, about 0.58.
    pitchTrackLogValues[v] = trackPosition(nc, low, centre, high);
    last = {f, low, centre, high, pitchTrackLinValues[v], pitchTrackLogValues[v]};
}

void COscillator::restartVoice(voice_t* dispatcherVoice)
{
    if (!dispatcherVoice)
        return;
    const int32_t v = dispatcherVoice->poolPosition;
    // Set first, since noteOnVoice derives the key-track positions from it.
    voices[v].frequency = dispatcherVoice->startFrequency;
    setupVoiceTableRow(v, false);
    rebuildVoiceTables(v, true, true);
    noteOnVoice(v);
}

void COscillator::triggerEnvelopeSequencer(int32_t v, int32_t trigger, bool retrigger)
{
    if (v < 0 || v >= kNumVoices)
        return;
    // Taken from the active voices at each trigger, then counted down by
    // onGranularEnvelopeRelease.
    heldNotes = getNumActiveVoices();
    // The granular envelope starts with the voice whether or not the matrix routes its source;
    // a routed source's voice-start hook repeats the call, which then changes nothing.
    granularEnvelope->noteOn(v, trigger);
    // Only a voice sounding alone restarts the sequencer. The count must already include this
    // voice, so noteOnVoice has to run before the trigger.
    if (CBasicModule::getNumActiveVoices() == 1 && retrigger) {
        envSequencer->resetVoice(v);
        envSequencer->setVoiceTriggerValue(v, trigger);
        if (envSequencer->getTriggerMode() == CEnvelopeSequencer::kTriggerFirst)
            envSequencer->startVoice(trigger);
    }
    // Group 4 keeps its input: the last chorder note takes no oscillator FM.
    const float* input = modSource ? modBuffer : nullptr;
    for (int32_t g = 0; g < kGroups - 1; ++g)
        for (int32_t s = 0; s < kSlotsPerGroup; ++s)
            if (WavePlayerState* state = voices[v].groups[g].slots[s].wavePlayer->state) {
                // The players hold a pointer to the modulator's buffer, not a copy, and read it
                // from the start. Without a modulator the null pointer replaces whatever an
                // earlier one left.
                state->fmSource = input;
                state->fmSourceIndex = 0;
            }
}

void COscillator::flagVoiceStart(voice_t* dispatcherVoice)
{
    if (dispatcherVoice)
        voices[dispatcherVoice->poolPosition].started = 1;
}

void COscillator::noteOff(int32_t v)
{
    removeActiveVoice(v);
    if (modSource)
        modSource->noteOff(v);
    if (v >= 0 && v < kNumVoices) {
        // A reset ends all 80 voices of every oscillator: records not yet built (zero pages) are
        // not even read, and one that is not active is left unwritten.
        if (voiceRecordsBuilt() && voices[v].voiceActive)
            voices[v].voiceActive = 0;
        envSequencerValues[v] = 0.0f;
        envSequencer->clearVoiceState(v);
        int32_t slot = v;
        if (granularEnvelope->canFreeSlot(slot))
            granularEnvelope->removeActiveVoice(v);
    }
    // A recording ends only with the last active voice; until then a note off leaves it running.
    if (getNumActiveVoices() != 0 || !recording)
        return;
    recording = 0;
    // The recorded values are taken over before the recorder is cleared.
    takeRecordingIntoEnvelope();
    valueRecorder->clear();
    postNotification(Notify::StopEnvelopeRecorder);
}

// What noteOff writes, each already as it leaves it; the modulator it passes the note-off to is
// asked one step deep (its own voices are ended by the same reset).
bool COscillator::voicesAtRest()
{
    auto ownAtRest = [](COscillator& o) {
        if (o.getNumActiveVoices() != 0 || o.recording)
            return false;
        if (o.voiceRecordsBuilt())
            for (const OscVoice& voice : o.voices)
                if (voice.voiceActive)
                    return false;
        // The comparison is on bits because noteOff writes +0: a level of -0 would still be
        // changed by it and so does not count as at rest.
        const bool levelsClear = std::all_of(std::begin(o.envSequencerValues), std::end(o.envSequencerValues),
                                             [](float x) { return std::bit_cast<uint32_t>(x) == 0; });
        return levelsClear && o.envSequencer->voiceStatesClear() && o.granularEnvelope->holdsNoSlot();
    };
    return ownAtRest(*this) && (!modSource || ownAtRest(*modSource));
}

void COscillator::onGranularEnvelopeRelease(int32_t voice, int32_t offset)
{
    // Stops at zero, so a release without a matching trigger cannot make the count negative.
    heldNotes = std::max(heldNotes - 1, 0);
    granularEnvelope->noteOff(voice, offset);
}

void COscillator::syncEnvelopeSource(int32_t frames, void* argument)
{
    // The untyped argument must be the COscillator whose voices are to be stepped.
    auto* oscillator = static_cast<COscillator*>(argument);
    if (!oscillator || !oscillator->voiceRecordsBuilt())
        return;
    for (int32_t v = 0; v < kNumVoices; ++v) {
        if (!oscillator->voices[v].voiceActive)
            continue;
        // The flag makes initialisation happen once per note, so later modulation of amount,
        // length or curve does not bend an envelope already running.
        if (!oscillator->voices[v].syncEnvInitialised)
            oscillator->initSyncEnvelope(v);
        oscillator->stepSyncEnvelope(v, frames);
    }
}

void COscillator::initSyncEnvelope(int32_t v)
{
    OscVoice& voice = voices[v];
    const float amount = modulatedParamValue(kParamSyncEnvAmount, v);
    const float lengthMs = modulatedParamValue(kParamSyncEnvLength, v);
    voice.syncEnvCurve = modulatedParamValue(kParamSyncEnvCurve, v);
    voice.syncEnvInitialised = 1;
    if (amount == 0.0f) {
        voice.syncEnvAmount = voice.syncEnvValue = voice.syncEnvPreviousValue = 0.0f;
        // A remaining count below 1 sends stepSyncEnvelope straight to its finished branch, which
        // keeps the output at zero.
        voice.syncEnvRemainingFrames = -1;
        return;
    }
    // Counts 44.1 frames per millisecond, so a length of 100 gives 4410. A length that truncates
    // to 0 frames is treated as finished from the start.
    voice.syncEnvTotalFrames = voice.syncEnvRemainingFrames = static_cast<int32_t>(lengthMs * 44.1f);
    voice.syncEnvAmount = voice.syncEnvValue = voice.syncEnvPreviousValue = amount;
    voice.syncEnvFirstBlock = 1;
}

void COscillator::stepSyncEnvelope(int32_t v, int32_t frames)
{
    OscVoice& voice = voices[v];
    const uint64_t block = blockCounter ? *blockCounter : 0;
    // A second call within the same block returns here, so the envelope does not advance twice.
    if (block == voice.syncEnvLastBlock)
        return;
    voice.syncEnvLastBlock = block;
    if (voice.syncEnvRemainingFrames < 1) {
        voice.syncEnvValue = voice.syncEnvPreviousValue = 0.0f;
        syncEnvValues[v] = 0.0f;
        return;
    }
    // The note begins after this block, so the envelope does not start and none of its frames are
    // used up.
    if (voice.triggerOffset >= frames)
        return;
    voice.syncEnvPreviousValue = voice.syncEnvValue;
    // The block in which the note begins counts only from the trigger: offset 16 in a block of 64
    // leaves 48 frames.
    const int32_t step = voice.triggerOffset < 1 ? frames : frames - voice.triggerOffset;
    // The first block holds the full amount, yet its frames are already deducted, so the decay
    // shows from the next block on.
    if (voice.syncEnvFirstBlock) {
        voice.syncEnvRemainingFrames -= step;
        voice.syncEnvValue = voice.syncEnvAmount;
        voice.syncEnvFirstBlock = 0;
        syncEnvValues[v] = 1.0f;
        return;
    }
    const float x = clamp01(float(voice.syncEnvRemainingFrames) / float(voice.syncEnvTotalFrames));
    const float k = voice.syncEnvCurve;
    // Both curves run from 1 at x = 1 to 0 at x = 0. At x = 0.5, k = 1 gives 2 * 0.5 / 1.5 = 0.67,
    // k = -1 gives 1 - 0.5 * 2 / 1.5 = 0.33, and k = 0 is a straight line. Splitting on the sign
    // keeps both denominators at 1 or more.
    const float shape = k > 0.0f ? (1.0f + k) * x / (1.0f + k * x) : 1.0f - (1.0f - x) * (1.0f - k) / (1.0f - k * (1.0f - x));
    voice.syncEnvValue = voice.syncEnvAmount * shape;
    voice.syncEnvRemainingFrames -= step;
    // The modulation output is the bare 0..1 shape; only syncEnvValue is scaled by the amount.
    syncEnvValues[v] = shape;
}

void COscillator::postNotification(const char* message)
{
    // Without services the message is dropped.
    if (services_)
        services_->notify(message);
}
