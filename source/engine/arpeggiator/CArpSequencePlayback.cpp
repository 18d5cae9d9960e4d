#include "source/engine/arpeggiator/CArpSequence.h"

// Stand-ins until playback is built: each records its call (frame offset or frame count, and
// the low word of the event id) so that the editing and storage paths can be checked.

namespace {

int32_t idWord(const ArpPatternEvent* event) { return event ? static_cast<int32_t>(event->id) : 0; }

}  // namespace

void CArpSequence::playEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    playbackCalls_.record("playEvent", frameOffset, idWord(event));
}

void CArpSequence::releaseEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    playbackCalls_.record("releaseEvent", frameOffset, idWord(event));
}

void CArpSequence::releaseAll() { playbackCalls_.record("releaseAll"); }

void CArpSequence::startEventsAtPosition() { playbackCalls_.record("startEventsAtPosition"); }

bool CArpSequence::isTiedToNext(ArpPatternEvent* event)
{
    playbackCalls_.record("isTiedToNext", 0, idWord(event));
    return false;
}

void CArpSequence::process(int32_t frames) { playbackCalls_.record("process", frames); }

void CArpSequence::addPolyKey(int32_t note, float /*velocity*/, int32_t frameOffset)
{
    playbackCalls_.record("addPolyKey", note, frameOffset);
}

void CArpSequence::removePolyKey(int32_t note, int32_t frameOffset)
{
    playbackCalls_.record("removePolyKey", note, frameOffset);
}
