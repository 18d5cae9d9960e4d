#include "source/editor/EditorNotifications.h"

namespace Notify {
const char ShowOSCSampleEditor[] = "Notify:ShowOSCSampleEditor";
const char HideOverlay[] = "Notify:HideOverlay";
const char ForceShowToolTip[] = "Notify:ForceShowToolTip";
const char ForceHideToolTip[] = "Notify:ForceHideToolTip";
const char EditorWillBeClosed[] = "Notify:EditorWillBeClosed";
const char kOnEditorIdle[] = "Notify:kOnEditorIdle";
const char PresetNameChanged[] = "Notify:PresetNameChanged";
const char LoopModeChanged[] = "@LoopModeChanged";
const char ModEnvModeChanged[] = "Notify:ModEnvModeChanged";
const char ShowLoadProgress[] = "Notify:ShowLoadProgress";
const char HideLoadProgress[] = "Notify:HideLoadProgress";
const char SetSampleEditor[] = "Notify:SetSampleEditor";
const char MacroNameChanged[] = "Notify:MacroNameChanged";
const char GranularEnvelopeChanged[] = "Notify:GranularEnvelopeChanged";
}  // namespace Notify
