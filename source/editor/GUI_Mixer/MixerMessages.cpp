/*
 * Defines both arrays once, so each message has one address program-wide.
 */
#include "source/editor/GUI_Mixer/MixerMessages.h"

namespace Notify {

const char UpdateVU[] = "@UpdateVU";
const char MasterTargetChanged[] = "@MasterTargetChanged";

}  // namespace Notify
