#pragma once

#include <cstdint>

class CModuleDispatcher;

// Counts, per arpeggiator, trance gate and the drum sequencer, how many held keys lie in its key
// range, so that a module can restart on the first key inside its own range. Counts never
// exceed the held keys and never go below 0, even when a range changes while keys are held.
class CKeyRangeTracker {
public:
    static constexpr int32_t kNumKeys = 128;
    static constexpr int32_t kNumModules = 8;

    struct KeyRecord {
        bool held;
        float velocity;
        bool inArpRange[kNumModules];
        bool inGateRange[kNumModules];
        bool inDrumRange;
    };

    explicit CKeyRangeTracker(CModuleDispatcher* dispatcher);

    void clear();
    // After the key entered, respectively left, the dispatcher's held-key list.
    void keyDown(int32_t key, float velocity);
    void keyUp(int32_t key);
    bool isOnlyKeyInGateRange(int32_t gate) const;
    bool isOnlyKeyInArpRange(int32_t arp) const;
    bool isOnlyKeyInDrumRange() const;

    int32_t getHeldCount() const { return heldCount_; }
    int32_t getLastKey() const { return lastKey_; }
    int32_t getArpCount(int32_t arp) const { return arpCounts_[arp]; }
    int32_t getGateCount(int32_t gate) const { return gateCounts_[gate]; }
    int32_t getDrumCount() const { return drumCount_; }

private:
    bool lastKeyInGateRange(int32_t gate) const;

    CModuleDispatcher* dispatcher_;
    KeyRecord keys_[kNumKeys];
    int32_t arpCounts_[kNumModules];
    int32_t gateCounts_[kNumModules];
    int32_t drumCount_;
    int32_t heldCount_;
    int32_t lastKey_;
};
