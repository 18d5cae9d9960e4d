/*
 * Defines each message text once, so that every sender and handler sees the same address and the
 * comparison by address works.
 */
#include "source/online/views/ContentManagerMessages.h"

namespace Merra {

const char* const kNotifyLoginSucessfull = "Notify:LoginSucessfull";
const char* const kNotifyLogOut = "Notify:LogOut";
const char* const kNotifyAccountDataUpdated = "Notify:AccountDataUpdated";
const char* const kTriggerStartup = "trigger_startup";
const char* const kCloseBman = "close bman";
const char* const kRefreshPluginContent = "refresh plugin content";

}  // namespace Merra
