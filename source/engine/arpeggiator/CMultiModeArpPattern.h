#pragma once

#include "source/engine/arpeggiator/CArpPattern.h"
#include "source/engine/arpeggiator/CArpPatternChord.h"

// The pattern object an arpeggiator owns: one set of patterns that plays in the mode chosen at
// run time, arp-following (0), direct (1) or chord (2).
class CMultiModeArpPattern : public CArpPattern, public CArpPatternChord {
public:
    enum PlayMode : int32_t { kArpFollowing = 0, kDirect = 1, kChord = 2, kNumPlayModes = 3 };

    // Binds to the owner's step clock.
    explicit CMultiModeArpPattern(IArpeggiator* owner);
    ~CMultiModeArpPattern() override = default;

    // A mode outside 0..2 selects arp-following play.
    void setMode(int32_t mode);
    int32_t getMode() const { return getPlayMode(); }

    void playEvent(ArpPatternEvent* event, int32_t frameOffset) override;
    void releaseEvent(ArpPatternEvent* event, int32_t frameOffset) override;
};
