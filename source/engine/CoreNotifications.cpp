/*
 * Gives the core's messages their single definitions, so that every source file naming one gets
 * the same address. The include is needed for more than the names: a const array at namespace
 * scope is local to its file unless an extern declaration comes first. The initialisers are
 * constant, so the addresses and texts are ready before any dynamic initialisation runs.
 */
#include "source/engine/CoreNotifications.h"

namespace Notify {
// Compare against the array itself: a literal with the same characters is another object, so its
// address doesn't match. The type must stay an array as in the header, since a pointer definition
// would conflict with it.
const char ConfigChanged[] = "Notify:ConfigChanged";
const char HostTempoChanged[] = "Notify:HostTempoChanged";
const char MidiStateChanged[] = "Notify:MidiStateChanged";
const char BeginSetPreset[] = "Notify:BeginSetPreset";
const char EndSetPreset[] = "Notify:EndSetPreset";
const char ModMatrixModified[] = "Notify:ModMatrixModified";
const char NextPreset[] = "Notify:NextPreset";
const char PreviousPreset[] = "Notify:PreviousPreset";
const char OscRouteChanged[] = "Notify:OscRouteChanged";
const char FilterExternalChanged[] = "Notify:FilterExternalChanged";
const char ARPChanged[] = "Notify:ARPChanged";
const char PitchChanged[] = "Notify:PitchChanged";
const char CHORDChanged[] = "Notify:CHORDChanged";
const char OscSampleChanged[] = "Notify:OscSampleChanged";
const char FXBusSendChanged[] = "Notify:FXBusSendChanged";
const char SoloMuteChanged[] = "Notify:SoloMuteChanged";
const char DrumSamplesChanged[] = "Notify:DrumSamplesChanged";
const char DrumSequenceChanged[] = "Notify:DrumSequenceChanged";
const char PresetChanged[] = "Notify:PresetChanged";
const char RevealPresetInBrowser[] = "Notify:RevealPresetInBrowser";
const char ARPPresetChanged[] = "Notify:ARPPresetChanged";
const char OscFreeformChanged[] = "Notify:OscFreeformChanged";
const char ShaperSplitOrModeChanged[] = "Notify:ShaperSplitOrModeChanged";
const char AmpExternalChanged[] = "Notify:AmpExternalChanged";
const char HideEQTab[] = "Notify:HideEQTab";
const char PresetSaved[] = "Notify:PresetSaved";
const char MIDI_AssignmentChanged[] = "Notify:MIDI_AssignmentChanged";
const char ExpansionsChanged[] = "Notify:ExpansionsChanged";
const char OSCExternalFMChanged[] = "Notify:OSCExternalFMChanged";
const char StopEnvelopeRecorder[] = "Notify:StopEnvelopeRecorder";
const char ShowDependendModule[] = "Notify:ShowDependendModule";
const char OSCNameChanged[] = "Notify:OSCNameChanged";
}  // namespace Notify
