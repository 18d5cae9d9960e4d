#pragma once

// The messages of the drum-kit pages: "Notify:" ones go to every view of the instance, "@" ones
// stay between the views of the drum-kit panel. Compared by address, like every message.
namespace Notify {
extern const char DrumKitSlotChanged[];
extern const char DrumSlotVoiceModeMono[];
extern const char DrumSlotVoiceModePoly[];
// The sender is the drum sequencer's trigger view (an IDrumKitSequencerTriggerCallback).
extern const char SET_SEQUENCER_MIDI_VIEW[];
extern const char DrumKitNextPreset[];
extern const char DrumKitPrevPreset[];
extern const char DrumKitSaved[];
}  // namespace Notify

namespace DrumKitMessage {
extern const char SlotSelectionChanged[];  // "@DK_slot_selection_changed"
extern const char LockChanged[];           // "@dkLockChanged"
extern const char BrowserLockChanged[];    // "@DKBrowserLockStateChanged"
}  // namespace DrumKitMessage
