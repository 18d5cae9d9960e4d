#pragma once

#include <cstdint>

// One held key of an arpeggiator: MIDI note 0..127 and its velocity 0..1 as the dispatcher
// delivered it.
struct ArpHeldKey {
    int32_t note = 0;
    float velocity = 0.0f;
};

// The held-key list the note order walks: the count, and two snapshots of the keys (by pitch
// and in press order) refreshed on request. Kept by the arpeggiator's note engine; audio thread
// only.
class IArpHeldKeys {
public:
    static constexpr int32_t kMaxSnapshotKeys = 128;

    virtual ~IArpHeldKeys() = default;

    // May exceed kMaxSnapshotKeys; only the first kMaxSnapshotKeys keys are in the snapshots.
    virtual int32_t getHeldKeyCount() const = 0;
    // Refills both snapshots from the held keys.
    virtual void rebuildSnapshots() = 0;
    // kMaxSnapshotKeys entries each; the first min(count, kMaxSnapshotKeys) are meaningful.
    virtual const ArpHeldKey* getSortedSnapshot() const = 0;
    virtual const ArpHeldKey* getPressOrderSnapshot() const = 0;
};
