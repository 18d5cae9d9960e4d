#pragma once

// The messages the content manager's window and pages send through the frame; matched by the
// address of these texts, so senders and handlers use these constants.

namespace Merra {

extern const char* const kNotifyLoginSucessfull;   // a login page's login succeeded (spelled so)
extern const char* const kNotifyLogOut;            // the account menu's "Logout"
extern const char* const kNotifyAccountDataUpdated;  // the account record was filled anew
extern const char* const kTriggerStartup;          // asks the window for its start-up login
extern const char* const kCloseBman;               // the window's close button: close the window
extern const char* const kRefreshPluginContent;    // an expansion was installed

}  // namespace Merra
