/*
 * Tracks whether the search panel is shown and which expansion changes reached it. setVisible
 * passes the flag to the page's editor, and notify logs in calls before the base class handles the
 * message.
 */
#include "source/content/expansionbrowser/ExpansionBrowserPartsStandIn.h"

#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

// A null prefix is stored as an empty string.
CContentSearchContainer::CContentSearchContainer(const char* prefix, CFrame* frame, CQuorvel* core,
                                                 CTagDatabase* tagDatabase, CExpansionBrowser* page)
    : CFadingContainer(CRect(), frame), prefix_(prefix ? prefix : ""), core_(core), tagDatabase_(tagDatabase),
      page_(page)
{
}

CMessageResult CContentSearchContainer::notify(CBaseObject* sender, const char* message)
{
    // Compares addresses, so the same text from another array is not logged.
    if (message == Notify::ExpansionsChanged)
        calls.push_back(message);
    return CFadingContainer::notify(sender, message);
}

void CContentSearchContainer::setVisible(bool visible)
{
    CFadingContainer::setVisible(visible);
    // The editor keeps the flag so that a rebuilt page opens the panel again.
    if (page_ && page_->editor)
        page_->editor->searchPanelVisible = visible;
}

}  // namespace Merra
