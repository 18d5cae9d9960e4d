#include "source/editor/EditorNotifications.h"

namespace Notify {
const char ShowOSCSampleEditor[] = "Notify:ShowOSCSampleEditor";
const char HideOverlay[] = "Notify:HideOverlay";
const char ForceShowToolTip[] = "Notify:ForceShowToolTip";
const char ForceHideToolTip[] = "Notify:ForceHideToolTip";
const char EditorWillBeClosed[] = "Notify:EditorWillBeClosed";
const char kOnEditorIdle[] = "Notify:kOnEditorIdle";
const char PresetNameChanged[] = "Notify:PresetNameChanged";
const char CancelTagUpdate[] = "Notify:CancelTagUpdate";
}  // namespace Notify
