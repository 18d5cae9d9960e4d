#pragma once

// Stand-in for the part of the expansion browser page that is not built yet: the search panel.
// It keeps what it was built with and writes down what the page asked of it, in order, so that
// the page can be assembled, shown, hidden and tested; it draws nothing of its own. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "source/content/CFadingContainer.h"

class CQuorvel;

namespace Merra {

class CExpansionBrowser;
class CTagDatabase;

// The search panel: shown and hidden as a whole, it records whether it is shown in the editor.
class CContentSearchContainer : public CFadingContainer {
public:
    CContentSearchContainer(const char* prefix, CFrame* frame, CQuorvel* core, CTagDatabase* tagDatabase,
                            CExpansionBrowser* page);
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setVisible(bool visible) override;
    CView* newCopy() const override { return nullptr; }

    const std::string& getPrefix() const { return prefix_; }
    CTagDatabase* getTagDatabase() const { return tagDatabase_; }
    CExpansionBrowser* getPage() const { return page_; }
    std::vector<std::string> calls;

private:
    std::string prefix_;
    CQuorvel* core_;
    CTagDatabase* tagDatabase_;
    CExpansionBrowser* page_;  // not counted: the page holds the panel
};

}  // namespace Merra
