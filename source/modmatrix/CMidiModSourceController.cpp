/*
 * Turns MIDI records and voice starts into the floats that the modulation matrix reads through
 * pointers taken at registration. Events write raw targets and the global slot, voice starts write
 * the voice's own slot, and the smoothing callback later moves the controller and bend values
 * toward their targets. Key track is derived from the stored note and is computed again whenever a
 * note or a key position changes. Notes, key tracks, key positions and mapping flags use relaxed
 * atomic access; the other values are plain and belong to the thread that feeds the events. The
 * registered sources point into the controller, so it must outlive them.
 */
#include "source/modmatrix/CMidiModSourceController.h"

#include <algorithm>
#include <cstdio>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/modmatrix/SharedRandomGenerator.h"

namespace {

// The const_cast is there because atomic_ref takes a non-const object; only a load is done through
// it. Relaxed order makes the read whole but gives no order relative to the key-track values.
int32_t loadNote(const int32_t& note) { return std::atomic_ref<int32_t>(const_cast<int32_t&>(note)).load(std::memory_order_relaxed); }
void storeNote(int32_t& note, int32_t v) { std::atomic_ref<int32_t>(note).store(v, std::memory_order_relaxed); }

// NaN fails the comparison and gives 0, as negative values do; 1.7 gives 1.
float clamp01OrZero(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

CMidiModSourceController::CMidiModSourceController(uint64_t* subBlockCounter, CQuorvel* core)
    : subBlockCounter_(subBlockCounter), core_(core)
{
    // notes_ has no initialiser in the class, so this call gives the slots their first note value.
    reset();
}

void CMidiModSourceController::reset()
{
    pitchBend_ = 0.0f;
    std::fill(std::begin(values_), std::end(values_), 0.0f);
    std::fill(std::begin(targets_), std::end(targets_), 0.0f);
    std::fill(std::begin(inverse_), std::end(inverse_), 0.0f);
    aftertouch_ = 0.0f;
    std::fill(std::begin(velocity_), std::end(velocity_), 0.0f);
    for (auto& random : randoms_)
        std::fill(std::begin(random), std::end(random), 0.0f);
    // The note -1 means no note since the reset. Track 0 and inverse 1 are what updateKeyTrack
    // computes for it, so a later change of a key position leaves these slots unchanged.
    for (int32_t s = 0; s < kNumSlots; ++s) {
        storeNote(notes_[s], -1);
        storeRelaxed(keyTrack_[s], 0.0f);
        storeRelaxed(inverseKeyTrack_[s], 1.0f);
    }
    polyCount_ = 0.0f;
    heldNotes_ = 0;
    // The mod wheel's target was just zeroed, so the next takeChangedFlag has to report a move.
    changed_ = 1;
}

// ---- MIDI events ----------------------------------------------------------------------------

void CMidiModSourceController::processMidiEvent(const Ostra::MidiRecord& record)
{
    // Seeding comes before the switch because the note-on case reads the generator's current value
    // straight away.
    noteOnGenerator().ensureSeeded();
    switch (record.kind) {
    case Ostra::MidiRecord::kController: {
        // The mask keeps the index inside the 128 entries; 129 would land on 1.
        const int32_t n = record.valueB.controllerNumber & 127;
        const float v = clamp01OrZero(record.valueA.valueFloat);
        targets_[n] = v;
        if (n == 1)
            changed_ = 1;
        // A mapped controller keeps its own target and also overwrites the wheel's, so with
        // controller 11 mapped, a value of 0.5 ends up in both targets_[11] and targets_[1]. The
        // last writer wins. Controller 1 is left out because it has already written that entry.
        if (n != 1 && toModWheel_[n].load(std::memory_order_relaxed)) {
            targets_[1] = v;
            changed_ = 1;
        }
        break;
    }
    case Ostra::MidiRecord::kPitchBend:
        // Only the target is set here; pitchBend_, which the matrix reads, follows in smooth().
        pitchBendTarget_ = record.valueA.valueFloat;
        break;
    case Ostra::MidiRecord::kNoteOn: {
        SharedRandomGenerator& generator = noteOnGenerator();
        for (auto& random : randoms_) {
            random[kGlobalSlot] = float(generator.current() >> 16) / 65535.0f;
            generator.step();
        }
        // With this extra step each note-on uses five steps of the shared sequence, four of them
        // for the randoms. Changing the number shifts all later note-on values.
        generator.step();
        ++heldNotes_;
        velocity_[kGlobalSlot] = record.velocity;
        storeNote(notes_[kGlobalSlot], record.note);
        // Has to follow the store above, since updateKeyTrack reads the note back from the slot.
        updateKeyTrack(kGlobalSlot);
        break;
    }
    case Ostra::MidiRecord::kNoteOff:
        // 255 lies in the range that updateKeyTrack treats as no sounding note, so the track 0 and
        // inverse -1 stored below match what a later recomputation gives.
        storeNote(notes_[kGlobalSlot], 255);
        // The lower limit covers a note-off with no counted note, for example one that arrives
        // after all-notes-off has zeroed the count.
        heldNotes_ = std::max(heldNotes_ - 1, 0);
        storeRelaxed(keyTrack_[kGlobalSlot], 0.0f);
        storeRelaxed(inverseKeyTrack_[kGlobalSlot], -1.0f);
        break;
    case Ostra::MidiRecord::kAllNotesOff:
    case Ostra::MidiRecord::kAllSoundsOff:
        heldNotes_ = 0;
        break;
    case Ostra::MidiRecord::kPressure:
        aftertouch_ = record.valueB.pressure;
        if (aftertouchToModWheel_.load(std::memory_order_relaxed)) {
            targets_[1] = record.valueB.pressure;
            changed_ = 1;
        }
        break;
    default:
        break;
    }
    // One held note gives 0, two give 1/7 and eight or more give 1. With none held, -1/7 is
    // limited to 0.
    polyCount_ = std::clamp(float(heldNotes_ - 1) / 7.0f, 0.0f, 1.0f);
}

bool CMidiModSourceController::takeChangedFlag()
{
    // changed_ is a plain byte, so reading and clearing it must not run at the same time as the
    // event handling that sets it.
    const bool changed = changed_ != 0;
    changed_ = 0;
    return changed;
}

float CMidiModSourceController::getControllerValue(int32_t controller) const
{
    return controller >= 0 && controller < kNumControllers ? targets_[controller] : 0.0f;
}

float CMidiModSourceController::advanceNoteCounters()
{
    // alternate_ starts at 1, so the first note gives 0 and the second gives 1.
    alternate_ = alternate_ == 0.0f ? 1.0f : 0.0f;
    // For a step count N the value is (c mod N + 1) / N, so it runs from 1/N to 1 and never
    // reaches 0. The counter is raised first: the first note has c = 1 and gives 1 for N = 2 and
    // 2/3 for N = 3. For N = 16, c = 15 gives 1 and c = 16 falls back to 0.0625. The masks are the
    // same modulo for powers of two.
    const uint64_t c = ++noteCounter_;
    increments_[0] = float((c & 1) + 1) * 0.5f;
    increments_[1] = float(c % 3 + 1) / 3.0f;
    increments_[2] = float((c & 3) + 1) * 0.25f;
    increments_[3] = float(c % 6 + 1) / 6.0f;
    increments_[4] = float((c & 7) + 1) * 0.125f;
    increments_[5] = float(c % 12 + 1) / 12.0f;
    increments_[6] = float((c & 15) + 1) * 0.0625f;
    return increments_[6];
}

// ---- Voices ---------------------------------------------------------------------------------

void CMidiModSourceController::startVoice(int32_t voice, float velocity, int32_t note)
{
    // Each of the three calls checks the voice range itself, so an invalid voice changes none of
    // the values.
    setVoiceVelocity(voice, velocity);
    setVoiceNote(voice, note);
    rollVoiceRandoms(voice);
}

void CMidiModSourceController::setVoiceVelocity(int32_t voice, float velocity)
{
    // Slot 80 is refused as well, which leaves the global velocity to processMidiEvent alone.
    if (voice >= 0 && voice < kNumVoices)
        velocity_[voice] = velocity;
}

void CMidiModSourceController::setVoiceNote(int32_t voice, int32_t note)
{
    if (voice < 0 || voice >= kNumVoices)
        return;
    // The mask turns -1 into 255, so an ended voice gets inverse key track -1, unlike a slot that
    // is still at -1 after a reset, which has 1.
    storeNote(notes_[voice], note & 255);
    updateKeyTrack(voice);
}

float CMidiModSourceController::rollVoiceRandoms(int32_t voice)
{
    SharedRandomGenerator& generator = voiceGenerator();
    generator.ensureSeeded();
    if (voice < 0 || voice >= kNumVoices)
        return 0.0f;
    for (auto& random : randoms_) {
        // Ten bits divided by 1024 give 0 up to 1023/1024, so 1 is never reached.
        const float x = float((generator.current() >> 16) & 1023) / 1024.0f;
        random[voice] = x;
        // The global slot follows the voice that started last and replaces the values rolled at
        // the note-on event.
        random[kGlobalSlot] = x;
        generator.step();
    }
    return randoms_[kRandomD][voice];
}

// ---- Key track ------------------------------------------------------------------------------

void CMidiModSourceController::updateKeyTrack(int32_t slot)
{
    const int32_t note = loadNote(notes_[slot]);
    float track = 0.0f;
    float inverse = 1.0f;  // a slot without a note since the reset
    // Covers the 255 written by a note-off or for an ended voice.
    if (note >= 128) {
        inverse = -1.0f;
    } else if (note >= 0) {
        // With the initial positions 0, 31 and 96, note 60 has position 55, so the span is 65, the
        // track 24/65 (about 0.37) and the inverse about 0.63. Note 20 has position 15 and uses
        // the lower span of 31, which gives about -0.52 and 0.48.
        const int32_t position = note - 5;
        const int32_t center = getKeyTrackCenter();
        int32_t span = position < center ? center - getKeyTrackLow() : getKeyTrackHigh() - center;
        // The three positions are set independently, so the centre can lie on or beyond a limit. A
        // span of 1 then avoids a division by zero or a flipped sign, and the track jumps to -1 or
        // 1 one key away from the centre.
        if (span <= 0)
            span = 1;
        track = std::clamp(float(position - center) / float(span), -1.0f, 1.0f);
        // This is 1 minus the distance from the centre: 1 at the centre and 0 at both ends.
        inverse = track >= 0.0f ? 1.0f - track : 1.0f + track;
    }
    // These are two separate stores, so a reader on another thread may briefly pair a new track
    // with the old inverse.
    storeRelaxed(keyTrack_[slot], track);
    storeRelaxed(inverseKeyTrack_[slot], inverse);
}

void CMidiModSourceController::updateAllKeyTracks()
{
    for (int32_t s = 0; s < kNumSlots; ++s)
        updateKeyTrack(s);
}

void CMidiModSourceController::setKeyTrackCenter(uint8_t position)
{
    // The position is stored before the recomputation because updateKeyTrack reads it back; the
    // same order holds for the low and high setters.
    center_.store(position, std::memory_order_relaxed);
    updateAllKeyTracks();
}

void CMidiModSourceController::setKeyTrackLow(uint8_t position)
{
    low_.store(position, std::memory_order_relaxed);
    updateAllKeyTracks();
}

void CMidiModSourceController::setKeyTrackHigh(uint8_t position)
{
    high_.store(position, std::memory_order_relaxed);
    updateAllKeyTracks();
}

// Slots are clamped, not refused: a negative one reads voice 0 and one above 80 reads the global
// slot.
float CMidiModSourceController::getKeyTrack(int32_t slot) const { return loadRelaxed(keyTrack_[clampSlot(slot)]); }

float CMidiModSourceController::getInverseKeyTrack(int32_t slot) const
{
    return loadRelaxed(inverseKeyTrack_[clampSlot(slot)]);
}

int32_t CMidiModSourceController::getNote(int32_t slot) const { return loadNote(notes_[clampSlot(slot)]); }

float CMidiModSourceController::getRandom(int32_t which, int32_t slot) const
{
    return which >= 0 && which < kNumRandoms ? randoms_[which][clampSlot(slot)] : 0.0f;
}

// ---- Mod-wheel mapping ----------------------------------------------------------------------

bool CMidiModSourceController::isMappedToModWheel(int32_t controller) const
{
    // The aftertouch code is far above 127, so it cannot collide with a controller number, but it
    // has to be tested before the range check rejects it.
    if (controller == kAftertouchCode)
        return aftertouchToModWheel_.load(std::memory_order_relaxed) != 0;
    return controller >= 0 && controller < kNumControllers && toModWheel_[controller].load(std::memory_order_relaxed);
}

void CMidiModSourceController::setMappedToModWheel(int32_t controller, bool on)
{
    // Only the flag changes here. The wheel's target moves with the next event of that controller.
    if (controller == kAftertouchCode)
        aftertouchToModWheel_.store(on ? 1 : 0, std::memory_order_relaxed);
    else if (controller >= 0 && controller < kNumControllers)
        toModWheel_[controller].store(on ? 1 : 0, std::memory_order_relaxed);
}

bool CMidiModSourceController::anyMappedToModWheel() const
{
    if (aftertouchToModWheel_.load(std::memory_order_relaxed))
        return true;
    return std::any_of(std::begin(toModWheel_), std::end(toModWheel_),
                       [](const std::atomic<uint8_t>& flag) { return flag.load(std::memory_order_relaxed) != 0; });
}

// ---- Smoothing ------------------------------------------------------------------------------

void CMidiModSourceController::smoothControllers(int32_t /*frames*/, void* controller)
{
    if (controller)
        static_cast<CMidiModSourceController*>(controller)->smooth();
}

void CMidiModSourceController::smooth()
{
    // Every routed source runs this callback; the values move once per sub-block.
    if (subBlockCounter_) {
        // The first source to call in a sub-block does the work and the others return. Without a
        // counter each call moves the values, so the speed would depend on the number of routed
        // sources.
        if (*subBlockCounter_ == lastSubBlock_)
            return;
        lastSubBlock_ = *subBlockCounter_;
    }
    // Each pass covers 5% of the remaining distance: from 0 toward 1 it gives 0.05, then 0.0975,
    // and passes one half after 14 passes.
    pitchBend_ += (pitchBendTarget_ - pitchBend_) * kSmoothing;
    for (int32_t n = 0; n < kNumControllers; ++n) {
        // The tiny constant keeps a value that decays toward 0 out of the denormal range, where
        // arithmetic can be very slow; it settles near 2e-18 instead.
        float v = values_[n] + 1e-19f + (targets_[n] - values_[n]) * kSmoothing;
        // Written as a negated range test so that NaN is caught too. Otherwise a NaN would stay in
        // the smoothed value for good.
        if (!(v >= 0.0f && v <= 1.0f))
            v = 0.0f;
        values_[n] = v;
        inverse_[n] = 1.0f - v;
    }
}

float CMidiModSourceController::getSmoothedValue(int32_t controller) const
{
    return controller >= 0 && controller < kNumControllers ? values_[controller] : 0.0f;
}

float CMidiModSourceController::getInverseValue(int32_t controller) const
{
    return controller >= 0 && controller < kNumControllers ? inverse_[controller] : 0.0f;
}

// ---- Generators -----------------------------------------------------------------------------

SharedRandomGenerator& CMidiModSourceController::noteOnGenerator()
{
    // The static local is created on first use and shared by all instances. Events and voice
    // starts have separate generators, so rolls of one do not shift the sequence of the other.
    static SharedRandomGenerator generator;
    return generator;
}

SharedRandomGenerator& CMidiModSourceController::voiceGenerator()
{
    static SharedRandomGenerator generator;
    return generator;
}

// ---- Registration ---------------------------------------------------------------------------

void CMidiModSourceController::setSustainHoldsNotes(bool holds)
{
    if (CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr)
        dispatcher->setMidiSourceFlag(holds);
}

// While the pedal's controller modulates something it no longer holds notes.
void CMidiModSourceController::sustainFirstUse(mod_source_t* source)
{
    // The cast relies on registration passing the controller itself as the callback argument.
    if (source && source->callbackArgument)
        static_cast<CMidiModSourceController*>(source->callbackArgument)->setSustainHoldsNotes(false);
}

void CMidiModSourceController::sustainLastRelease(mod_source_t* source)
{
    if (source && source->callbackArgument)
        static_cast<CMidiModSourceController*>(source->callbackArgument)->setSustainHoldsNotes(true);
}

void registerMMXMidiSources(CQuorvel* /*core*/, CModHandler* handler, CMidiModSourceController* controller)
{
    if (!handler || !controller)
        return;
    using C = CMidiModSourceController;
    C& c = *controller;
    auto add = [&](const char* name, const char* display, float* values, const char* group, int32_t kind,
                   int32_t order, bool perVoice) -> mod_source_t* {
        // Sources made here share one callback and one argument, which is why smooth() has to
        // detect repeated calls within a sub-block.
        mod_source_t* source = createModSource(nullptr, name, display, values, controller, kind, order,
                                               C::smoothControllers);
        if (!source)
            return nullptr;
        if (perVoice) {
            source->perVoice = 1;
            // The matrix gets the address of a member that holds 80, so the index points at the
            // global slot.
            source->voiceIndex = &c.globalSlot_;
        }
        handler->registerSource(source, group);
        return source;
    };
    char name[mod_source_t::kNameCapacity];
    char display[mod_source_t::kNameCapacity];
    auto addController = [&](int32_t n, int32_t order, float* values, const char* suffix) -> mod_source_t* {
        // With n = 1 and the suffix " inverse" the name becomes MMX_MIDI_CC1INVERSE, while the
        // display text gets the suffix itself.
        std::snprintf(name, sizeof name, "MMX_MIDI_CC%i%s", n, suffix ? "INVERSE" : "");
        std::snprintf(display, sizeof display, "%s%s", Ostra::getMidiControllerName(uint8_t(n)), suffix ? suffix : "");
        return add(name, display, values, "MIDI", n, order, false);
    };

    add("MMX_MIDI_VELO", "Midi Velocity", c.velocity_, "MIDI", 40, 40, true);
    add("MMX_MIDI_KEY", "Midi Keytrack", c.keyTrack_, "MIDI", 50, 50, true);
    add("MMX_MIDI_INV_KEY", "Midi Inv. Keytrack", c.inverseKeyTrack_, "MIDI", 51, 51, true);
    add("MMX_MIDI_PITCHBEND", "PitchBend", &c.pitchBend_, "MIDI", 30, 30, false);
    add("MMX_MIDI_AFTERTOUCH", "Midi Aftertouch", &c.aftertouch_, "MIDI", C::kAftertouchCode, 60, false);
    addController(1, 10, &c.values_[1], nullptr);
    addController(1, 10, &c.inverse_[1], " inverse");
    // Other controllers are still received and smoothed, but get no source of their own.
    const struct {
        int32_t controller;
        int32_t order;
    } controllers[] = {{2, 70}, {4, 100}, {8, 200}, {10, 201}, {11, 80}, {64, 90}, {70, 202},
                       {71, 203}, {72, 204}, {73, 205}, {74, 206}, {75, 207}};
    for (const auto& row : controllers)
        if (mod_source_t* source = addController(row.controller, row.order, &c.values_[row.controller], nullptr);
            source && row.controller == 64) {
            // Controller 64 alone gets these hooks, which switch the dispatcher's flag off at the
            // first use and on again at the last release.
            source->firstUseHook = C::sustainFirstUse;
            source->lastReleaseHook = C::sustainLastRelease;
        }
    // No callback is needed, since processMidiEvent writes the count directly and it is not
    // smoothed.
    if (mod_source_t* poly = createModSource(nullptr, "MMX_MIDI_POLY", "MIDI Polyphonic count", &c.polyCount_, nullptr,
                                             0, 210, nullptr))
        handler->registerSource(poly, "MIDI");
    add("MMX_MATH_ALT", "Alternate", &c.alternate_, "Math", 0, 0, false);
    const char* const randomNames[C::kNumRandoms][2] = {
        {"MMX_MATH_RND", "Random A"}, {"MMX_MATH_RND_B", "Random B"},
        {"MMX_MATH_RND_C", "Random C"}, {"MMX_MATH_RND_D", "Random D"}};
    for (int32_t r = 0; r < C::kNumRandoms; ++r)
        add(randomNames[r][0], randomNames[r][1], c.randoms_[r], "Math", 0, 1000, true);
    // The order must match the indices that advanceNoteCounters fills; k = 2 becomes MMX_INC4 and
    // reads increments_[2].
    const int32_t steps[C::kNumIncrements] = {2, 3, 4, 6, 8, 12, 16};
    for (int32_t k = 0; k < C::kNumIncrements; ++k) {
        std::snprintf(name, sizeof name, "MMX_INC%i", steps[k]);
        std::snprintf(display, sizeof display, "Increment %i", steps[k]);
        add(name, display, &c.increments_[k], "Math", 0, 10 + k, false);
    }
}
