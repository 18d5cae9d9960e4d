/*
 * Notes at a key press which module ranges the key falls in, counts it there, and takes it off
 * those same counts at the release. Ranges and the held-key count come from the dispatcher at the
 * time of the call, while the flags in keys_ keep what was decided at the press. The isOnlyKey
 * queries combine a count of 1 with the last pressed key, which a release leaves unchanged.
 */
#include "source/engine/voices/CKeyRangeTracker.h"

#include <algorithm>
#include <cstring>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/voices/IVoiceModules.h"

namespace {

bool inRange(int32_t key, int32_t low, int32_t high) { return key >= low && key <= high; }

// With count 2 and limit 2 the count stays 2; a negative limit acts as 0.
void raise(int32_t& count, int32_t limit) { count = std::min(count + 1, std::max(limit, 0)); }
void lower(int32_t& count) { count = std::max(count - 1, 0); }

}  // namespace

CKeyRangeTracker::CKeyRangeTracker(CModuleDispatcher* dispatcher) : dispatcher_(dispatcher) { clear(); }

void CKeyRangeTracker::clear()
{
    std::memset(keys_, 0, sizeof(keys_));
    std::memset(arpCounts_, 0, sizeof(arpCounts_));
    std::memset(gateCounts_, 0, sizeof(gateCounts_));
    drumCount_ = 0;
    heldCount_ = 0;
    lastKey_ = 0;
}

void CKeyRangeTracker::keyDown(int32_t key, float velocity)
{
    if (key < 0 || key >= kNumKeys)
        return;
    KeyRecord& record = keys_[key];
    record.held = true;
    record.velocity = velocity;
    heldCount_ = dispatcher_->getHeldKeyCount();
    IVoiceModules& modules = dispatcher_->getVoiceModules();
    // A flag already set is skipped, so a repeated press of a held key does not count twice,
    // though its velocity is replaced.
    for (int32_t a = 0; a < kNumModules; ++a)
        if (!record.inArpRange[a] && inRange(key, modules.arpStartNote(a), modules.arpEndNote(a))) {
            record.inArpRange[a] = true;
            raise(arpCounts_[a], heldCount_);
        }
    for (int32_t g = 0; g < kNumModules; ++g)
        if (!record.inGateRange[g] && inRange(key, modules.tranceGateKeyLow(g), modules.tranceGateKeyHigh(g))) {
            record.inGateRange[g] = true;
            raise(gateCounts_[g], heldCount_);
        }
    if (!record.inDrumRange && inRange(key, dispatcher_->getDrumKeyLow(), dispatcher_->getDrumKeyHigh())) {
        record.inDrumRange = true;
        raise(drumCount_, heldCount_);
    }
    lastKey_ = key;
}

void CKeyRangeTracker::keyUp(int32_t key)
{
    if (key < 0 || key >= kNumKeys)
        return;
    heldCount_ = dispatcher_->getHeldKeyCount();
    KeyRecord& record = keys_[key];
    // The flags from the press decide, not the current ranges: a key counted in 60..72 is still
    // taken off after the range has moved to 0..40.
    for (int32_t m = 0; m < kNumModules; ++m) {
        if (record.inArpRange[m])
            lower(arpCounts_[m]);
        if (record.inGateRange[m])
            lower(gateCounts_[m]);
    }
    if (record.inDrumRange)
        lower(drumCount_);
    record = KeyRecord{};
}

bool CKeyRangeTracker::lastKeyInGateRange(int32_t gate) const
{
    IVoiceModules& modules = dispatcher_->getVoiceModules();
    return inRange(lastKey_, modules.tranceGateKeyLow(gate), modules.tranceGateKeyHigh(gate));
}

bool CKeyRangeTracker::isOnlyKeyInGateRange(int32_t gate) const
{
    return gate >= 0 && gate < kNumModules && gateCounts_[gate] == 1 && lastKeyInGateRange(gate);
}

bool CKeyRangeTracker::isOnlyKeyInArpRange(int32_t arp) const
{
    // The index is tested first, so arpCounts_ is not read out of bounds.
    if (arp < 0 || arp >= kNumModules || arpCounts_[arp] != 1)
        return false;
    IVoiceModules& modules = dispatcher_->getVoiceModules();
    return inRange(lastKey_, modules.arpStartNote(arp), modules.arpEndNote(arp));
}

bool CKeyRangeTracker::isOnlyKeyInDrumRange() const
{
    return drumCount_ == 1 && inRange(lastKey_, dispatcher_->getDrumKeyLow(), dispatcher_->getDrumKeyHigh());
}
