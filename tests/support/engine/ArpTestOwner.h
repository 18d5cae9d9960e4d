#pragma once

// An arpeggiator as its step clock, note order and pattern see it: held keys set by the test,
// a processing lock, the pattern chain with its counter and the bank choice of the chain.

#include <cstdint>
#include <initializer_list>

#include "CORE/Lock.h"
#include "source/engine/arpeggiator/CArpModeState.h"
#include "source/engine/arpeggiator/CArpStepClock.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/IArpHeldKeys.h"
#include "source/engine/arpeggiator/IArpeggiator.h"

namespace enginetest {

// Held keys in press order; the snapshots are refilled on request, as the note engine does.
class TestHeldKeys : public IArpHeldKeys {
public:
    // Notes in press order, each with velocity (note / 127).
    void setKeys(std::initializer_list<int32_t> notes);
    int32_t getHeldKeyCount() const override { return count_; }
    void rebuildSnapshots() override;
    const ArpHeldKey* getSortedSnapshot() const override { return sorted_; }
    const ArpHeldKey* getPressOrderSnapshot() const override { return pressOrder_; }

private:
    ArpHeldKey held_[kMaxSnapshotKeys] = {};
    ArpHeldKey sorted_[kMaxSnapshotKeys] = {};
    ArpHeldKey pressOrder_[kMaxSnapshotKeys] = {};
    int32_t count_ = 0;
};

class ArpTestOwner : public IArpeggiator {
public:
    // With a processing lock unless told otherwise.
    explicit ArpTestOwner(bool withLock = true);
    ~ArpTestOwner() override;
    ArpTestOwner(const ArpTestOwner&) = delete;
    ArpTestOwner& operator=(const ArpTestOwner&) = delete;

    int32_t getIndex() const override { return 0; }
    int32_t getPatternLength() const override { return patternLength; }
    int32_t getCurrentBank() const override { return currentBank; }
    IArpHeldKeys& getHeldKeys() override { return keys; }
    CArpModeState& getModeState() override { return modeState; }
    CArpStepClock& getStepClock() override { return clock; }
    int32_t computeNoteNumber(int32_t note, float* velocityOut) override;
    Core::Threads::Lock* getProcessingLock() override { return hasLock_ ? &lock : nullptr; }
    bool isChainActive() const override { return chainOn; }
    void advanceChainCounter() override { ++chainCounter; }
    // The chain's choice: the enabled banks in order, the entry at the chain counter.
    void selectPatternBank() override;

    TestHeldKeys keys;
    CArpStepClock clock{this};
    CArpModeState modeState{this, &keys};
    Core::Threads::Lock lock;
    CMultiModeArpPattern pattern{this};
    int32_t patternLength = 16;
    int32_t currentBank = 0;
    bool chainOn = false;
    int32_t chainCounter = 0;
    int32_t bankSelections = 0;

private:
    bool hasLock_;
};

}  // namespace enginetest
