#pragma once

// The expansion browser page and the parts it is put together from. The page's own behaviour
// (the menu bar's modes and buttons, the tiles of the expansion list, the folder and file views,
// the search panel's contents and the fades) is not built yet: the parts keep what the page
// set-up gives them and what they are told, so that the page can be assembled, shown, hidden
// and replaced. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CViewContainer.h"
#include "source/content/ContentList.h"

class CExpansionManager;
class CQuorvel;

namespace Notify {
// The menu bar opens the search panel.
extern const char ShowSeachMessageFromInfoPage[];
}  // namespace Notify

namespace Merra {

class CExpansionBrowser;
class CTagDatabase;

// A container that fades as a whole: showing or hiding it leaves its children's own visibility
// alone, and its mouse handlers route to the children and always answer handled.
class CFadingContainer : public CViewContainer {
public:
    CFadingContainer(const CRect& size, CFrame* frame);
    void setVisible(bool visible) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CFadingContainer(*this); }
    const char* getClassName() const override { return "CFadingContainer"; }

    CAnimationTimer animation;
    uint8_t flag = 0;
};

// The search panel: it records whether it is shown in the flag it is given (the editor's).
class CContentSearchContainer : public CFadingContainer {
public:
    CContentSearchContainer(const char* prefix, CFrame* frame, CQuorvel* core, CTagDatabase* tagDatabase,
                            CExpansionBrowser* page, bool* shownFlag);
    void setVisible(bool visible) override;
    CView* newCopy() const override { return nullptr; }

    const std::string& getPrefix() const { return prefix_; }
    CTagDatabase* getTagDatabase() const { return tagDatabase_; }
    CExpansionBrowser* getPage() const { return page_; }

private:
    std::string prefix_;
    CQuorvel* core_;
    CTagDatabase* tagDatabase_;
    CExpansionBrowser* page_;  // not counted: the page holds the panel
    bool* shownFlag_;
};

// The menu bar: its view mode, its two panes and the messages it was sent, in order.
class CExpansionBrowser_Menu : public CViewContainer {
public:
    CExpansionBrowser_Menu(const CRect& size, CFrame* frame, CExpansionBrowser* page, CQuorvel* core);
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CView* newCopy() const override { return nullptr; }
    void setViewMode(int32_t mode) { viewMode = mode; }

    int32_t viewMode = -1;
    CContentSearchContainer* searchPanel = nullptr;  // not counted
    CFadingContainer* listContainer = nullptr;       // not counted
    std::vector<std::string> receivedMessages;
    CExpansionBrowser* page;
    CQuorvel* core;
};

// The expansion list (its tiles are not built).
class CExpansionBrowser_XPView : public CViewContainer {
public:
    CExpansionBrowser_XPView(const CRect& size, CFrame* frame, CExpansionBrowser* page);
    CView* newCopy() const override { return nullptr; }
    CExpansionBrowser* page;
};

// The folder view of one expansion (its folders and files are not built).
class CExpansionBrowser_FolderViewContainer : public CViewContainer {
public:
    CExpansionBrowser_FolderViewContainer(const CRect& size, CFrame* frame, CExpansionManager* manager,
                                          CExpansionBrowser* page);
    CView* newCopy() const override { return nullptr; }
    CExpansionManager* manager;
    CExpansionBrowser* page;
};

// What the page is built from: the editor's members it reads and writes.
struct ExpansionBrowserSetUp {
    CQuorvel* core = nullptr;
    CTagDatabase* tagDatabase = nullptr;
    std::vector<ContentListEntry>* entryList = nullptr;
    // The search panel's shown flag, kept by the editor across rebuilds.
    bool* searchPanelShown = nullptr;
};

class CExpansionBrowser : public CViewContainer {
public:
    CExpansionBrowser();
    ~CExpansionBrowser() override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CExpansionBrowser"; }

    // The page assembled from the skin's "browser.content.display" keys; one reference, the
    // caller's.
    static CExpansionBrowser* build(const ExpansionBrowserSetUp& setUp);
    // The integer part of log2 of a positive "BrowserNumExpansions" value plus 0.02; 0 for a
    // value that is no positive integer.
    static int32_t expansionsPerRowExponent(const std::string& value);

    // The entries copied anew from the manager's preset list when its count changed; the index
    // of the entry whose reference is the core's current preset (case ignored), else 0.
    int32_t updateListFromManager();

    // Numbered in order of building, so that a rebuild can be told from the old page.
    int32_t getBuildNumber() const { return buildNumber_; }

    int32_t selectedIndex = 0;
    CQuorvel* core = nullptr;
    CExpansionBrowser_FolderViewContainer* folderView = nullptr;
    CExpansionBrowser_XPView* expansionList = nullptr;
    CContentSearchContainer* searchPanel = nullptr;  // one reference
    CExpansionBrowser_Menu* menu = nullptr;
    int32_t expansionsPerRowLog2 = 0;
    std::vector<ContentListEntry>* entryList = nullptr;

private:
    int32_t buildNumber_;
};

}  // namespace Merra
