#pragma once

#include "source/engine/arpeggiator/CArpSequence.h"

// The chord play of a pattern: an event stands for a named chord on a root, with a mute mask,
// a strum and an optional sub note.
class CArpPatternChord : public virtual CArpSequence {
public:
    explicit CArpPatternChord(IArpeggiator* owner) : CArpSequence(owner) {}
    ~CArpPatternChord() override = default;

    void playEvent(ArpPatternEvent* event, int32_t frameOffset) override;
    void releaseEvent(ArpPatternEvent* event, int32_t frameOffset) override;
};
