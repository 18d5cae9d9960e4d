#include "source/engine/arpeggiator/ArpPatternEvent.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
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

void ArpPatternEvent::transposeFiveOctaves(int32_t semitones)
{
    int32_t n = arp_note;
    int32_t c = arp_octave;
    if (std::abs(semitones) >= 12) {
        c += semitones / 12;
    } else {
        n += semitones;
        if (semitones > 0 && n >= 12) {
            n = 0;
            ++c;
        } else if (semitones < 0 && n <= -12) {
            n = 0;
            --c;
        }
    }
    arp_octave = std::clamp(c, -2, 2);
    arp_note = std::clamp(n, -12, 12);
    note = std::clamp(arp_note + 12 * arp_octave, -24, 24);
}

void ArpPatternEvent::transposeSevenOctaves(int32_t semitones)
{
    int32_t n = arp_note;
    int32_t c = arp_octave;
    if (std::abs(semitones) >= 12)
        c += semitones / 12;
    else
        n += semitones;
    if (c >= 3 && n > 11) {
        n = 11;
        c = 3;
    } else if (c <= -3 && n < -11) {
        n = -11;
        c = -3;
    } else if (semitones > 0 && n >= 12) {
        n = 0;
        ++c;
    } else if (semitones < 0 && n <= -12) {
        n = 0;
        --c;
    }
    arp_octave = std::clamp(c, -3, 3);
    arp_note = std::clamp(n, -12, 12);
    note = std::clamp(arp_note + 12 * arp_octave, -36, 36);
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
