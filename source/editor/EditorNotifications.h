#pragma once

// The messages of the editor shell's own views. Like the core's, a message is identified by the
// address of its shared text, never by its characters.
namespace Notify {
// The oscillator index travels in the sender's place.
extern const char ShowOSCSampleEditor[];
extern const char HideOverlay[];
extern const char ForceShowToolTip[];
extern const char ForceHideToolTip[];
extern const char EditorWillBeClosed[];
// Every idle pass of the open editor; animating pages listen.
extern const char kOnEditorIdle[];
// The preset's name changed without a preset change; the top menu shows the new name.
extern const char PresetNameChanged[];
// An envelope's play mode changed on its option bar ("@LoopModeChanged"); the envelope displays
// read their markers again and tell the frame "Notify:ModEnvModeChanged".
extern const char LoopModeChanged[];
extern const char ModEnvModeChanged[];
// A preset load starts from a browser; the load progress bar shows until the load is done or
// hidden.
extern const char ShowLoadProgress[];
extern const char HideLoadProgress[];
// The oscillator sample editor page, as sender, tells the pages which view it is.
extern const char SetSampleEditor[];
// A macro's name changed; the name field is the sender.
extern const char MacroNameChanged[];
// An oscillator's granular envelope was reset, loaded or recorded; its editors bind again.
extern const char GranularEnvelopeChanged[];
}  // namespace Notify
