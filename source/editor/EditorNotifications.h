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
// An import starts: the tag database's update stops.
extern const char CancelTagUpdate[];
}  // namespace Notify
