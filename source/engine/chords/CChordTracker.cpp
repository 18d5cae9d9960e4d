/*
 * Turns timed key events into chord reports, with one tracker per listener. Presses and releases
 * wait in one queue; advance counts them down, fires those that are due into the trackers whose
 * key range covers the key, and only then runs the recognition, so keys pressed within one block
 * are named as one chord. The detector answers through onChord and onAllKeysUp, which pass the
 * result to the callback and the listener. While a chord is current, current_ points at record_,
 * so the two share one chord's storage.
 */
#include "source/engine/chords/CChordTracker.h"

#include <algorithm>

CSingle_tracker_info::CSingle_tracker_info(int32_t index) : index_(index)
{
    // The detector is given this object's address as its context, so a tracker must stay where it
    // was built. The list holds pointers for that reason: growing it moves no tracker.
    detector_.setFunctions(&CSingle_tracker_info::onChord, &CSingle_tracker_info::onAllKeysUp, this);
}

void CSingle_tracker_info::onChord(void* context, const CChord& chord)
{
    auto* self = static_cast<CSingle_tracker_info*>(context);
    if (self->callback_) {
        // current_ points at record_, so the callback has to run before the assign below
        // overwrites the old chord. A new chord without a full release in between is a change, not
        // a start.
        if (self->current_)
            self->callback_->chordChanged(self->index_, self->current_, &chord, self->velocity_, self->frameOffset_);
        else
            self->callback_->chordStarted(self->index_, &chord, self->velocity_, self->frameOffset_);
    }
    self->record_.assign(chord);
    self->current_ = &self->record_;
    if (self->listener_)
        self->listener_(self->listenerContext_, self->current_, 1);
}

void CSingle_tracker_info::onAllKeysUp(void* context)
{
    auto* self = static_cast<CSingle_tracker_info*>(context);
    // heldCount_ counts presses, not distinct keys, so it can be above zero when the detector has
    // no key left. The current chord then stays and the listener gets a null chord.
    if (self->heldCount_ != 0) {
        if (self->listener_)
            self->listener_(self->listenerContext_, nullptr, 0);
        return;
    }
    self->detector_.clear();
    // The record stays intact: the listener still reads it.
    const CChord* stopped = self->current_;
    if (self->callback_)
        self->callback_->chordStopped(self->index_, stopped, self->frameOffset_);
    self->current_ = nullptr;
    if (self->listener_)
        self->listener_(self->listenerContext_, stopped, 0);
}

void CSingle_tracker_info::reset()
{
    record_ = CChord();
    current_ = nullptr;
    detector_.clear();
    // The keys the detector forgot must not keep the tracker from reporting the next release.
    heldCount_ = 0;
    dirty_ = 0;
}

// Left unwritten: only the first eventCount_ entries are read, so an idle queue costs no memory.
CChordTracker::CChordTracker() : events_(std::make_unique_for_overwrite<Event[]>(kQueueCapacity)) {}

CChordTracker::~CChordTracker() = default;

CSingle_tracker_info* CChordTracker::findTracker(int32_t index)
{
    for (auto& tracker : trackers_)
        if (tracker->index_ == index)
            return tracker.get();
    return nullptr;
}

CSingle_tracker_info* CChordTracker::createTracker(int32_t index, IChordTrackerCallback* callback,
                                                   ChordListener listener, void* listenerContext)
{
    CSingle_tracker_info* tracker = findTracker(index);
    if (!tracker) {
        trackers_.push_back(std::make_unique<CSingle_tracker_info>(index));
        tracker = trackers_.back().get();
        tracker->detector_.setDebugSink(debugSink_, debugContext_);
    }
    tracker->keyLow_.store(0);
    tracker->keyHigh_.store(127);
    tracker->callback_ = callback;
    tracker->listener_ = listener;
    tracker->listenerContext_ = listenerContext;
    return tracker;
}

CSingle_tracker_info* CChordTracker::addPassiveListener(ChordListener listener, void* context)
{
    const int32_t index = nextPassiveIndex_--;
    return createTracker(index, nullptr, listener, context);
}

void CChordTracker::setKeyRangeLow(int32_t index, int32_t key)
{
    // A low end of 128 shuts out the whole keyboard, as queued keys lie in 0..127; a high end of
    // -1 does the same.
    if (CSingle_tracker_info* tracker = findTracker(index))
        tracker->keyLow_.store(int16_t(std::clamp(key, -1, 128)), std::memory_order_relaxed);
}

void CChordTracker::setKeyRangeHigh(int32_t index, int32_t key)
{
    if (CSingle_tracker_info* tracker = findTracker(index))
        tracker->keyHigh_.store(int16_t(std::clamp(key, -1, 128)), std::memory_order_relaxed);
}

void CChordTracker::setDebugSink(CChordDetector::DebugSink sink, void* context)
{
    debugSink_ = sink;
    debugContext_ = context;
    for (auto& tracker : trackers_)
        tracker->detector_.setDebugSink(sink, context);
}

void CChordTracker::noteOn(int32_t key, float velocity, int32_t frameOffset)
{
    queue(key, velocity, frameOffset, kPress);
}

void CChordTracker::noteOff(int32_t key, int32_t frameOffset) { queue(key, 0.0f, frameOffset, kRelease); }

void CChordTracker::queue(int32_t key, float velocity, int32_t frameOffset, uint32_t kind)
{
    if (eventCount_ >= kQueueCapacity)
        return;
    // Key 130 wraps to 2, and a negative offset counts as 0.
    events_[eventCount_++] = {uint8_t(key & 0x7F), velocity, uint32_t(std::max(frameOffset, 0)), kind};
}

void CChordTracker::advance(int32_t frames)
{
    const uint32_t n = uint32_t(std::max(frames, 0));
    int32_t kept = 0;
    for (int32_t i = 0; i < eventCount_; ++i) {
        Event event = events_[i];
        // With blocks of 128 frames, an offset of 300 drops to 172, then to 44, and fires in the
        // third block at frame 44. Waiting events are packed to the front in their old order.
        if (event.wait >= n) {
            event.wait -= n;
            events_[kept++] = event;
            continue;
        }
        fire(event);
    }
    eventCount_ = kept;
    if (!anyTrackerDirty_)
        return;
    anyTrackerDirty_ = false;
    for (auto& tracker : trackers_) {
        if (!tracker->dirty_)
            continue;
        tracker->dirty_ = 0;
        tracker->detector_.recognize(tracker->index_ == 0 ? CChordDetector::kDebugFlag : 0);
    }
}

void CChordTracker::fire(const Event& event)
{
    for (auto& owned : trackers_) {
        CSingle_tracker_info& tracker = *owned;
        if (!tracker.inRange(event.key))
            continue;
        tracker.frameOffset_ = int32_t(event.wait);
        if (event.kind == kPress) {
            tracker.velocity_ = event.velocity;
            tracker.heldCount_ = std::min(tracker.heldCount_ + 1, 127);
            tracker.detector_.pressKey(event.key);
            tracker.dirty_ = 1;
            anyTrackerDirty_ = true;
        } else {
            // Lowered before the detector hears of the release, because onAllKeysUp reads the
            // count. A release leaves dirty_ alone, so letting go of one key of a chord does not
            // start a new recognition.
            tracker.heldCount_ = std::max(tracker.heldCount_ - 1, 0);
            tracker.detector_.releaseKey(event.key);
        }
        // Covers a count that reaches zero while the chord is still current. If onAllKeysUp has
        // already reported the stop, current_ is null and it is not reported twice.
        if (tracker.heldCount_ == 0 && tracker.current_) {
            if (tracker.callback_)
                tracker.callback_->chordStopped(tracker.index_, tracker.current_, tracker.frameOffset_);
            tracker.current_ = nullptr;
        }
    }
}

// Events still in the queue are kept and fire in later blocks.
void CChordTracker::reset()
{
    for (auto& tracker : trackers_)
        tracker->reset();
}
