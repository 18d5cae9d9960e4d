#pragma once

// The messages the core passes to its editor. A message is identified by the address of its
// shared text, never by its characters.
namespace Notify {
extern const char ConfigChanged[];
extern const char HostTempoChanged[];
extern const char MidiStateChanged[];
extern const char BeginSetPreset[];
extern const char EndSetPreset[];
extern const char ModMatrixModified[];
// A knob's handle or the matrix list changed a route's strength; the sender is the view that did.
extern const char MMXSlotStrengthChanged[];
extern const char NextPreset[];
extern const char PreviousPreset[];
// What a whole-preset change tells the editor, in the order it tells it.
extern const char OscRouteChanged[];
extern const char FilterExternalChanged[];
extern const char ARPChanged[];
extern const char PitchChanged[];
extern const char CHORDChanged[];
extern const char OscSampleChanged[];
extern const char FXBusSendChanged[];
extern const char SoloMuteChanged[];
extern const char DrumSamplesChanged[];
extern const char DrumSequenceChanged[];
extern const char PresetChanged[];
extern const char RevealPresetInBrowser[];
// Sent by the modules, the preset code and the content manager.
extern const char ARPPresetChanged[];
extern const char OscFreeformChanged[];
extern const char ShaperSplitOrModeChanged[];
extern const char AmpExternalChanged[];
extern const char HideEQTab[];
extern const char PresetSaved[];
extern const char MIDI_AssignmentChanged[];
extern const char ExpansionsChanged[];
extern const char OSCExternalFMChanged[];
extern const char StopEnvelopeRecorder[];
// Sent when a content import starts: the tag database stops its update.
extern const char CancelTagUpdate[];
// Posted by the editor's views: show a module's page (the sender names the module).
extern const char ShowDependendModule[];
// The editor's own responses: what it answers, forwards and sends to its pages.
extern const char ZoomChanged[];
extern const char ShowDrumKitSampleEditor[];
extern const char CustomLFOShapeChanged[];
// A custom LFO shape is being dragged: its previews follow the edit.
extern const char CustomLFOPerformEdit[];
extern const char ShowEQTab[];
extern const char ShowWaveTableEditor[];
extern const char ShowSpectralEditor[];
extern const char ShowFreeformEditorOnFreeformSelect[];
extern const char OneSoundBrowserOpen[];
extern const char QuerySoundBrowserState[];
extern const char HideOscSoundBrowser[];
extern const char ShowCorrectSoundBrowser[];
extern const char ToggleZF[];
extern const char EnableEditorsAdditionalTAB[];
extern const char DisableEditorsAdditionalTAB[];
extern const char ShowWaveTableSampleOverlay[];
extern const char HideWaveTableSampleOverlay[];
extern const char ShowGranularSampleOverlay[];
extern const char HideGranularSampleOverlay[];
extern const char HideEnvelopePopUp[];
extern const char HideShaperPopUp[];
// The mouse moves over a shaper page: the shaper pop-up stays at full opacity.
extern const char KeepPopupVisible[];
// "@RemapChanged": a MIDI controller was mapped onto the mod wheel or unmapped.
extern const char RemapChanged[];
// Sent when an oscillator's name changes.
extern const char OSCNameChanged[];
// Sent when a trance gate's step pattern changed (an undo, a preset load).
extern const char TGPatternChanged[];
// The oscillator pages' B-Saw/Voicing switch chose its page; every page's switch follows.
extern const char TabBSaw[];
extern const char TabChorder[];
// An oscillator page switched to the table generator, or to the sample player or granular mode.
extern const char OSCModeChangedToWT[];
extern const char OSCModeChangedToSample[];
// The wavetable browser steps the oscillator's sound browser and tells it which slot it serves.
extern const char Previous[];
extern const char Next[];
extern const char SoundBrowserStackerSetup[];
// An oscillator's editable spectral filter changed: its scope draws the wave again.
extern const char OSCSpectrumChanged[];
// The sound browser switched an oscillator to granular mode.
extern const char ShowGranularEditorOnGranularSelect[];
}  // namespace Notify
