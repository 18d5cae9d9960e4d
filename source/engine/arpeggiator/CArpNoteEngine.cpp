#include "source/engine/arpeggiator/CArpNoteEngine.h"

#include <algorithm>
#include <cmath>

#include "source/engine/arpeggiator/ArpTrace.h"
#include "source/engine/arpeggiator/CArpModeState.h"
#include "source/engine/arpeggiator/CArpStepClock.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/arpeggiator/IPatternArpeggiatorListener.h"

namespace {

// Keys held at once: 128 notes, each possibly twice while its release waits.
constexpr size_t kReservedHeldKeys = 256;

// Reduced modulo 4 into 0..3.
int32_t modulo4(int64_t x)
{
    const int64_t r = x % 4;
    return static_cast<int32_t>(r < 0 ? r + 4 : r);
}

}  // namespace

CArpNoteEngine::CArpNoteEngine(CPatternArpeggiator* owner, Core::Threads::Lock* processingLock,
                               Core::Threads::Lock* lock)
    : owner_(owner), processingLock_(processingLock), lock_(lock), pool_(new ArpKeyEvent[kPooledEvents])
{
    heldKeys_.reserve(kReservedHeldKeys);
    for (int32_t i = kPooledEvents - 1; i >= 0; --i) {
        pool_[i].pooled = true;
        pool_[i].next = freeList_;
        freeList_ = &pool_[i];
    }
}

CArpNoteEngine::~CArpNoteEngine()
{
    while (head_) {
        ArpKeyEvent* event = head_;
        unlink(event);
        dropEvent(event);
    }
}

// ---- Waiting events -------------------------------------------------------------------------

ArpKeyEvent* CArpNoteEngine::takeEvent()
{
    if (ArpKeyEvent* event = freeList_) {
        freeList_ = event->next;
        *event = ArpKeyEvent{};
        event->pooled = true;
        return event;
    }
    return new ArpKeyEvent;
}

void CArpNoteEngine::dropEvent(ArpKeyEvent* event)
{
    if (!event->pooled) {
        delete event;
        return;
    }
    event->prev = nullptr;
    event->next = freeList_;
    freeList_ = event;
}

void CArpNoteEngine::append(int32_t note, float velocity, bool press, int32_t delay)
{
    ArpKeyEvent* event = takeEvent();
    event->note = note;
    event->velocity = velocity;
    event->isPress = press ? 1 : 0;
    event->delay = delay;
    event->prev = tail_;
    event->next = nullptr;
    if (tail_)
        tail_->next = event;
    else
        head_ = event;
    tail_ = event;
}

void CArpNoteEngine::unlink(ArpKeyEvent* event)
{
    if (event->prev)
        event->prev->next = event->next;
    else
        head_ = event->next;
    if (event->next)
        event->next->prev = event->prev;
    else
        tail_ = event->prev;
    event->prev = event->next = nullptr;
}

const ArpKeyEvent* CArpNoteEngine::findWaiting(int32_t note, bool press) const
{
    for (const ArpKeyEvent* event = head_; event; event = event->next)
        if (event->note == note && (event->isPress != 0) == press)
            return event;
    return nullptr;
}

int32_t CArpNoteEngine::getWaitingEventCount() const
{
    int32_t n = 0;
    for (const ArpKeyEvent* event = head_; event; event = event->next)
        ++n;
    return n;
}

void CArpNoteEngine::reset()
{
    heldKeys_.clear();
    while (head_) {
        ArpKeyEvent* event = head_;
        unlink(event);
        dropEvent(event);
    }
}

// ---- Rules ----------------------------------------------------------------------------------

bool CArpNoteEngine::isPoly() const { return owner_->getModeState().getMode() == CArpModeState::kPoly; }

bool CArpNoteEngine::joinsStep(int32_t n, int32_t frameOffset) const
{
    if (owner_->getFixedNote() != 0)
        return false;
    const CArpStepClock& clock = owner_->getStepClock();
    const double p = clock.getPosition();
    if (n > 0 && p < 1.0) {
        // The first step still sounds for the held keys whose release is not waiting.
        const int32_t listed = std::min(n, kMaxSnapshotKeys);
        int32_t remaining = n;
        for (const ArpKeyEvent* event = head_; event; event = event->next) {
            if (event->isPress)
                continue;
            for (int32_t i = 0; i < listed; ++i)
                if (sortedKeys_[i].note == event->note) {
                    --remaining;
                    break;
                }
        }
        return remaining > 0;
    }
    if (!isPoly() || n == 0)
        return false;
    const double f = p - std::trunc(p);
    const double r = clock.getEffectiveRate();
    switch (owner_->getQuantize()) {
    case 3:
        return true;
    case 1:
        return f < 0.33;
    case 2:
        return f < 0.66;
    default:
        return f + double(frameOffset) * r < double(kJoinFrames) * r;
    }
}

// ---- Entry points ---------------------------------------------------------------------------

int32_t CArpNoteEngine::noteOn(int32_t note, float velocity, int32_t frameOffset)
{
    if (note < startNote_ || note > endNote_)
        return 0;
    Core::Threads::ScopedLock processing(processingLock_);
    Core::Threads::ScopedLock guard(lock_);
    const bool held = std::any_of(heldKeys_.begin(), heldKeys_.end(),
                                  [note](const ArpHeldKey& key) { return key.note == note; });
    // A key pressed again before its release took effect is taken.
    if (held && !findWaiting(note, false))
        return 0;
    if (findWaiting(note, true))
        return 0;
    if (joinsStep(getHeldKeyCount(), frameOffset)) {
        ArpKeyEvent event;
        event.note = note;
        event.velocity = velocity;
        event.isPress = 1;
        pressKey(event);
        rebuildSnapshots();
    } else {
        append(note, velocity, true, frameOffset);
    }
    return 1;
}

void CArpNoteEngine::noteOff(int32_t note, int32_t frameOffset)
{
    Core::Threads::ScopedLock processing(processingLock_);
    Core::Threads::ScopedLock guard(lock_);
    const bool held = std::any_of(heldKeys_.begin(), heldKeys_.end(),
                                  [note](const ArpHeldKey& key) { return key.note == note; });
    if (!held && (note < startNote_ || note > endNote_))
        return;
    // A release whose press still waits follows it, else the press would stay held for good.
    if (isPoly() && !findWaiting(note, true)) {
        ArpKeyEvent event;
        event.note = note;
        releaseKey(event);
        CMultiModeArpPattern& pattern = owner_->getPattern();
        pattern.removePolyKey(note, frameOffset);
        if (getHeldKeyCount() == 0)
            pattern.releaseAll();
        return;
    }
    // Changes take effect in frame order, so a release given an earlier frame than its waiting
    // press would come first and leave the key held for good: it never overtakes its press.
    int32_t delay = frameOffset;
    if (const ArpKeyEvent* press = findWaiting(note, true))
        delay = std::max(delay, press->delay);
    append(note, 0.0f, false, delay);
}

int32_t CArpNoteEngine::process(int32_t frames)
{
    // The changes that fell due where the previous span ended take effect now, at their frame:
    // the run of a key at frame 20 starts at frame 20, not at the start of the span before it.
    const int32_t before = getHeldKeyCount();
    for (ArpKeyEvent* event = head_; event;) {
        ArpKeyEvent* next = event->next;
        if (event->due) {
            ArpKeyEvent change = *event;
            change.delay = 0;
            if (change.isPress)
                pressKey(change);
            else
                releaseKey(change);
            unlink(event);
            dropEvent(event);
        }
        event = next;
    }
    const int32_t after = getHeldKeyCount();
    if (before == 0 && after > 0)
        owner_->restart(true);
    else if (before > 0 && after == 0)
        owner_->getPattern().releaseAll();

    // The span ends at the earliest waiting change, whatever order the changes arrived in.
    int32_t span = frames;
    for (const ArpKeyEvent* event = head_; event; event = event->next)
        span = std::min(span, std::max(event->delay, 0));
    for (ArpKeyEvent* event = head_; event; event = event->next) {
        event->delay -= span;
        if (event->delay <= 0)
            event->due = true;
    }
    return span;
}

void CArpNoteEngine::pressKey(const ArpKeyEvent& event)
{
    const bool wasEmpty = heldKeys_.empty();
    const ArpHeldKey key{event.note, event.velocity};
    heldKeys_.push_back(key);
    lastKey_ = key;
    if (wasEmpty || key.note < lowestKey_.note)
        lowestKey_ = key;
    if (wasEmpty) {
        owner_->restart(true);
        firstKey_ = key;
        int32_t counter = 0;
        if (owner_->isChainActive()) {
            const int32_t length = std::max(1, owner_->getPatternLength());
            const double wraps = std::trunc(owner_->getStepClock().getAbsolutePosition() / length);
            const int32_t m = std::isfinite(wraps) ? modulo4(static_cast<int64_t>(std::fmod(wraps, 4.0))) : 0;
            for (int32_t bank = 0; bank < m; ++bank)
                if (owner_->isPatternEnabled(bank))
                    ++counter;
            counter = modulo4(counter);
        }
        owner_->setChainCounter(counter);
        owner_->selectPatternBank();
    } else if (isPoly() && joinsStep(getHeldKeyCount(), 0)) {
        owner_->getPattern().addPolyKey(key.note, key.velocity, 0);
    }
    arpTrace("note on at: %.5f", owner_->getStepClock().getPosition());
    rebuildSnapshots();
}

void CArpNoteEngine::releaseKey(const ArpKeyEvent& event)
{
    // A key held twice loses its older entry: the newer press stays held.
    const auto it = std::find_if(heldKeys_.begin(), heldKeys_.end(),
                                 [&event](const ArpHeldKey& key) { return key.note == event.note; });
    if (it != heldKeys_.end())
        heldKeys_.erase(it);
    const bool anyHeld = !heldKeys_.empty();
    if (anyHeld)
        rebuildSnapshots();
    if (!anyHeld && !isPoly()) {
        if (ArpStepEvent* sounding = owner_->getSoundingEvent()) {
            if (IPatternArpeggiatorListener* listener = owner_->getListener())
                listener->setArpRunning(owner_->getIndex(), false);
            sounding->nextTied = false;
            owner_->releaseStepEvent(sounding, 0);
            owner_->setSoundingEvent(nullptr);
        }
    }
    if (anyHeld && event.note == lowestKey_.note) {
        lowestKey_ = heldKeys_.front();
        for (const ArpHeldKey& key : heldKeys_)
            if (key.note < lowestKey_.note)
                lowestKey_ = key;
    }
}

void CArpNoteEngine::rebuildSnapshots()
{
    const int32_t n = std::min(getHeldKeyCount(), kMaxSnapshotKeys);
    std::copy_n(heldKeys_.begin(), n, pressOrderKeys_);
    std::copy_n(heldKeys_.begin(), n, sortedKeys_);
    // Insertion sort: in place, no allocation, and equal notes (a key held twice) keep their press
    // order.
    for (int32_t i = 1; i < n; ++i) {
        const ArpHeldKey key = sortedKeys_[i];
        int32_t j = i;
        for (; j > 0 && sortedKeys_[j - 1].note > key.note; --j)
            sortedKeys_[j] = sortedKeys_[j - 1];
        sortedKeys_[j] = key;
    }
}
