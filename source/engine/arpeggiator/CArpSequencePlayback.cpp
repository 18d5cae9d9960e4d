// Playback of a pattern: which events fall into a sub-block (swing and humanize included), their
// frame countdowns to note-on and note-off, the direct play of an event, and the poly keys that
// join or leave the sounding step.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CArpStepClock.h"
#include "source/engine/arpeggiator/IArpHeldKeys.h"
#include "source/engine/arpeggiator/IArpeggiator.h"
#include "source/engine/arpeggiator/IPatternArpeggiatorListener.h"

namespace {

constexpr double kEngineRate = CArpStepClock::kEngineRate;
constexpr uint32_t kRandomSeed = 455847857u;
constexpr uint32_t kRandomMultiplier = 3872991547u;
// The largest humanize shift: 0.95 of a step, and never more than this.
constexpr double kMaxHumanizeMs = 30.0;

// Shared by every arpeggiator of the process; instances may render on several threads.
std::atomic<uint32_t> randomState{kRandomSeed};

// C's truncation for positions, saturated so that a huge one cannot overflow.
int64_t wholeSteps(double x)
{
    // NaN is the one value unequal to itself. It would pass through the clamp, and converting it
    // to an integer is undefined, so it becomes step 0.
    if (!(x == x))
        return 0;
    return static_cast<int64_t>(std::clamp(x, -1e15, 1e15));
}

// Sixteenths (kind 0) swing their odd steps, thirty-seconds (kind 1) the off-beat eighth.
bool isSwingStep(double position, int32_t swingKind)
{
    const int64_t r = wholeSteps(position) % 4;  // C remainder: negative steps never swing
    if (swingKind == 0)
        return r == 1 || r == 3;
    if (swingKind == 1)
        return r == 2;
    return false;
}

// Truncated toward zero and saturated into int range.
int32_t framesOf(double x)
{
    if (!(x == x))
        return 0;
    return static_cast<int32_t>(std::clamp(x, -2.0e9, 2.0e9));
}

}  // namespace

// Each draw advances the shared state by one multiply-and-add step that wraps at 32 bits. A failed
// exchange reloads state, so the next attempt continues from the other thread's draw instead of
// repeating it.
float CArpSequence::drawRandom()
{
    uint32_t state = randomState.load(std::memory_order_relaxed);
    while (!randomState.compare_exchange_weak(state, state * kRandomMultiplier + 1u, std::memory_order_relaxed)) {
    }
    // The upper 16 bits become 0..1 and are then spread to -1..1: 0 gives -1 and 65535 gives 1.
    const float r = static_cast<float>(state >> 16) / 65535.0f;
    return (r - 1.0f) + r;
}

uint32_t CArpSequence::getRandomState() { return randomState.load(std::memory_order_relaxed); }

int32_t CArpSequence::clampNote(int32_t note) { return note > 126 ? 127 : note < 0 ? 0 : note; }

// The sign of amount picks the direction, and its size enters squared. With amount 0.5 and m 4 a
// step is 8800 * 0.25 / 4 = 550 frames, so j 0 waits 1650 and j 3 waits 0. With -0.5, j 0 waits 0
// and j 3 waits 1650. The delay is cut to whole frames before the strum scale and once more after
// it.
int32_t CArpSequence::strumDelay(float amount, int32_t j, int32_t m) const
{
    if (m < 1)
        return 0;
    const double step = 8800.0 * double(amount) * double(amount) / double(m);
    const double d = amount <= 0.0f ? double(j) * step : step * double(m - 1) - double(j) * step;
    return framesOf(double(framesOf(d)) * double(getStrumScale()));
}

// Without an owner or a listener nothing is sent. Otherwise event must not be null, because its id
// goes out with the note.
void CArpSequence::sendNoteOn(int32_t key, float velocity, int32_t frameOffset, const ArpPatternEvent* event,
                              const CChord* chord)
{
    IPatternArpeggiatorListener* listener = owner_ ? owner_->getListener() : nullptr;
    if (listener)
        listener->onArpNoteOn(owner_->getIndex(), clampNote(key), velocity, std::max(frameOffset, 0),
                              static_cast<int32_t>(event->id), chord);
}

void CArpSequence::sendNoteOff(int32_t key, int32_t frameOffset, const ArpPatternEvent* event, const CChord* chord)
{
    IPatternArpeggiatorListener* listener = owner_ ? owner_->getListener() : nullptr;
    if (listener)
        listener->onArpNoteOff(owner_->getIndex(), clampNote(key), std::max(frameOffset, 0),
                               static_cast<int32_t>(event->id), chord);
}

void CArpSequence::setRunning(bool running)
{
    IPatternArpeggiatorListener* listener = owner_ ? owner_->getListener() : nullptr;
    if (listener)
        listener->setArpRunning(owner_->getIndex(), running);
}

double CArpSequence::humanizeSpan() const
{
    const double r0 = clock_ ? clock_->getRate() : 0.0;
    // Written as a negated test so that NaN is refused along with zero and negative rates.
    if (!(r0 > 0.0) || !std::isfinite(r0))
        return 0.0;
    // The rate is in steps per frame, so 0.95 / r0 is a time in frames, here turned into
    // milliseconds. Where the 30 ms cap applies, humanize 0.5 gives 661 whole frames, which at a
    // rate of 0.0002 is 0.1322 steps.
    const double ms = std::min(0.95 / r0 / kEngineRate * 1000.0, kMaxHumanizeMs);
    return double(framesOf(ms * double(getHumanize()) * 44.1)) * r0;
}

void CArpSequence::tellPlaybackListener(const char* operation, int32_t a, int32_t b) const
{
    // The acquire pairs with the release store in setPlaybackListener, so what was written to the
    // listener before it was set is visible here.
    if (IArpPlaybackListener* listener = playbackListener_.load(std::memory_order_acquire))
        listener->playbackCalled(operation, a, b);
}

// ---- Direct play ---------------------------------------------------------------------------------

void CArpSequence::playEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    if (!event || !isActive())
        return;
    currentOctave_ = event->arp_octave;
    sendNoteOn(event->note, event->velocity, frameOffset, event, nullptr);
}

// Unlike playEvent this does not ask isActive, so a note that began before the sequence was
// switched off still gets its note-off.
void CArpSequence::releaseEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    if (event)
        sendNoteOff(event->note, frameOffset, event, nullptr);
}

// ---- Scheduling ----------------------------------------------------------------------------------

void CArpSequence::process(int32_t frames)
{
    tellPlaybackListener("process", frames);
    if (frames < 1 || !owner_ || !clock_)
        return;
    const double rate = clock_->getEffectiveRate();
    const int32_t length = owner_->getPatternLength();
    // The rate is a divisor below and the length is the modulus of the positions, so neither may
    // be zero.
    if (!(rate > 0.0) || !std::isfinite(rate) || length < 1)
        return;
    const double L = double(length);
    const double pos = clock_->getPosition();
    const double absolute = clock_->getAbsolutePosition();
    // Positions are folded into one pattern cycle. With length 16, a block from 15.9 to 16.2 has
    // start 15.9 and end 0.2; it wraps, and endU becomes 16.2 so that start and endU can be
    // compared directly.
    const double start = std::fmod(pos, L);
    const double end = std::fmod(pos + double(frames) * rate, L);
    const bool wraps = end < start;
    const double endU = wraps ? end + L : end;

    const EventList& cur = getCurrentList();
    const EventList* next = &cur;
    // With a chain active, events beyond the pattern end come from the next bank's list; an index
    // outside the four patterns falls back to the current list.
    if (owner_->isChainActive()) {
        const int32_t bank = owner_->getNextPatternBank();
        if (isPatternIndex(bank))
            next = &patterns_[bank];
    }

    const int32_t swingKind = getSwingKind();
    const float shuffleOffset = getShuffleOffset();
    const double H = humanizeSpan();
    const double margin = isSwingStep(absolute + 0.02, swingKind) ? double(shuffleOffset) : 0.0;
    // The window is wider than the block because swing and humanize can move an event into the
    // block from a stored position outside it. The exact test follows once the shifted position t
    // is known.
    const double lo = start - margin - H;
    const double hi = endU + margin + H;

    // Candidates of the current cycle, then those of the next one (found by ppq + L); only the
    // latter take the pattern length in a block that wraps, so an event of the current pattern
    // between the block start and the pattern end is not pushed a cycle late.
    int32_t count = 0;
    int32_t firstNext = 0;
    for (ArpPatternEvent* e : cur) {
        if (count >= kMaxCandidates)
            break;
        if (e->ppq < L && lo <= e->ppq && e->ppq <= hi)
            candidates_[count++] = e;
    }
    firstNext = count;
    // The window can pass the pattern end in a block that does not wrap itself. That is how an
    // event at 0 with a negative humanize shift is found in time to sound just before the end.
    if (hi >= L)
        for (ArpPatternEvent* e : *next) {
            if (count >= kMaxCandidates)
                break;
            const double shifted = double(e->ppq) + L;
            if (e->ppq < L && lo <= shifted && shifted <= hi)
                candidates_[count++] = e;
        }

    const float humanize = getHumanize();
    const float gate = getGate();
    const bool active = isActive() != 0;
    const int32_t adjust = (wholeSteps(start + 0.02) % 4) != (wholeSteps(absolute + 0.02) % 4) ? 1 : 0;
    for (int32_t c = 0; c < count; ++c) {
        ArpPatternEvent* e = candidates_[c];
        // Kept in the event because startEventsAtPosition also uses it to work out the note's
        // length.
        e->swingOffset = isSwingStep(double(e->ppq) + adjust, swingKind) ? shuffleOffset : 0.0f;
        const float hz = humanize * humanizeShift_;
        float t = e->ppq + ((wraps && c >= firstNext) ? float(L) : 0.0f);
        // A swung event is only moved later by humanize, never back towards the straight position.
        t += e->swingOffset > 0.0f ? std::fabs(hz) : hz;
        t += e->swingOffset;
        // An event shifted before 0 belongs to the end of the cycle: -0.05 becomes 15.95 with
        // length 16. While the clock's position is still below 1 it is placed just after 0
        // instead.
        if (t < 0.0f)
            t = pos < 1.0 ? 0.0000001f : t + float(L);
        // The end is exclusive, so an event exactly on it is left to the following block.
        if (!(start <= double(t) && double(t) < endU))
            continue;

        if (!e->isIdle()) {
            // A note less than half through is not restarted.
            if (!(double(e->elapsedFrames) > double(e->durationFrames) * 0.5))
                continue;
            // The old note ends at the frame where the new one would start: 0.25 step into the
            // block at 0.001 steps per frame is frame 250.
            releaseEvent(e, framesOf((double(t) - start) / rate));
            e->noteOnCountdown = -1;
            e->noteOffCountdown = -1;
            e->durationFrames = 0;
            unlinkPlayingEvent(e);
        }
        // Tested after the release above, so an inactive sequence can still end an old note here
        // but schedules no new one.
        if (!active)
            continue;

        const int32_t onCountdown = framesOf(double(static_cast<float>(double(t) - start)) / rate);
        e->noteOnCountdown = onCountdown;
        // Starts negative so that it reaches 0 at the note-on and from then on counts the frames
        // sounded.
        e->elapsedFrames = -onCountdown;
        // Zero or negative: the part of the event that sticks out past the pattern end. At
        // position 15 with length 2 in a 16-step pattern it is -1, which leaves one step to sound.
        const float over = std::min(float(L) - e->length - e->ppq, 0.0f);
        const float g = gate * (over - e->swingOffset + e->length);
        // Swing delays the start and so is taken off the length, but a result under a quarter step
        // gets it back. With swing 0.3, length 0.5 and gate 1, g is 0.2 and the note sounds for
        // 0.5.
        const float sounding = g >= 0.25f ? g : e->swingOffset + g;
        // Taking hz back out leaves the end of an unswung note where it would be without humanize;
        // only its start moves.
        const double offCountdown =
            double(static_cast<float>(double(-hz) / rate)) + double(onCountdown) + double(sounding) / rate;
        e->noteOffCountdown = e->durationFrames = framesOf(offCountdown);
        // Drawn anew for each event scheduled, and used by the candidates that come after it, in
        // this block or a later one.
        humanizeShift_ = float(H) * drawRandom();
        linkPlayingEvent(e);
    }

    // Countdowns: the note-on comes before the note-off when both fall into this block.
    for (ArpPatternEvent* e = playingHead_; e;) {
        // Read before the event is handled, since it may be unlinked before the loop moves on.
        ArpPatternEvent* following = e->next;
        // The countdown is also the offset within the block. From 250 with blocks of 64 it runs
        // 186, 122, 58, and the note-on goes out in the fourth block at offset 58.
        if (e->noteOnCountdown >= 0 && e->noteOnCountdown < frames) {
            playEvent(e, e->noteOnCountdown);
            e->noteOnCountdown = -1;
        } else if (e->noteOnCountdown > 0) {
            e->noteOnCountdown -= frames;
        }
        // A countdown equal to the block's length is released in this block too, with that length
        // as its offset.
        if (e->noteOffCountdown - frames < 1) {
            releaseEvent(e, e->noteOffCountdown);
        }
        if (e->noteOffCountdown > 0)
            e->noteOffCountdown -= frames;
        e->elapsedFrames += frames;
        if (e->isIdle())
            unlinkPlayingEvent(e);
        e = following;
    }
}

// Schedules the events the position already lies inside, for playback that starts in the middle of
// them. No note is sent here: the zero countdown makes the next process call send the note-on at
// offset 0.
void CArpSequence::startEventsAtPosition()
{
    tellPlaybackListener("startEventsAtPosition");
    if (!owner_ || !clock_)
        return;
    const int32_t length = owner_->getPatternLength();
    const double r0 = clock_->getRate();
    if (length < 1 || !(r0 > 0.0))
        return;
    const double L = double(length);
    const double p = std::fmod(clock_->getAbsolutePosition(), L);
    const float gate = getGate();
    for (ArpPatternEvent* e : getCurrentList()) {
        if (!(double(e->ppq) <= p && p < double(e->ppq) + double(e->length)))
            continue;
        e->noteOnCountdown = 0;
        // Zero elapsed frames also keep process from restarting the event if its scan finds it at
        // the same position.
        e->elapsedFrames = 0;
        // Only the rest of the event sounds, cut at the pattern end. From position 5, an event at
        // 4 with length 2 has one step left, which with gate 1, no swing and a rate of 0.001 is
        // 1000 frames.
        const double remaining = std::min(double(e->ppq) + double(e->length), L) - p;
        const double g = double(gate) * (remaining - double(e->swingOffset));
        const double sounding = g >= 0.25 ? g : double(e->swingOffset) + g;
        e->noteOffCountdown = e->durationFrames = framesOf(sounding / r0);
        // Unlinked first so that an event already playing does not enter the list twice.
        unlinkPlayingEvent(e);
        linkPlayingEvent(e);
    }
}

// Finds where the gated note ends, folded into the pattern, and asks whether another event covers
// that point. In a 16-step pattern an event at 14 with length 2 and gate 1 ends at 0, so it is
// tied to an event starting there. With gate 0.5 it ends at 15, inside itself, and is not tied.
bool CArpSequence::isTiedToNext(ArpPatternEvent* event)
{
    if (!event || !owner_)
        return false;
    const int32_t length = owner_->getPatternLength();
    if (length < 1)
        return false;
    const float x = std::fmod(event->ppq + getGate() * event->length, float(length));
    for (const ArpPatternEvent* q : getCurrentList())
        if (q->ppq <= x && x < q->ppq + q->length)
            return q != event;
    return false;
}

// Every event in the playing list gets a note-off at offset 0, including one whose note-on is
// still counting down. The links are cleared here directly, which is why the next event is read
// first.
void CArpSequence::releaseAll()
{
    tellPlaybackListener("releaseAll");
    setRunning(false);
    for (ArpPatternEvent* e = playingHead_; e;) {
        ArpPatternEvent* following = e->next;
        e->noteOnCountdown = -1;
        e->noteOffCountdown = -1;
        releaseEvent(e, 0);
        e->prev = e->next = nullptr;
        e = following;
    }
    playingHead_ = playingTail_ = nullptr;
}

// ---- Poly keys -----------------------------------------------------------------------------------

ArpPatternEvent* CArpSequence::findSoundingStep() const
{
    if (!clock_)
        return nullptr;
    const double p = clock_->getPosition();
    // The first event in list order that covers the position decides. If it is idle the result is
    // null, even when a later event also covers the position.
    for (ArpPatternEvent* e : getCurrentList())
        if (double(e->ppq) <= p && p < double(e->ppq) + double(e->length))
            return e->isIdle() ? nullptr : e;
    return nullptr;
}

void CArpSequence::addPolyKey(int32_t note, float velocity, int32_t frameOffset)
{
    tellPlaybackListener("addPolyKey", note, frameOffset);
    ArpPatternEvent* e = findSoundingStep();
    if (!e || e->soundingCount >= ArpPatternEvent::kMaxSoundingNotes || e->soundingCount < 0)
        return;
    // A key that already has a slot in the step is not started a second time.
    for (int32_t i = 0; i < e->soundingCount; ++i)
        if (e->sourceNotes[i] == note)
            return;
    const int32_t k = e->soundingCount;
    // The slot keeps both the key and the note made from it, so that removePolyKey can find the
    // slot by key and end the note that was sent. Key 60 with baseNote 7 is stored as 60 and 67.
    e->sourceNotes[k] = static_cast<uint8_t>(clampNote(note));
    e->soundingNotes[k] = static_cast<uint8_t>(clampNote(note + e->baseNote));
    // Clears only this slot's bit, so a mute left from an earlier use of the slot does not carry
    // over to the new note.
    e->mutedSlots &= static_cast<uint16_t>(~(1u << k));
    e->soundingCount = static_cast<int8_t>(k + 1);
    sendNoteOn(e->soundingNotes[k], owner_->computeVelocity(e->velocity, velocity), frameOffset, e, nullptr);
}

void CArpSequence::removePolyKey(int32_t note, int32_t frameOffset)
{
    tellPlaybackListener("removePolyKey", note, frameOffset);
    ArpPatternEvent* e = findSoundingStep();
    if (!e)
        return;
    const int32_t held = owner_->getHeldKeys().getHeldKeyCount();
    int32_t kept = 0;
    // The limits keep the loop inside the slot arrays, and a negative count is treated as no
    // notes.
    const int32_t count = std::clamp<int32_t>(e->soundingCount, 0, ArpPatternEvent::kMaxSoundingNotes);
    for (int32_t i = 0; i < count; ++i) {
        if (e->sourceNotes[i] == note) {
            if (held == 0)
                setRunning(false);
            sendNoteOff(e->soundingNotes[i], frameOffset, e, nullptr);
            continue;
        }
        // The remaining slots close up in their old order. If key 64 leaves 60, 64, 67, then 67
        // moves to slot 1 and kept ends at 2. The three arrays move together because they share
        // the index.
        e->sourceNotes[kept] = e->sourceNotes[i];
        e->soundingNotes[kept] = e->soundingNotes[i];
        e->strumDelays[kept] = e->strumDelays[i];
        ++kept;
    }
    e->soundingCount = static_cast<int8_t>(kept);
    // With no key held any more, the step's other notes are ended as well, at the same offset.
    if (held == 0) {
        setRunning(false);
        for (int32_t i = 0; i < kept; ++i) {
            setRunning(false);
            sendNoteOff(e->soundingNotes[i], frameOffset, e, nullptr);
        }
    }
}
