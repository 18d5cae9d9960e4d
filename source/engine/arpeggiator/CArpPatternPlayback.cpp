#include "source/engine/arpeggiator/CArpPattern.h"
#include "source/engine/arpeggiator/CArpPatternChord.h"

// Stand-ins until playback is built; they record their calls as the direct play does.

namespace {

int32_t idWord(const ArpPatternEvent* event) { return event ? static_cast<int32_t>(event->id) : 0; }

}  // namespace

void CArpPattern::playEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    playbackCalls_.record("playEvent:arp", frameOffset, idWord(event));
}

void CArpPattern::releaseEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    playbackCalls_.record("releaseEvent:arp", frameOffset, idWord(event));
}

void CArpPatternChord::playEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    playbackCalls_.record("playEvent:chord", frameOffset, idWord(event));
}

void CArpPatternChord::releaseEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    playbackCalls_.record("releaseEvent:chord", frameOffset, idWord(event));
}
