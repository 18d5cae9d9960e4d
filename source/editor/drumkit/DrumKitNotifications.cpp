/*
 * Defines the message strings once for the whole program, so each has the single address that
 * receivers compare. The include is needed: its extern declarations give these const arrays
 * external linkage, and without them other files would not link.
 */
#include "source/editor/drumkit/DrumKitNotifications.h"

namespace Notify {
const char DrumKitSlotChanged[] = "Notify:DrumKitSlotChanged";
const char DrumSlotVoiceModeMono[] = "Notify:DrumSlotVoiceModeMono";
const char DrumSlotVoiceModePoly[] = "Notify:DrumSlotVoiceModePoly";
const char SET_SEQUENCER_MIDI_VIEW[] = "Notify:SET_SEQUENCER_MIDI_VIEW";
const char DrumKitNextPreset[] = "Notify:DrumKitNextPreset";
const char DrumKitPrevPreset[] = "Notify:DrumKitPrevPreset";
const char DrumKitSaved[] = "Notify:DrumKitSaved";
}  // namespace Notify

namespace DrumKitMessage {
const char SlotSelectionChanged[] = "@DK_slot_selection_changed";
const char LockChanged[] = "@dkLockChanged";
const char BrowserLockChanged[] = "@DKBrowserLockStateChanged";
}  // namespace DrumKitMessage
