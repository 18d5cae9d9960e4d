/*
 * Holds the event lists of an arpeggiator's patterns and lets them change while a block plays
 * them. Direct changes such as addEvent, replacePatterns and clearEvents work on patterns_ at once
 * and count themselves through changedDirectly. An editor's change takes copies with a version,
 * works on them and hands them to postEdit or putEdit, which stage them and then post them for
 * takePostedEdit or exchange them on the spot. Two counters decide whether such an edit still
 * lands. Playing events are also linked into a list that owns nothing, so an event has to be ended
 * before it is freed.
 */
#include "source/engine/arpeggiator/CArpSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "source/engine/arpeggiator/IArpeggiator.h"

namespace {

// By note, then position. A position that is not a number sorts after every other of its note,
// so the order stays strict whatever a caller passes.
bool eventBefore(const ArpPatternEvent* a, const ArpPatternEvent* b)
{
    if (a->note != b->note)
        return a->note < b->note;
    const bool aNan = std::isnan(a->ppq);
    const bool bNan = std::isnan(b->ppq);
    // Two such positions count as equal. A plain < would make one equal to every number at once,
    // which breaks the ordering std::sort and std::upper_bound rely on.
    if (aNan || bNan)
        return !aNan && bNan;
    return a->ppq < b->ppq;
}

void sortEvents(CArpSequence::EventList& list) { std::sort(list.begin(), list.end(), eventBefore); }

// The position on the nearest third of a step, in double precision with the third as written
// (so 2.5 lands on 8/3: the upper third comes out nearer by rounding); a tie takes the lower.
float snapToThird(double ppq)
{
    constexpr double kThird = 0.3333333333333333;
    const double whole = std::trunc(ppq);
    const double frac = ppq - whole;
    // For 1.2 the fraction is 0.2 and k is 0, so the choice is between 0 and 1/3; the upper is
    // nearer and the result is about 1.333.
    const double k = std::trunc(frac / kThird);
    const double lower = k * kThird;
    const double upper = (k + 1.0) * kThird;
    return static_cast<float>(std::fabs(lower - frac) > std::fabs(upper - frac) ? whole + upper : whole + lower);
}

// Positions that agree to 1/10000 step count as one. Truncated as doubles: a huge position
// would overflow an integer.
double duplicateKey(float ppq) { return std::trunc(static_cast<double>(ppq * 10000.0f)); }

// getEvents returns a reference, so a pattern index out of range needs a list that outlives the
// call.
const CArpSequence::EventList kNoEvents;

std::unique_ptr<ArpPatternEvent> makeEvent(double ppq, double length, int32_t note, float velocity)
{
    auto event = std::make_unique<ArpPatternEvent>();
    event->init();
    event->length = static_cast<float>(length);
    event->velocity = velocity;
    event->setChordName("maj");
    event->ppq = static_cast<float>(ppq);
    event->note = note;
    // Three positions are kept: an event placed at 1.2 has ppq and givenPpq at 1.2 and snappedPpq
    // at about 1.333.
    event->snappedPpq = snapToThird(ppq);
    event->givenPpq = static_cast<float>(ppq);
    return event;
}

ArpPatternEvent* findDuplicate(const CArpSequence::EventList& list, const ArpPatternEvent& event)
{
    // Positions 1.0 and 1.00004 both give 10000 and so collide on the same note. A position that
    // is not a number never equals itself, so such an event is never found as a duplicate.
    const double key = duplicateKey(event.ppq);
    for (ArpPatternEvent* existing : list)
        if (existing->note == event.note && duplicateKey(existing->ppq) == key)
            return existing;
    return nullptr;
}

// The list is kept sorted, so the event goes in at its place; a list an editor left out of
// order is sorted whole. The list has room for it.
void insertSorted(CArpSequence::EventList& list, ArpPatternEvent* event)
{
    // std::upper_bound needs a sorted list, hence the check first. It places the event after those
    // that compare equal.
    if (std::is_sorted(list.begin(), list.end(), eventBefore)) {
        list.insert(std::upper_bound(list.begin(), list.end(), event, eventBefore), event);
    } else {
        list.push_back(event);
        sortEvents(list);
    }
}

// What an editor changes of an event, its id with it; nothing of its play.
void takeEditedValues(ArpPatternEvent& to, const ArpPatternEvent& from)
{
    // Countdowns, sounding notes and playing-list links are left out on purpose: exchangeForEdit
    // calls this on events that may be sounding, and their release still depends on those fields.
    to.id = from.id;
    to.velocity = from.velocity;
    std::memcpy(to.chord, from.chord, sizeof to.chord);
    to.length = from.length;
    to.ppq = from.ppq;
    to.snappedPpq = from.snappedPpq;
    to.givenPpq = from.givenPpq;
    to.strum_amount = from.strum_amount;
    to.strum_dir = from.strum_dir;
    to.note = from.note;
    to.sub_note = from.sub_note;
    to.sub_note_offset = from.sub_note_offset;
    to.arp_note = from.arp_note;
    to.arp_octave = from.arp_octave;
    to.arp_mutemask = from.arp_mutemask;
}

// Returns the address of the list's slot, not just the event, so that exchangeForEdit can swap the
// pointer held there.
ArpPatternEvent** findById(CArpSequence::EventList& list, int64_t id)
{
    for (ArpPatternEvent*& event : list)
        if (event->id == id)
            return &event;
    return nullptr;
}

}  // namespace

CArpSequence::CArpSequence(IArpeggiator* owner)
    : owner_(owner), clock_(owner ? &owner->getStepClock() : nullptr), currentList_(&patterns_[0])
{
    // Drawn once while humanize is still 0: the shift starts at 0, the generator moves on.
    humanizeShift_ = float(humanizeSpan()) * drawRandom();
}

CArpSequence::~CArpSequence()
{
    // The playing list only links events the lists own.
    for (EventList& list : patterns_)
        destroyArpEvents(list);
    playingHead_ = playingTail_ = nullptr;
}

Core::Threads::Lock* CArpSequence::processingLock() const { return owner_ ? owner_->getProcessingLock() : nullptr; }

void CArpSequence::setSwingKind(int32_t kind) { swingKind_.store(kind, std::memory_order_relaxed); }

void CArpSequence::setShuffle(float amount)
{
    shuffle_.store(amount, std::memory_order_relaxed);
    // An amount of 0.4 gives an offset of 0.2 for kind 0 and 0.3 for the others. The offset is
    // worked out here from the kind set at that moment; the setShuffle(getShuffle()) calls further
    // down renew it.
    const float factor = getSwingKind() == 0 ? 0.5f : 0.75f;
    shuffleOffset_.store(amount * factor, std::memory_order_relaxed);
}

void CArpSequence::setHumanize(float amount) { humanize_.store(amount, std::memory_order_relaxed); }

void CArpSequence::setGate(float factor)
{
    // Up to 1 the factor is taken as it is; above 1 the excess counts double, so 1.5 becomes 2.
    // Both branches meet at 1.
    gate_.store(factor <= 1.0f ? factor : (factor - 1.0f) * 2.0f + 1.0f, std::memory_order_relaxed);
}

void CArpSequence::setPatternEnabled(int32_t pattern, uint8_t on)
{
    if (isPatternIndex(pattern))
        patternEnabled_[pattern].store(on, std::memory_order_relaxed);
    // Pattern 0 stays on: a call that turns it off is overwritten here at once.
    patternEnabled_[0].store(1, std::memory_order_relaxed);
}

uint8_t CArpSequence::isPatternEnabled(int32_t pattern)
{
    return isPatternIndex(pattern) ? patternEnabled_[pattern].load(std::memory_order_relaxed) : 0;
}

int32_t CArpSequence::getCurrentPattern() { return currentPattern_.load(std::memory_order_relaxed); }

void CArpSequence::selectPattern(int32_t pattern)
{
    if (!isPatternIndex(pattern))
        return;
    currentPattern_.store(pattern, std::memory_order_relaxed);
    // The pointer remains right after edits, because they swap the contents of patterns_[pattern]
    // and leave the list object where it is.
    currentList_.store(&patterns_[pattern], std::memory_order_relaxed);
}

const CArpSequence::EventList& CArpSequence::getEvents(int32_t pattern) const
{
    return isPatternIndex(pattern) ? patterns_[pattern] : kNoEvents;
}

// ---- Playing list ------------------------------------------------------------------------------

bool CArpSequence::isPlaying(const ArpPatternEvent* event) const
{
    // A single linked event has neither neighbour, so the head has to be compared as well.
    return event && (playingHead_ == event || event->prev || event->next);
}

void CArpSequence::linkPlayingEvent(ArpPatternEvent* event)
{
    // Linking an event twice would overwrite its neighbours and cut the list, so an event already
    // in it is left in place.
    if (!event || isPlaying(event))
        return;
    event->prev = playingTail_;
    event->next = nullptr;
    if (playingTail_)
        playingTail_->next = event;
    else
        playingHead_ = event;
    playingTail_ = event;
}

void CArpSequence::unlinkPlayingEvent(ArpPatternEvent* event)
{
    if (!isPlaying(event))
        return;
    if (event->prev)
        event->prev->next = event->next;
    else
        playingHead_ = event->next;
    if (event->next)
        event->next->prev = event->prev;
    else
        playingTail_ = event->prev;
    // Cleared links are what makes isPlaying answer no from here on.
    event->prev = event->next = nullptr;
}

void CArpSequence::endEvent(ArpPatternEvent* event)
{
    // A note-on countdown of 0 still counts as pending, a note-off countdown of 0 does not. Both
    // are set to -1 before the release, so a second call finds nothing to release.
    if (event->noteOnCountdown >= 0 || event->noteOffCountdown > 0) {
        event->noteOnCountdown = -1;
        event->noteOffCountdown = -1;
        releaseEvent(event, 0);
    }
    // An idle event still linked would be left dangling once its owner frees it.
    unlinkPlayingEvent(event);
}

// ---- Editing -----------------------------------------------------------------------------------

ArpPatternEvent* CArpSequence::addEvent(int32_t pattern, double ppq, double length, int32_t note, float velocity)
{
    if (!isPatternIndex(pattern))
        return nullptr;
    EventList& list = patterns_[pattern];
    std::unique_ptr<ArpPatternEvent> event = makeEvent(ppq, length, note, velocity);
    ArpPatternEvent* result = nullptr;
    EventList copy;
    // The new list is built in copy, whose room is reserved for one event more than the list
    // holds, so assigning and inserting need no allocation in the last step.
    underLockWithRoom([&] { return list.size() + 1; }, [&](size_t n) { copy.reserve(n); },
                      [&] {
                          result = findDuplicate(list, *event);
                          // The event already at this note and position is returned, and the list
                          // and both counters stay as they were.
                          if (result)
                              return;
                          copy.assign(list.begin(), list.end());
                          insertSorted(copy, event.get());
                          list.swap(copy);
                          changedDirectly();
                          setShuffle(getShuffle());
                          // Ownership passes to the list, which leaves the local pointer null. The
                          // test below therefore holds only for an event that was not inserted.
                          result = event.release();
                      });
    if (event)
        event->destroy(false);
    // The old storage goes with copy, outside the lock.
    return result;
}

ArpPatternEvent* CArpSequence::addPreparedEvent(EventList& list, double ppq, double length, int32_t note,
                                                float velocity)
{
    std::unique_ptr<ArpPatternEvent> event = makeEvent(ppq, length, note, velocity);
    if (ArpPatternEvent* existing = findDuplicate(list, *event)) {
        event->destroy(false);
        return existing;
    }
    // Reserving first means the insertion itself cannot fail for lack of memory while the event is
    // still owned here.
    list.reserve(list.size() + 1);
    insertSorted(list, event.get());
    return event.release();
}

void CArpSequence::replacePatterns(PatternLists& prepared, uint32_t which)
{
    std::unique_ptr<ArpPatternEdit> posted;
    {
        Core::Threads::ScopedLock guard(processingLock());
        // An edit posted before goes in first, so that it never lands over these lists later.
        posted = editPost_.take();
        if (posted) {
            // The patterns being replaced are struck from the older edit and the rest of it still
            // lands: an edit of patterns 0 and 1 meeting a replacement of pattern 0 keeps only
            // pattern 1.
            posted->which &= ~which;
            exchangeForEdit(*posted);
        }
        // Has to come after the posted edit went in: exchangeForEdit drops an edit whose direct
        // count no longer matches. From here on, edits staged earlier are out of date.
        changedDirectly();
        for (int32_t p = 0; p < kNumPatterns; ++p)
            if ((which >> p) & 1u) {
                // The old events move into prepared and are freed below, so they must be released
                // and unlinked while they are still in the pattern.
                endListEvents(patterns_[p]);
                patterns_[p].swap(prepared[p]);
            }
        setShuffle(getShuffle());
    }
    // The old events now, and whatever was prepared for a pattern left alone.
    posted.reset();
    editPost_.freeRetired();
    for (EventList& list : prepared)
        destroyArpEvents(list);
}

// Takes no lock itself. The event is ended and leaves the list but is not freed here, so the
// pointer remains valid after the call.
void CArpSequence::removeEvent(int32_t pattern, ArpPatternEvent* event)
{
    if (!isPatternIndex(pattern))
        return;
    EventList& list = patterns_[pattern];
    const auto found = std::find(list.begin(), list.end(), event);
    if (found != list.end()) {
        endEvent(event);
        list.erase(found);
        changedDirectly();
    }
    sortEvents(list);
}

void CArpSequence::clearEvents(int32_t pattern)
{
    Core::Threads::ScopedLock guard(processingLock());
    clearEventsUnlocked(pattern);
}

void CArpSequence::clearEventsUnlocked(int32_t pattern)
{
    if (!isPatternIndex(pattern))
        return;
    EventList& list = patterns_[pattern];
    // Comes before the events are destroyed, or the playing list would keep links to freed memory.
    endListEvents(list);
    destroyArpEvents(list);
    changedDirectly();
}

void CArpSequence::endListEvents(const EventList& list)
{
    // Goes by the playing list alone: a linked event is released even when both countdowns are
    // idle, whereas endEvent goes by the countdowns and also releases an event that is not linked.
    for (ArpPatternEvent* event : list)
        if (isPlaying(event)) {
            event->noteOnCountdown = -1;
            event->noteOffCountdown = -1;
            releaseEvent(event, 0);
            unlinkPlayingEvent(event);
        }
}

ArpPatternEvent* CArpSequence::findEventAt(int32_t pattern, float ppq, bool useLength)
{
    return isPatternIndex(pattern) ? findEventIn(patterns_[pattern], ppq, useLength) : nullptr;
}

ArpPatternEvent* CArpSequence::findEventIn(const EventList& list, float ppq, bool useLength)
{
    for (ArpPatternEvent* event : list) {
        // The span includes its start and excludes its end: an event at 2 with length 0.5 covers 2
        // up to just below 2.5, or up to just below 3 without useLength. The first match in list
        // order wins, in a sorted list the one with the lowest note.
        const float span = useLength ? event->length : 1.0f;
        if (event->ppq <= ppq && ppq < event->ppq + span)
            return event;
    }
    return nullptr;
}

// ---- A pattern edited aside --------------------------------------------------------------------

void CArpSequence::copyEventValues(const EventList& from, EventList& out)
{
    // Room is made up front so that push_back cannot fail after release() has given up ownership,
    // which would leak the copy.
    out.reserve(out.size() + from.size());
    for (const ArpPatternEvent* event : from) {
        auto copy = std::make_unique<ArpPatternEvent>();
        // The id is copied too, and exchangeForEdit later uses it to match the copy with the event
        // it came from. Play state starts afresh in the copy.
        takeEditedValues(*copy, *event);
        out.push_back(copy.release());
    }
}

// For lists edited aside: nothing in them plays, so no event is ended and no change is counted.
// The event is taken out but not freed.
void CArpSequence::removeListedEvent(EventList& list, ArpPatternEvent* event)
{
    const auto found = std::find(list.begin(), list.end(), event);
    if (found != list.end())
        list.erase(found);
    sortEvents(list);
}

uint32_t CArpSequence::copyPatterns(PatternLists& lists) const
{
    // Whole values under the lock; the editor's own events after it.
    std::vector<ArpPatternEvent> values;
    std::array<size_t, kNumPatterns> counts{};
    const uint32_t version = snapshotPatterns(values, counts);
    size_t at = 0;
    for (int32_t p = 0; p < kNumPatterns; ++p) {
        // Holds pointers into values, pattern after pattern, and owns none of them. It only gives
        // copyEventValues the list form it expects, and values must not grow while it is in use.
        EventList copied;
        copied.reserve(counts[p]);
        for (size_t i = 0; i < counts[p]; ++i)
            copied.push_back(&values[at++]);
        copyEventValues(copied, lists[p]);
    }
    return version;
}

uint32_t CArpSequence::copyPatternsAside(PatternLists& lists) const
{
    // Held across the version and all the lists, so no edit can be staged between them and the
    // version returned fits the copies.
    const std::lock_guard<std::mutex> posters(stage_.mutex());
    const uint32_t version = getListVersion();
    for (int32_t p = 0; p < kNumPatterns; ++p)
        copyEventValues(listAsItWillBe(p), lists[p]);
    return version;
}

const CArpSequence::EventList& CArpSequence::listAsItWillBe(int32_t pattern) const
{
    // An edit that is staged but not yet taken by a block is preferred, so the next copy builds on
    // it. The reference may point into the stage, so the caller copies it while holding the
    // stage's mutex.
    const EventList* staged = stage_.find(pattern, directChanges_.load(std::memory_order_acquire));
    return staged ? *staged : patterns_[pattern];
}

void CArpSequence::changedDirectly() const
{
    // The two counters guard different moments: directChanges_ makes exchangeForEdit drop edits
    // staged before this change, and listVersion_ makes stageEdit refuse edits based on copies
    // taken before it.
    directChanges_.fetch_add(1, std::memory_order_acq_rel);
    listVersion_.fetch_add(1, std::memory_order_acq_rel);
}

std::unique_ptr<ArpPatternEdit> CArpSequence::stageEdit(uint32_t which, const PatternLists& edited, uint32_t basedOn,
                                                        ArpEditKind kind)
{
    // An edit made from an outdated copy is refused, since it would undo whatever came in between;
    // handOverEdit ignores the null. A replacement does not build on a copy and skips the test.
    if (kind == ArpEditKind::kEdit && basedOn != getListVersion())
        return nullptr;
    auto edit = std::make_unique<ArpPatternEdit>();
    // Bits beyond the last pattern are cleared, so later loops and masks see only patterns that
    // exist.
    edit->which = which & ((1u << kNumPatterns) - 1u);
    edit->directCount = directChanges_.load(std::memory_order_acquire);
    PatternLists staged;
    for (int32_t p = 0; p < kNumPatterns; ++p)
        if ((edit->which >> p) & 1u) {
            // Two separate copies are needed: the events of the first move into the playing lists,
            // while the second stays behind for editors to copy from.
            copyEventValues(edited[p], edit->lists[p]);
            copyEventValues(edited[p], staged[p]);
        }
    stage_.stage(edit->which, staged, edit->directCount);
    // Editors copy the replacement from the stage from now on, before a block takes it.
    if (kind == ArpEditKind::kReplacement)
        listVersion_.fetch_add(1, std::memory_order_acq_rel);
    return edit;
}

void CArpSequence::postEdit(uint32_t which, const PatternLists& edited, uint32_t basedOn, ArpEditKind kind)
{
    // Held over both staging and handing over, so edits are posted in the order in which they were
    // staged.
    const std::lock_guard<std::mutex> posters(stage_.mutex());
    handOverEdit(stageEdit(which, edited, basedOn, kind), true);
}

void CArpSequence::putEdit(uint32_t which, const PatternLists& edited, uint32_t basedOn)
{
    const std::lock_guard<std::mutex> posters(stage_.mutex());
    handOverEdit(stageEdit(which, edited, basedOn, ArpEditKind::kEdit), false);
}

void CArpSequence::handOverEdit(std::unique_ptr<ArpPatternEdit> edit, bool hostRenders)
{
    if (!edit)
        return;
    Core::Threads::Lock* processing = processingLock();
    // The lock is tried, not waited for: when it is taken, the edit is posted instead. With no
    // processing lock at all, the exchange runs right here.
    if (hostRenders || (processing && !Core::Threads::try_lock(*processing))) {
        // The next block, or the load that holds the lock, puts it in.
        editPost_.post(std::move(edit));
        countPost();
        return;
    }
    // An edit still waiting is older than this one and goes in first, so that the newer values win
    // where both touch the same pattern.
    std::unique_ptr<ArpPatternEdit> posted = editPost_.take();
    if (posted)
        exchangeForEdit(*posted);
    exchangeForEdit(*edit);
    if (processing)
        Core::Threads::unlock(*processing);
    // The old lists go with the edits, outside the lock.
    editPost_.freeRetired();
}

void CArpSequence::destroyEvents(EventList& list) { destroyArpEvents(list); }

bool CArpSequence::takePostedEdit()
{
    if (ArpPatternEdit* edit = editPost_.takeOnAudioThread()) {
        exchangeForEdit(*edit);
        // Retired, not freed: the edit now holds the old events, and freeing them is left to
        // freeRetired, which handOverEdit and replacePatterns call after the exchange.
        editPost_.retire(edit);
    }
    editPost_.endTake();
    return editPost_.waits();
}

void CArpSequence::countPost()
{
    // The counter is optional. Counting follows the post, and release order lets a reader that
    // loads the counter with acquire order see the post as well.
    if (postCount_)
        postCount_->fetch_add(1, std::memory_order_release);
}

void CArpSequence::exchangeForEdit(ArpPatternEdit& edit)
{
    // Lists were changed directly after this edit was staged, so it no longer fits them. Nothing
    // is exchanged and the edit keeps its own events.
    if (edit.directCount != directChanges_.load(std::memory_order_acquire))
        return;
    for (int32_t p = 0; p < kNumPatterns; ++p) {
        if (!((edit.which >> p) & 1u))
            continue;
        EventList& edited = edit.lists[p];
        EventList& held = patterns_[p];
        // Events missing from the edited list are about to leave the pattern, so their notes end
        // before the lists change places.
        for (ArpPatternEvent* event : held)
            if (!findById(edited, event->id))
                endEvent(event);
        // An event held already takes the edited values and its place in the new list; the
        // edited copy goes back with the edit, as do the removed events.
        for (ArpPatternEvent*& event : edited)
            if (ArpPatternEvent** kept = findById(held, event->id)) {
                takeEditedValues(**kept, *event);
                std::swap(event, *kept);
            }
        // The order of the edited list is taken over as it is; no sorting happens here.
        held.swap(edited);
    }
    setShuffle(getShuffle());
}
