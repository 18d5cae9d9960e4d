#include "source/engine/CoreNotifications.h"

namespace Notify {
const char ConfigChanged[] = "Notify:ConfigChanged";
const char HostTempoChanged[] = "Notify:HostTempoChanged";
const char MidiStateChanged[] = "Notify:MidiStateChanged";
const char BeginSetPreset[] = "Notify:BeginSetPreset";
const char EndSetPreset[] = "Notify:EndSetPreset";
const char ModMatrixModified[] = "Notify:ModMatrixModified";
const char NextPreset[] = "Notify:NextPreset";
const char PreviousPreset[] = "Notify:PreviousPreset";
}  // namespace Notify
