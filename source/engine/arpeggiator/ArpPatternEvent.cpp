#include "source/engine/arpeggiator/ArpPatternEvent.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<int64_t> eventIdCounter{0};

}  // namespace

int64_t ArpPatternEvent::makeId() { return eventIdCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

void ArpPatternEvent::init()
{
    *this = ArpPatternEvent();
    id = makeId();
}

void ArpPatternEvent::copyFrom(const ArpPatternEvent& other)
{
    if (&other == this)
        return;
    ArpPatternEvent* const keptPrev = prev;
    ArpPatternEvent* const keptNext = next;
    *this = other;
    prev = keptPrev;
    next = keptNext;
}

void ArpPatternEvent::setChordName(const char* text)
{
    chord[0] = 0;
    if (!text)
        return;
    const size_t length = strnlen(text, kChordNameCapacity - 1);
    std::memcpy(chord, text, length);
    chord[length] = 0;
}

void ArpPatternEvent::destroy(bool free)
{
    playedChord = CChord();
    if (free)
        delete this;
}
