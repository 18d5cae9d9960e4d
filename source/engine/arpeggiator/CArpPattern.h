#pragma once

#include "source/engine/arpeggiator/CArpSequence.h"

// The arp-following play of a pattern: an event transposes the next note of the arpeggiator's
// note order (or every held key in poly play).
class CArpPattern : public virtual CArpSequence {
public:
    explicit CArpPattern(IArpeggiator* owner) : CArpSequence(owner) {}
    ~CArpPattern() override = default;

    void playEvent(ArpPatternEvent* event, int32_t frameOffset) override;
    void releaseEvent(ArpPatternEvent* event, int32_t frameOffset) override;
};
