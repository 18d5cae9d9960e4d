/*
 * Chooses, from the current play mode, which base class starts or releases an event; the mode is
 * read afresh at each call.
 */
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"

// CArpSequence is a virtual base shared by both parents, so this most derived class has to
// construct it itself; the parents' own initialisers for it are not used.
CMultiModeArpPattern::CMultiModeArpPattern(IArpeggiator* owner)
    : CArpSequence(owner), CArpPattern(owner), CArpPatternChord(owner)
{
}

void CMultiModeArpPattern::setMode(int32_t mode)
{
    mode_.store(mode >= 0 && mode < kNumPlayModes ? mode : kArpFollowing, std::memory_order_relaxed);
}

void CMultiModeArpPattern::playEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    switch (getPlayMode()) {
    case kDirect:
        CArpSequence::playEvent(event, frameOffset);
        break;
    case kChord:
        CArpPatternChord::playEvent(event, frameOffset);
        break;
    default:
        CArpPattern::playEvent(event, frameOffset);
        break;
    }
}

void CMultiModeArpPattern::releaseEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    switch (getPlayMode()) {
    case kDirect:
        CArpSequence::releaseEvent(event, frameOffset);
        break;
    case kChord:
        CArpPatternChord::releaseEvent(event, frameOffset);
        break;
    default:
        CArpPattern::releaseEvent(event, frameOffset);
        break;
    }
}
