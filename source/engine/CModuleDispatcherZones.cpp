// Key and velocity zones of the generator slots, and the key display tables.

#include <algorithm>
#include <cstring>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

// Decides whether a key and velocity fall inside a generator slot's zone and how loud the slot
// then sounds, and keeps the key displays and module clocks that depend on the same key ranges.
// The zone setters write bounds into the slots, and getZoneGain reads them back as a pass/fail
// answer plus a fade gain. The drum generator's key range is also held in its own members and in
// the drum sequencer, so it moves through the drum setters. Clock restarts rely on the key tracker
// already counting the new key, and held keys can be replayed to an arpeggiator or the drum
// sequencer.
int32_t velocityReadout(float stored) { return int32_t(stored * 127.0f + 0.02f); }

}  // namespace

// Uses *velocity both ways: it comes in as the played velocity on the 0..1 scale of the stored
// bounds and goes out as the fade gain. With a missing slot, a null pointer or a modulation source
// it stays untouched, but a key or velocity outside the zone still overwrites it, so a caller that
// needs the velocity again must keep a copy.
bool CModuleDispatcher::getZoneGain(int32_t s, int32_t key, float* velocity)
{
    GeneratorSlot* slot = getGeneratorSlot(s);
    if (!slot || !velocity)
        return false;
    if (s < kNumOscillators && voiceModules_->isModulationSource(s))
        return false;
    const float v = *velocity;
    // Only the outer key bounds of the drum generator come from the drum members; its fade points
    // and velocity bounds are still read from the slot.
    const int32_t low = s == kDrumGenerator ? drumKeyLow_ : slot->keyLow;
    const int32_t high = s == kDrumGenerator ? drumKeyHigh_ : slot->keyHigh;
    const bool keyInZone = key >= low && key <= high;
    const bool velocityInZone = v >= slot->velocityLow && v <= slot->velocityHigh;

    float gain = 1.0f;
    // Holds the velocity fade by itself, so that a key fade further down can multiply with it
    // instead of replacing it.
    float m = 1.0f;
    if (velocityInZone) {
        // With low 0 and fade point 0.5, a velocity of 0.25 gives 0.5. A velocity exactly on the
        // low bound gives gain 0 although it counts as inside the zone. A fade without width
        // leaves the gain at 1, which also avoids a division by zero.
        if (v <= slot->velocityFadeLow) {
            const float width = slot->velocityFadeLow - slot->velocityLow;
            if (width > 0.0f) {
                m = (v - slot->velocityLow) / width;
                gain = m;
            }
        } else if (v >= slot->velocityFadeHigh) {
            const float width = slot->velocityHigh - slot->velocityFadeHigh;
            if (width > 0.0f) {
                m = 1.0f - (v - slot->velocityFadeHigh) / width;
                gain = m;
            }
        }
    }
    // Both key fades are limited to 1, so the first key of an upper fade is not louder than
    // the keys inside the zone.
    if (key >= low && key <= slot->keyFadeLow && slot->keyFadeLow - low > 0) {
        // The + 1 keeps the lowest key audible: with low 36 and fade point 40, key 36 gets 1/4,
        // key 39 gets 1, and key 40 would get 5/4 without the limit. Where both fades overlap,
        // this lower one wins.
        gain = m * std::clamp(float(key - low + 1) / float(slot->keyFadeLow - low), 0.0f, 1.0f);
    } else if (key >= slot->keyFadeHigh && key <= high && high - slot->keyFadeHigh > 0) {
        // Mirrors the lower fade: with fade point 60 and high 64, keys 60 and 61 get 1, key 62
        // gets 0.75 and key 64 still gets 0.25.
        gain = m * std::clamp(1.0f - float(key - slot->keyFadeHigh - 1) / float(high - slot->keyFadeHigh), 0.0f, 1.0f);
    }
    *velocity = gain;
    return keyInZone && velocityInZone;
}

// The zone setters neither clamp nor order the bounds, so they can be called in any sequence;
// getZoneGain skips a fade whose width is zero or negative. An index without a slot is ignored.
void CModuleDispatcher::setKeyZoneLow(int32_t s, int32_t key)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->keyLow = key;
}
void CModuleDispatcher::setKeyZoneFadeLow(int32_t s, int32_t key)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->keyFadeLow = key;
}
void CModuleDispatcher::setKeyZoneHigh(int32_t s, int32_t key)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->keyHigh = key;
}
void CModuleDispatcher::setKeyZoneFadeHigh(int32_t s, int32_t key)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->keyFadeHigh = key;
}
// A missing slot reads as 0, which looks the same as a real bound of 0.
int32_t CModuleDispatcher::getKeyZoneLow(int32_t s) { return getGeneratorSlot(s) ? getGeneratorSlot(s)->keyLow : 0; }
int32_t CModuleDispatcher::getKeyZoneFadeLow(int32_t s)
{
    return getGeneratorSlot(s) ? getGeneratorSlot(s)->keyFadeLow : 0;
}
int32_t CModuleDispatcher::getKeyZoneHigh(int32_t s) { return getGeneratorSlot(s) ? getGeneratorSlot(s)->keyHigh : 0; }
int32_t CModuleDispatcher::getKeyZoneFadeHigh(int32_t s)
{
    return getGeneratorSlot(s) ? getGeneratorSlot(s)->keyFadeHigh : 0;
}

// Takes the 0..127 MIDI scale and stores it as a fraction, the unit getZoneGain compares with.
void CModuleDispatcher::setVelocityZoneLow(int32_t s, int32_t value)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->velocityLow = float(value) / 127.0f;
}
void CModuleDispatcher::setVelocityZoneFadeLow(int32_t s, int32_t value)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->velocityFadeLow = float(value) / 127.0f;
}
void CModuleDispatcher::setVelocityZoneHigh(int32_t s, int32_t value)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->velocityHigh = float(value) / 127.0f;
}
void CModuleDispatcher::setVelocityZoneFadeHigh(int32_t s, int32_t value)
{
    if (GeneratorSlot* slot = getGeneratorSlot(s))
        slot->velocityFadeHigh = float(value) / 127.0f;
}
// Dividing by 127 and multiplying back can land just below the whole number, and the conversion to
// an integer cuts off the fraction. The small amount velocityReadout adds first makes a value such
// as 100 read back as 100, not 99.
int32_t CModuleDispatcher::getVelocityZoneLow(int32_t s)
{
    return getGeneratorSlot(s) ? velocityReadout(getGeneratorSlot(s)->velocityLow) : 0;
}
int32_t CModuleDispatcher::getVelocityZoneFadeLow(int32_t s)
{
    return getGeneratorSlot(s) ? velocityReadout(getGeneratorSlot(s)->velocityFadeLow) : 0;
}
int32_t CModuleDispatcher::getVelocityZoneHigh(int32_t s)
{
    return getGeneratorSlot(s) ? velocityReadout(getGeneratorSlot(s)->velocityHigh) : 0;
}
int32_t CModuleDispatcher::getVelocityZoneFadeHigh(int32_t s)
{
    return getGeneratorSlot(s) ? velocityReadout(getGeneratorSlot(s)->velocityFadeHigh) : 0;
}

// Three copies have to agree: getKeyZoneLow reads the slot, getZoneGain and isKeyInClockRange read
// the member, and the sequencer is told separately.
void CModuleDispatcher::setDrumKeyLow(int32_t key)
{
    slots_[kDrumGenerator].keyLow = key;
    drumKeyLow_ = key;
    drumKitSequencer_->setKeyLow(key);
}

void CModuleDispatcher::setDrumKeyHigh(int32_t key)
{
    slots_[kDrumGenerator].keyHigh = key;
    drumKeyHigh_ = key;
    drumKitSequencer_->setKeyHigh(key);
}

bool CModuleDispatcher::isGeneratorOnArp(int32_t s, int32_t arp)
{
    const GeneratorSlot* slot = getGeneratorSlot(s);
    return slot && slot->arpOn && slot->arpIndex == arp;
}

// The index is clamped only for this lookup, so an out-of-range arpIndex asks about the nearest
// arpeggiator, whereas isGeneratorOnArp compares the index as stored.
bool CModuleDispatcher::isGeneratorArpRunning(int32_t s)
{
    const GeneratorSlot* slot = getGeneratorSlot(s);
    return slot && slot->arpOn && voiceModules_->arpEnabled(std::clamp(slot->arpIndex, 0, kNumArpeggiators - 1));
}

// A negative arp marks a key that does not come from an arpeggiator. Velocity is cut to a whole
// 0..127 number, so 0.5 is stored as 63 and 0 clears the key.
void CModuleDispatcher::setKeyDisplayState(int32_t key, float velocity, int32_t arp)
{
    key = std::clamp(key, 0, 127);
    const int32_t n = int32_t(velocity * 127.0f);
    for (int32_t i = 0; i < kNumOscillators; ++i) {
        if (!oscillators_[i]->isActive())
            continue;
        const GeneratorSlot& slot = slots_[i];
        // A slot without an arpeggiator shows the direct keys, while a slot on one shows just the
        // notes carrying its own arpeggiator's index.
        if ((!slot.arpOn && arp < 0) || (slot.arpOn && slot.arpIndex == arp))
            keyDisplay_[i][key] = n;
    }
    if (arp == -1)
        globalKeyDisplay_[key] = n;
    if (core_)
        core_->notify(Notify::MidiStateChanged);
}

// ---- Module clocks --------------------------------------------------------------------------

namespace {

constexpr int32_t kSyncGlobal = 0x67626C;  // "gbl": the first key of all
constexpr int32_t kSyncOwnRange = 0x617270;  // "arp": the first key in the module's own range

}  // namespace

void CModuleDispatcher::restartModuleClock(int32_t module, int32_t /*key*/, int32_t frameOffset)
{
    // Starting below zero by the event's offset lets the clock reach zero at the key's own frame
    // inside the block: an offset of 64 starts it 64 samples' worth of beats early.
    const double position = -double(frameOffset) * beatsPerSample_;
    if (module == -1) {
        const int32_t drumMode = drumKitSequencer_->getSyncMode();
        // A held count of 1 means this key is the only one down, so the tracker must have
        // registered it before this call. A mode other than the two constants never restarts the
        // clock.
        const bool restart = drumMode == kSyncGlobal     ? tracker_.getHeldCount() == 1
                             : drumMode == kSyncOwnRange ? tracker_.isOnlyKeyInDrumRange()
                                                         : false;
        if (restart)
            globalBeatPosition_ = position;
        return;
    }
    if (module < 0 || module >= kNumArpeggiators || !arpeggiators_[module].active)
        return;
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    // Without a preset holder the arpeggiator follows the global mode. The setting is loaded once,
    // so both comparisons below see the same value.
    const int32_t mode = presets ? presets->arpKeySettings[module].syncTrigger.load() : kSyncGlobal;
    const bool restart = mode == kSyncGlobal     ? tracker_.getHeldCount() == 1
                         : mode == kSyncOwnRange ? tracker_.isOnlyKeyInArpRange(module)
                                                 : false;
    if (!restart)
        return;
    arpBeatPositions_[module] = position;
    // The frame counter gets the same head start as the beat position, so the two stay aligned.
    arpFrameCounters_[module] = -frameOffset;
}

bool CModuleDispatcher::isKeyInArpRange(int32_t arp, int32_t key)
{
    return arp >= 0 && arp < kNumArpeggiators && arpeggiators_[arp].active &&
           key >= voiceModules_->arpStartNote(arp) && key <= voiceModules_->arpEndNote(arp);
}

// An arpeggiator's range counts here only if it is active and in global sync mode; the drum range
// counts whatever the drum sequencer's sync mode is.
bool CModuleDispatcher::isKeyInClockRange(int32_t key)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    for (int32_t a = 0; a < kNumArpeggiators; ++a) {
        const int32_t mode = presets ? presets->arpKeySettings[a].syncTrigger.load() : kSyncGlobal;
        if (mode == kSyncGlobal && isKeyInArpRange(a, key))
            return true;
    }
    return key >= drumKeyLow_ && key <= drumKeyHigh_;
}

// Passes the held keys on in the order of the table, with their stored velocities. The arp index
// is not checked here.
void CModuleDispatcher::sendHeldKeysToArp(int32_t arp)
{
    for (int32_t i = 0; i < heldKeyCount_; ++i)
        voiceModules_->arpNoteOn(arp, heldKeys_[i].key, heldKeys_[i].velocity, 0);
}

void CModuleDispatcher::sendHeldKeysToDrumSequencer()
{
    // While the drum kit is routed through an arpeggiator, the held keys are not sent to the
    // sequencer directly.
    if (drumKitArpRouted_)
        return;
    for (int32_t i = 0; i < heldKeyCount_; ++i)
        drumKitSequencer_->onKeyDown(heldKeys_[i].key, heldKeys_[i].velocity);
}

void CModuleDispatcher::releaseDrumSequencerKeys() { drumKitSequencer_->releaseAllKeys(); }

void CModuleDispatcher::setDrumSequencerSyncMode(int32_t mode) { drumKitSequencer_->setSyncMode(mode); }
