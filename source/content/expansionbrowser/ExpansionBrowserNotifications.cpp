/*
 * Gives each message one definition and so one address for the comparisons.
 */
#include "source/content/expansionbrowser/ExpansionBrowserNotifications.h"

namespace Notify {
const char ShowSeachMessageFromInfoPage[] = "Notify:ShowSeachMessageFromInfoPage";
const char ShowRatingChanged[] = "Notify:ShowRatingChanged";
}  // namespace Notify
