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
#include "support/engine/RecordingArpListener.h"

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
    // The note order's next key (advancing on every call) plus the transposition, or the fixed
    // note plus the octave offset.
    int32_t computeNoteNumber(int32_t note, float* velocityOut) override;
    int32_t nextOctaveOffset() override { return modeState.stepOctave(); }
    int32_t applyChordScale(int32_t key) const override { return key; }
    // Velocity mode "Each Note" with amount 1: x times the key's velocity.
    float computeVelocity(float x, float y) const override { return x * y; }
    void setNoteSources(float key, float velocity) override
    {
        keySource = key;
        velocitySource = velocity;
    }
    int32_t getFixedNote() const override { return fixedNote; }
    IPatternArpeggiatorListener* getListener() const override { return hasListener ? &listener : nullptr; }
    Core::Threads::Lock* getProcessingLock() override { return hasLock_ ? &lock : nullptr; }
    bool isChainActive() const override { return chainOn; }
    int32_t getNextPatternBank() const override { return nextBank; }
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
    int32_t nextBank = 0;
    int32_t fixedNote = 0;
    float keySource = 0.0f;
    float velocitySource = 0.0f;
    bool hasListener = true;
    mutable RecordingArpListener listener;

private:
    bool hasLock_;
};

}  // namespace enginetest
