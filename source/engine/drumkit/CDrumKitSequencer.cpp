/*
 * Turns a stored drum pattern into timed drum steps. For each sub-block, process maps the
 * dispatcher's beat position to pattern units, places every event of a valid slot in time and
 * passes it to playEvent, which finds the hit that falls inside the block and hands it to trigger
 * for the sample player, the callback and the listeners. Editing runs on a separate path: it
 * changes the shared event list, kept sorted by slot and then position, and swaps or edits it
 * under the processing lock that rendering already holds. Parameters are stored normalised,
 * combined with their modulation and turned into playing values by applyParameter. A changed step
 * length also moves events between grids and refreshes shuffle and pattern length.
 */
#include "source/engine/drumkit/CDrumKitSequencer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "CORE/Lock.h"
#include "libFX/CMultiSlotSamplePlayer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

// Units per beat of each step length ("1/16|1/8|1/16T|1/8T|1/32|1/4|1/32T|1/4T").
constexpr double kSpeedFactors[CDrumKitSequencer::kNumStepLengths] = {1.0, 0.5, 2.0, 1.0, 2.0, 0.25, 4.0, 0.5};
constexpr bool kTriplet[CDrumKitSequencer::kNumStepLengths] = {false, false, true, true, false, false, true, false};

// clang-format off
const DrumFlamRecord kFlams[CDrumKitSequencer::kNumFlams] = {
    {"Off", 0, {}},
    {"2 default", 2, {1, 0.66f}},
    {"3 default", 3, {1, 0.66f, 0.75f}},
    {"4 default", 4, {1, 0.75f, 0.9f, 0.75f}},
    {"5 default", 5, {1, 0.77f, 0.9f, 0.71f, 0.88f}},
    {"6 default", 6, {1, 0.86f, 0.77f, 0.95f, 0.81f, 0.92f}},
    {"7 default", 7, {1, 0.9f, 0.96f, 0.8f, 0.95f, 0.88f, 0.98f}},
    {"8 default", 8, {1, 0.88f, 0.77f, 0.92f, 0.81f, 0.88f, 0.79f, 0.95f}},
    {"2 even", 2, {0.75f, 0.75f}},
    {"2 in", 2, {0.4f, 0.75f}},
    {"2 out", 2, {0.75f, 0.49f}},
    {"3 even", 3, {0.75f, 0.75f, 0.75f}},
    {"3 in", 3, {0.25f, 0.5f, 0.75f}},
    {"3 out", 3, {0.75f, 0.5f, 0.25f}},
    {"3 middle", 3, {0.4f, 0.75f, 0.4f}},
    {"3 middle neg ", 3, {0.75f, 0.4f, 0.75f}},
    {"4 even", 4, {0.75f, 0.75f, 0.75f, 0.75f}},
    {"4 human", 4, {0.75f, 0.4f, 0.75f, 0.4f}},
    {"4 in", 4, {0.3f, 0.45f, 0.6f, 0.75f}},
    {"4 out", 4, {0.75f, 0.6f, 0.45f, 0.3f}},
    {"4 middle", 4, {0.4f, 0.75f, 0.75f, 0.4f}},
    {"4 middle neg", 4, {0.75f, 0.4f, 0.4f, 0.75f}},
    {"5 even", 5, {0.75f, 0.75f, 0.75f, 0.75f, 0.75f}},
    {"5 human", 5, {0.75f, 0.4f, 0.75f, 0.4f, 0.75f}},
    {"5 in", 5, {0.25f, 0.4f, 0.55f, 0.6f, 0.75f}},
    {"5 out", 5, {0.75f, 0.6f, 0.55f, 0.4f, 0.25f}},
    {"5 middle", 5, {0.25f, 0.5f, 0.75f, 0.5f, 0.25f}},
    {"5 middle neg", 5, {0.75f, 0.5f, 0.25f, 0.5f, 0.75f}},
    {"6 even", 6, {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f}},
    {"6 human", 6, {0.75f, 0.4f, 0.75f, 0.4f, 0.75f, 0.4f}},
    {"6 in", 6, {0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f}},
    {"6 out", 6, {0.75f, 0.65f, 0.55f, 0.45f, 0.35f, 0.25f}},
    {"6 middle", 6, {0.25f, 0.5f, 0.75f, 0.75f, 0.5f, 0.25f}},
    {"6 middle neg", 6, {0.75f, 0.5f, 0.25f, 0.25f, 0.5f, 0.75f}},
    {"7 even", 7, {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f}},
    {"7 human", 7, {0.75f, 0.25f, 0.5f, 0.25f, 0.75f, 0.25f, 0.5f}},
    {"7 in", 7, {0.25f, 0.32f, 0.41f, 0.5f, 0.58f, 0.67f, 0.75f}},
    {"7 out", 7, {0.75f, 0.67f, 0.58f, 0.5f, 0.41f, 0.32f, 0.25f}},
    {"7 middle", 7, {0.25f, 0.4f, 0.6f, 0.75f, 0.6f, 0.4f, 0.25f}},
    {"7 middle neg", 7, {0.75f, 0.6f, 0.4f, 0.25f, 0.4f, 0.6f, 0.75f}},
    {"8 even", 8, {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f}},
    {"8 human", 8, {0.75f, 0.25f, 0.5f, 0.25f, 0.75f, 0.25f, 0.5f, 0.25f}},
    {"8 in", 8, {0.25f, 0.33f, 0.41f, 0.48f, 0.56f, 0.61f, 0.68f, 0.75f}},
    {"8 out", 8, {0.75f, 0.68f, 0.61f, 0.56f, 0.48f, 0.41f, 0.33f, 0.25f}},
    {"8 middle", 8, {0.3f, 0.45f, 0.6f, 0.75f, 0.75f, 0.6f, 0.45f, 0.3f}},
    {"8 middle neg", 8, {0.75f, 0.6f, 0.45f, 0.3f, 0.3f, 0.45f, 0.6f, 0.75f}},
    {"8 strike", 8, {0.75f, 0.75f, 0.65f, 0.45f, 0.25f, 0.15f, 0.15f, 0.05f}},
    {"8 swell", 8, {0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f}},
};
// clang-format on

// Every event ever created gets the next number, across all instances.
std::atomic<uint64_t> nextEventId{1};

// Samples at the end of a slot that an end-synced reverse hit leaves out of its length.
constexpr int32_t kReverseTailFrames = 660;
// Where a hit pulled before the start of a just-started pattern plays instead.
constexpr double kJustAfterStart = 0.0000001;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Slot comes first, so each slot's events form one run in time order. The previous links and the
// shuffle pass both rely on those runs.
bool compareSequencerEvents(const std::shared_ptr<DrumSeqEvent>& a, const std::shared_ptr<DrumSeqEvent>& b)
{
    if (a->slot != b->slot)
        return a->slot < b->slot;
    return a->position < b->position;
}

// Nearest step k of grid g to the fraction f, the upper neighbour only when strictly nearer.
int32_t nearestStep(double f, double g)
{
    // Expects f in 0 up to 1. With g = 0.25, 0.4 gives k = 1, then 2 because 0.5 is nearer; 0.375
    // is a tie and stays at 1. A fraction of 0.9 gives 4, which is the start of the next unit.
    int32_t k = int32_t(f / g);
    if (std::fabs(double(k + 1) * g - f) < std::fabs(double(k) * g - f))
        ++k;
    return k;
}

}  // namespace

CDrumKitSequencer::CDrumKitSequencer(IDrumKitSequencerCallback* callback, CQuorvel* owner)
    : CBasicModule("DRUM-SEQ", kModuleDrumSequencer, 0), callback_(callback), owner_(owner)
{
    // values_ points either into the preset holder's array or at ownValues_, and it has to be set
    // before the first applyParameter, which reads through it.
    CQuorvelPreset* presets = owner ? owner->getPresetHolder() : nullptr;
    const param_descriptor_t* table = drumSequencerParameterTable();
    for (int32_t i = 0; i < kNumParams; ++i)
        ownValues_[i] = table[i].toNormalized(table[i].defaultValue);
    values_ = presets ? presets->drumSeqParams : ownValues_;
    updateBeatsPerFrame();
    applyParameter(kEnabled);
    applyParameter(kVelocity);
    // Applies the length as well, so kLength needs no call of its own here.
    applySpeed();
    setActive(true);
}

CDrumKitSequencer::~CDrumKitSequencer() = default;

// ---- Module operations --------------------------------------------------------------------------

void CDrumKitSequencer::resetToDefaults()
{
    heldKeyCount_ = 0;
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    events_.clear();
}

void CDrumKitSequencer::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const param_descriptor_t* table = drumSequencerParameterTable();
    for (int32_t i = 0; i < kNumParams; ++i) {
        // The matrix gets the addresses of this module's amount and offset fields and writes there
        // directly. onTargetChanged then only has to apply the parameter again. The module must
        // therefore outlive its targets.
        mod_target_t* target = createModTarget(this, table[i].idFormat, table[i].nameFormat, &modulation_[i].amount,
                                               this, i, i, onTargetChanged);
        if (!target)
            continue;
        target->offsets = &modulation_[i].offset;
        target->perVoice = 0;
        target->setModuleAddress(kParamKindDrumSequencer, 0, i);
        handler->registerTarget(target, "Drums|DrumSQ");
    }
}

void CDrumKitSequencer::onTargetChanged(mod_target_t* target)
{
    if (auto* self = target ? static_cast<CDrumKitSequencer*>(target->userData) : nullptr)
        self->applyParameter(target->parameterId());
}

// ---- Clock ----------------------------------------------------------------------------------------

void CDrumKitSequencer::setSampleRate(float rate)
{
    // Written as a negated comparison so that NaN is rejected together with zero and negative
    // rates; isfinite catches infinity.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate_ = rate;
    updateBeatsPerFrame();
}

void CDrumKitSequencer::setTempo(float bpm)
{
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    tempo_ = bpm;
    updateBeatsPerFrame();
    // Slot delays are given in milliseconds but kept in beats, so each tempo change has to convert
    // them again.
    updateSlotShifts();
}

// At 120 bpm and 44100 Hz a beat lasts 22050 frames, so this is 1/22050. Both inputs are kept
// above zero by their setters.
void CDrumKitSequencer::updateBeatsPerFrame() { beatsPerFrame_ = 1.0 / (60.0 / double(tempo_) * double(sampleRate_)); }

void CDrumKitSequencer::updateSlotShifts()
{
    // The 44.1 and 44100 cancel out, so the result is in beats whatever the real sample rate is.
    // At 120 bpm, -10 ms becomes -441 / 22050 = -0.02 beats.
    for (int32_t s = 0; s < kNumSlots; ++s)
        slotShift_[s] = double(slotShiftMs_[s]) * 44.1 / (60.0 / double(tempo_) * 44100.0);
}

void CDrumKitSequencer::setSlotNegativeDelay(int32_t slot, float milliseconds)
{
    if (slot < 0 || slot >= kNumSlots || !std::isfinite(milliseconds))
        return;
    slotShiftMs_[slot] = milliseconds;
    updateSlotShifts();
}

float CDrumKitSequencer::getSlotNegativeDelay(int32_t slot) const
{
    return slot >= 0 && slot < kNumSlots ? slotShiftMs_[slot] : 0.0f;
}

void CDrumKitSequencer::setShuffle(float amount)
{
    // An edit's shuffle pass reads it under the same lock.
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    shuffle_ = amount;
    // applyShuffle takes the processing lock a second time on this thread, so that lock has to be
    // re-entrant.
    applyShuffle();
}

void CDrumKitSequencer::applyShuffle()
{
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    shufflePass();
}

// Off-beat steps (x.25 and x.75 on "1/16", x.5 on "1/32") play late by the shuffle; a roll only
// when the hit just before it on its slot is a plain one.
void CDrumKitSequencer::shufflePass()
{
    // Full shuffle on "1/16" delays by 0.5 * 0.19 = 0.095 units, on "1/32" by 0.99 * 0.19 =
    // 0.1881. The other step lengths have no off-beat below, so their delay is never used.
    const float amount = stepLength_ == 0 ? 0.5f * shuffle_ : 0.99f * shuffle_;
    const double delay = double(amount) * 0.19;
    const int32_t window = isTripletStepLength(stepLength_) ? 34 : 26;
    // The latest event seen so far on each slot. It is the preceding hit only while the list is in
    // slot and position order. The first event of a slot has none, as this search does not go
    // round the pattern end.
    const DrumSeqEvent* lastOfSlot[kNumSlots] = {};
    for (const auto& e : events_) {
        const bool validSlot = e->slot >= 0 && e->slot < kNumSlots;
        bool plain = e->flam == 0;
        const DrumSeqEvent* before = validSlot ? lastOfSlot[e->slot] : nullptr;
        // A roll counts as plain only if a predecessor without flam lies close enough: the window
        // of 26 in tenths of a unit admits distances below 2.7 units. Reversed hits have a
        // negative flam and are never delayed.
        if (e->flam > 0 && before && int32_t((e->position - before->position) * 10.0) <= window)
            plain = before->flam == 0;
        // Compared as whole ten-thousandths, so 3.75 gives 7500 and matches, while a position
        // slightly off the grid such as 3.7501 does not.
        const int32_t f = int32_t((e->position - std::trunc(e->position)) * 10000.0);
        const bool offBeat = (stepLength_ == 0 && (f == 2500 || f == 7500)) || (stepLength_ == 4 && f == 5000);
        e->shuffleDelay = offBeat && plain ? delay : 0.0;
        if (validSlot)
            lastOfSlot[e->slot] = e.get();
    }
}

// ---- Trigger keys -----------------------------------------------------------------------------

bool CDrumKitSequencer::onKeyDown(int32_t key, float velocity)
{
    if (key < keyLow_ || key > keyHigh_ || key < 0 || key > 127)
        return false;
    // A repeated key-down is still accepted but not counted. Only the key that takes the count
    // from 0 to 1 sets the play velocity; keys added while another is held leave it alone.
    if (!heldKeyMarks_[key]) {
        heldKeyMarks_[key] = true;
        if (++heldKeyCount_ == 1)
            playVelocity_ = velocity;
    }
    return true;
}

void CDrumKitSequencer::onKeyUp(int32_t key)
{
    // The trigger range is not checked here, so a key pressed before the range was changed can
    // still be released.
    if (key < 0 || key > 127 || !heldKeyMarks_[key])
        return;
    heldKeyMarks_[key] = false;
    // resetPlayCounter zeroes the count but leaves the marks, so a later release can find the
    // count already at 0; the lower bound keeps it from going negative.
    heldKeyCount_ = std::max(heldKeyCount_ - 1, 0);
}

void CDrumKitSequencer::releaseAllKeys()
{
    for (bool& mark : heldKeyMarks_)
        if (mark) {
            mark = false;
            heldKeyCount_ = std::max(heldKeyCount_ - 1, 0);
        }
}

double CDrumKitSequencer::getPlayPosition() const
{
    if (!enabled_)
        return -1.0;
    // blockEnd_ lies past the pattern length after a block that wrapped: 16.01 in a pattern of 16
    // is shown as 0.01.
    return std::fmod(blockEnd_, double(patternLength_));
}

// ---- Playback ---------------------------------------------------------------------------------

libFX::CMultiSlotSamplePlayer* CDrumKitSequencer::samplePlayer() const
{
    if (player_)
        return player_;
    CDrumKitModule* kit = owner_ ? owner_->getDrumKitModule() : nullptr;
    return kit ? &kit->getSamplePlayer() : nullptr;
}

// The distance between steps in pattern units. On "1/16" a quarter unit at one unit per beat is a
// quarter beat; on "1/16T" a third at two units per beat is a sixth of a beat.
double CDrumKitSequencer::gridStep() const { return isTripletStepLength(stepLength_) ? 1.0 / 3.0 : 0.25; }

void CDrumKitSequencer::process(int32_t frames)
{
    if (heldKeyCount_ == 0 || !enabled_ || !callback_ || frames <= 0)
        return;
    // u counts units since the beat position was zero and is not wrapped, so it also tells the
    // first moments of playing from later cycles.
    const double u = callback_->getGlobalBeatPosition() * speedFactor_;
    const double length = double(patternLength_);
    const double start = std::fmod(u, length);
    double end = std::fmod(u + double(frames) * speedFactor_ * beatsPerFrame_, length);
    double wrap = 0.0;
    // The block crosses the pattern end. With length 16, a start of 15.99 and an end of 0.01
    // become the range 15.99 to 16.01 with wrap 16, so start stays below end for the comparisons
    // in playEvent.
    if (start > end) {
        end += length;
        wrap = length;
    }
    blockEnd_ = end;
    const double grid = gridStep();

    for (const auto& event : events_) {
        const DrumSeqEvent& e = *event;
        if (e.slot < 0 || e.slot >= kNumSlots)
            continue;  // only a damaged pattern holds one; it has no slot to play
        // Event position and shuffle delay are already in units; the slot shift is in beats and
        // needs the speed factor.
        double t = e.position + e.shuffleDelay + slotShift_[e.slot] * speedFactor_;
        auto pullIntoPattern = [&] {
            // A hit pulled ahead of position 0 belongs to the end of the preceding cycle: -0.02 in
            // a pattern of 16 plays at 15.98. Right after the start there is no preceding cycle,
            // so it plays at once instead of being lost.
            if (t < 0.0)
                t = u < 1.0 ? kJustAfterStart : t + length;
        };
        pullIntoPattern();
        float reverseStart = 0.0f;
        if (e.flam == kFlamReverseEndSync) {
            // The reversed sample ends one grid step after the hit's position.
            const bool ahead = t >= u;
            // The start is moved back by the sample's playing time and forward by one grid step.
            // At 120 bpm, speed 1 and pitch 0, 22050 usable frames last one unit, so a hit at 2
            // starts at 1.25 and ends at 2.25.
            libFX::CMultiSlotSamplePlayer* player = samplePlayer();
            const int32_t n = (player ? player->getSlotSampleLength(e.slot) : 0) - kReverseTailFrames;
            // Pitch in semitones as a playback rate: 12 gives 2, so the sample lasts half as long
            // and its start moves back by half as much.
            const double ratio = std::pow(2.0, double(e.pitch) / 12.0);
            const int32_t played = int32_t(double(n) / ratio);
            t -= double(played) / (44100.0 * 60.0 / double(tempo_)) * speedFactor_ - grid;
            // Part of the reversed sample would lie before the pattern start. That part is
            // converted back to sample frames and skipped, so the end still falls on time: t =
            // -0.75 at 120 bpm, speed 1 and pitch 0 skips about 16537 frames.
            if (ahead && t < 0.0)
                reverseStart = float((-t / speedFactor_) * 60.0 / double(tempo_) * 44100.0 * ratio);
            pullIntoPattern();
        }
        playEvent(e, t, start, end, wrap, grid, reverseStart);
    }
}

// A block that crosses the pattern end holds both the last hits of this cycle (at t) and the
// first of the next (at t + L): each event is tried at both.
void CDrumKitSequencer::playEvent(const DrumSeqEvent& e, double t, double start, double end, double wrap,
                                  double grid, float reverseStart)
{
    // The second try matters for early events: with a block from 15.99 to 16.01, an event at 0
    // misses at 0 but is found at 16.
    const int32_t tries = wrap > 0.0 ? 2 : 1;
    for (int32_t k = 0; k < tries; ++k) {
        const double time = t + double(k) * wrap;
        if (e.flam > 0) {
            const DrumFlamRecord& row = getFlamRecord(e.flam);
            // The hits share what is left of the grid step after the shuffle delay, so a late roll
            // does not run into the next step. Two hits on a grid of 0.25 are 0.125 apart; with a
            // delay of 0.095 they are 0.0775 apart.
            const double spacing = (grid - e.shuffleDelay) / double(std::max(row.hits, 1));
            for (int32_t h = 0; h < row.hits; ++h) {
                const double hit = time + double(h) * spacing;
                // The range includes start and excludes end, so a hit on the border between two
                // blocks belongs to the later one. One call plays at most one hit of an event.
                if (hit >= start && hit < end) {
                    trigger(e, hit, start, row.velocity[h], true, false, 0.0f);
                    return;
                }
            }
            continue;
        }
        if (time < start || time >= end)
            continue;
        if (e.flam == 0)
            trigger(e, time, start, 1.0f, false, false, 0.0f);
        else if (e.flam == kFlamReverse)
            trigger(e, time, start, 1.0f, false, true, 0.0f);
        else if (e.flam == kFlamReverseEndSync)
            trigger(e, time, start, 1.0f, false, true, reverseStart);
        return;
    }
}

void CDrumKitSequencer::trigger(const DrumSeqEvent& e, double time, double start, float factor, bool retrigger,
                                bool reverse, float reverseStart)
{
    // velocityAmount_ blends between ignoring the key velocity at 0 and following it fully at 1.
    // With a key at 0.6 and an amount of 0.5 the scale is 0.8, so an event of 0.9 plays at 0.72
    // before the roll factor.
    const float velocity = e.velocity * (1.0f + (playVelocity_ - 1.0f) * velocityAmount_) * factor;
    // Units back to frames from the block start, rounded down: 0.01 units at 120 bpm, 44100 Hz and
    // speed 1 give frame 220.
    const int32_t offset = int32_t((time - start) / (speedFactor_ * beatsPerFrame_));
    // Set before the callback is told of the step, and for forward hits too, so that a slot does
    // not carry over the direction or offset of an earlier reversed hit.
    if (libFX::CMultiSlotSamplePlayer* player = samplePlayer()) {
        player->setSlotReverse(e.slot, reverse);
        player->setSlotStartOffset(e.slot, reverseStart);
    }
    if (callback_)
        callback_->onDrumStep(e.slot, velocity, e.pan, e.pitch, e.gate, offset, retrigger, 0, 0.0f);
    for (IDrumKitSequencerTriggerCallback* listener : listeners_)
        listener->slotTriggered(e.slot);
}

void CDrumKitSequencer::fireEvent(const DrumSeqEvent* event)
{
    if (!event || event->slot < 0 || event->slot >= kNumSlots)
        return;
    // Equal time and start give offset 0. The flam is not looked at, so a roll or reversed event
    // is auditioned as a single forward hit. Neither a held key nor the enabled state is needed.
    trigger(*event, 0.0, 0.0, 1.0f, false, false, 0.0f);
}

// ---- Pattern ------------------------------------------------------------------------------------

DrumSeqEvent* CDrumKitSequencer::getEvent(int32_t i) const
{
    // The list keeps ownership: the pointer is good only as long as the list or a copy from
    // shareEvents holds the event.
    return i >= 0 && i < int32_t(events_.size()) ? events_[size_t(i)].get() : nullptr;
}

std::vector<std::shared_ptr<DrumSeqEvent>> CDrumKitSequencer::shareEvents() const
{
    std::vector<std::shared_ptr<DrumSeqEvent>> copy;
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    // Copies the pointers and not the events, so changes made later to an event's fields are
    // visible through the copy.
    copy = events_;
    return copy;
}

void CDrumKitSequencer::rebuildPreviousLinks(std::vector<std::shared_ptr<DrumSeqEvent>>& list)
{
    // Needs a list in sorted order. Each run of one slot is closed into a ring: for events at 0, 4
    // and 12, the one at 0 links to 12, 4 links to 0 and 12 links to 4.
    size_t first = 0;
    while (first < list.size()) {
        size_t last = first;
        while (last + 1 < list.size() && list[last + 1]->slot == list[first]->slot)
            ++last;
        if (last == first) {
            list[first]->previous = nullptr;
        } else {
            list[first]->previous = list[last].get();
            for (size_t i = first + 1; i <= last; ++i)
                list[i]->previous = list[i - 1].get();
        }
        first = last + 1;
    }
}

DrumSeqEvent* CDrumKitSequencer::addEvent(double position, int32_t slot, float velocity)
{
    return addEvent(position, slot, velocity, nullptr);
}

DrumSeqEvent* CDrumKitSequencer::addEvent(double position, int32_t slot, float velocity,
                                          const StoredEventFields* stored)
{
    // An editor's event never meets a load that replaces the list it copies; the step length
    // belongs to the render.
    Core::Threads::ScopedLock load(owner_ ? &owner_->getPresetHolder()->lock : nullptr);
    int32_t stepLength = 0;
    {
        Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
        stepLength = stepLength_;
    }
    auto e = std::make_shared<DrumSeqEvent>();
    e->id = nextEventId.fetch_add(1);
    e->position = position;
    e->slot = slot;
    e->velocity = velocity;

    const double whole = std::trunc(position);
    const double f = position - whole;
    if (isTripletStepLength(stepLength)) {
        e->positionTriplet = position;
        // From thirds to quarters: 1/3 is nearest to 0.25 but is moved to 0.5, and 2/3 goes to
        // 0.75, so the three triplet steps keep separate places on the straight grid.
        int32_t k = nearestStep(f, 0.25);
        if (k == 1)
            k = 2;
        e->positionNormal = whole + 0.25 * double(k);
        e->position = e->positionTriplet;
    } else {
        e->positionNormal = position;
        // From quarters to thirds: 0.25 goes to 1/3 and 0.75 to 2/3. Four straight steps share
        // three triplet ones, so two events can meet on the same triplet position.
        e->positionTriplet = whole + double(nearestStep(f, 1.0 / 3.0)) / 3.0;
        e->position = e->positionNormal;
    }

    // Duplicates are judged by exact equality on the current grid only. The placeholder is cleared
    // on each refusal, so whatever a caller wrote into it before is gone; writes to it never reach
    // the pattern.
    for (const auto& other : events_)
        if (other->slot == slot && other->position == e->position) {
            placeholder_ = DrumSeqEvent{};
            return &placeholder_;
        }
    if (stored) {
        // The stored grid positions replace the ones derived above, since a converted position
        // cannot always be recovered from the other grid. The position in use stays as passed in.
        e->positionNormal = stored->positionNormal;
        e->positionTriplet = stored->positionTriplet;
        e->gate = stored->gate;
        e->pan = stored->pan;
        e->pitch = stored->pitch;
        e->flam = stored->flam;
    }

    // A sorted list takes the new event after every one it does not precede, where a stable
    // sort with it appended puts it; loads add thousands, and a sort each would be quadratic.
    std::vector<std::shared_ptr<DrumSeqEvent>> list;
    // The new list is built as a copy while rendering goes on with the old one. Reserving one
    // extra place spares a second allocation on insertion.
    list.reserve(events_.size() + 1);
    list = events_;
    if (std::is_sorted(list.begin(), list.end(), compareSequencerEvents)) {
        list.insert(std::upper_bound(list.begin(), list.end(), e, compareSequencerEvents), e);
    } else {
        list.push_back(e);
        std::stable_sort(list.begin(), list.end(), compareSequencerEvents);
    }
    rebuildPreviousLinks(list);
    {
        // The render waits only for the swap and the shuffle pass, and never sees the new event
        // without its delay. The old list's storage is freed after this block, when the processing
        // lock has been released.
        Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
        events_.swap(list);
        shufflePass();
    }
    return e.get();
}

void CDrumKitSequencer::removeEvent(const DrumSeqEvent* event)
{
    if (!event || isPlaceholder(event))
        return;
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    // The event is matched by its id, which is read from it, so it must still be alive. If it has
    // already left the pattern nothing changes.
    const uint64_t id = event->id;
    auto it = std::find_if(events_.begin(), events_.end(),
                           [id](const std::shared_ptr<DrumSeqEvent>& e) { return e->id == id; });
    if (it == events_.end())
        return;
    events_.erase(it);
    rebuildPreviousLinks(events_);
}

void CDrumKitSequencer::sortEvents()
{
    Core::Threads::ScopedLock load(owner_ ? &owner_->getPresetHolder()->lock : nullptr);
    std::vector<std::shared_ptr<DrumSeqEvent>> list = events_;
    std::stable_sort(list.begin(), list.end(), compareSequencerEvents);
    // Declared after the list, so this lock is released before the old list's storage is freed.
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    events_.swap(list);
    rebuildPreviousLinks(events_);
}

void CDrumKitSequencer::snapEventToGrid(DrumSeqEvent* event)
{
    if (!event || isPlaceholder(event))
        return;
    // Only the position and the shuffle delays change here, not the list order. If the event
    // passes a neighbour on its slot, sortEvents has to follow.
    event->position = isTripletStepLength(stepLength_) ? event->positionTriplet : event->positionNormal;
    applyShuffle();
}

// Uses the same rounding as addEvent. On the straight grid 2.3 is nearest to 2.25 and becomes 2.5;
// on the triplet grid 1.9 rounds up to 2.0.
double CDrumKitSequencer::quantizePosition(double position, bool triplet)
{
    const double g = triplet ? 1.0 / 3.0 : 0.25;
    const double whole = std::trunc(position);
    int32_t k = nearestStep(position - whole, g);
    if (!triplet && k == 1)
        k = 2;
    return whole + double(k) * g;
}

// Listeners are not owned and must be removed before they are destroyed. Adding one twice keeps a
// single entry, so it is told once per hit.
void CDrumKitSequencer::addListener(IDrumKitSequencerTriggerCallback* listener)
{
    if (!listener)
        return;
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void CDrumKitSequencer::removeListener(IDrumKitSequencerTriggerCallback* listener)
{
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// ---- Parameters -----------------------------------------------------------------------------------

void CDrumKitSequencer::setModulation(int32_t index, float amount, float offset)
{
    if (index < 0 || index >= kNumParams)
        return;
    modulation_[index].amount = amount;
    modulation_[index].offset = offset;
}

void CDrumKitSequencer::setParameterValue(int32_t index, float normalized)
{
    if (index < 0 || index >= kNumParams || !std::isfinite(normalized))
        return;
    // Stored unclamped, in the preset's array when there is a core; the range is enforced only
    // when the value is applied.
    values_[index] = normalized;
    applyParameter(index);
}

float CDrumKitSequencer::modulatedValue(int32_t index) const
{
    const float v = loadRelaxed(values_[index]);
    const float a = modulation_[index].amount;
    // A positive amount moves the value towards 1 and a negative one towards 0: from 0.4, an
    // amount of 0.5 gives 0.7 and -0.5 gives 0.2. The offset is added afterwards and can leave
    // 0..1, so callers clamp the result.
    const float m = a > 0.0f ? v + a * (1.0f - v) : v + a * v;
    return m + modulation_[index].offset;
}

void CDrumKitSequencer::applyParameter(int32_t index)
{
    switch (index) {
    case kEnabled: enabled_ = clamp01(modulatedValue(kEnabled)) > 0.5f; break;
    case kLength:
        // Maps 0..1 to 1..maxLength_. The 0.02 keeps a float just below a whole number from being
        // cut to the one before: 7/15 with a maximum of 16 gives 8.02 and so 8.
        patternLength_ = int32_t(1.0f + clamp01(modulatedValue(kLength)) * float(maxLength_ - 1) + 0.02f);
        break;
    case kSpeed: applySpeed(); break;
    case kVelocity: velocityAmount_ = clamp01(modulatedValue(kVelocity)); break;
    default: break;
    }
}

void CDrumKitSequencer::applySpeed()
{
    // The normalised value picks one of eight step lengths, with the same small allowance for
    // rounding: 4/7 gives 4.02 and so index 4, "1/32".
    const int32_t index =
        std::clamp(int32_t(clamp01(modulatedValue(kSpeed)) * float(kNumStepLengths - 1) + 0.02f), 0, kNumStepLengths - 1);
    const bool wasTriplet = isTripletStepLength(stepLength_);
    const bool triplet = isTripletStepLength(index);
    stepLength_ = index;
    speedFactor_ = kSpeedFactors[index];
    maxLength_ = kMaxLength;
    // Events move only when the kind of grid changes; between two step lengths on the same grid
    // their positions hold. While loading_ is set they stay where they are. The lock is needed
    // because the render reads these positions.
    if (wasTriplet != triplet && !loading_) {
        Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
        for (const auto& e : events_)
            e->position = triplet ? e->positionTriplet : e->positionNormal;
    }
    // Which steps count as off-beat depends on the step length, so the delays are worked out again
    // even when no event moved.
    applyShuffle();
    applyParameter(kLength);
}

bool CDrumKitSequencer::isTripletStepLength(int32_t index)
{
    return index >= 0 && index < kNumStepLengths && kTriplet[index];
}

double CDrumKitSequencer::getStepSpeedFactor(int32_t index)
{
    return kSpeedFactors[std::clamp(index, 0, kNumStepLengths - 1)];
}

const char* CDrumKitSequencer::getFlamName(int32_t index)
{
    if (index == kFlamReverse)
        return "reverse sample";
    return kFlams[std::clamp(index, 0, kNumFlams - 1)].name;
}

const DrumFlamRecord& CDrumKitSequencer::getFlamRecord(int32_t index)
{
    // Any index gives a valid row, and the table is constant, so the reference stays good for the
    // life of the program.
    return kFlams[std::clamp(index, 0, kNumFlams - 1)];
}
