#pragma once

// The expansion browser page of the browser's CONTENT tab: the menu bar on top, below it the
// expansion list or an opened expansion's folders and presets, and the search panel that
// replaces them while it is shown. The page also owns the preset ring (the sorted copy of the
// manager's preset list the next and previous preset commands step through), the page-wide
// name order and the load of a chosen preset with its undo step. The ring and its bookkeeping
// live in the editor, so they survive the rebuild at every skin load. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CViewContainer.h"
#include "source/content/ContentList.h"

class CExpansion;
class CQuorvel;
class CQuorvelEditor;

namespace Merra {

class CContentSearchContainer;
class CExpansionBrowser;
class CExpansionBrowser_FolderViewContainer;
class CExpansionBrowser_Menu;
class CExpansionBrowser_XPView;
class CTagDatabase;

// The browser lists' name order: case ignored, runs of digits by value; in mode 1 a leading
// category tag (two upper-case letters A-Z and a blank) of a name longer than two characters is
// skipped.
bool lessContentName(const char* a, const char* b, int32_t mode);
// The ring's order: by the references' folder parts (expansion id first, numerically), then by
// title in the page's sort mode.
bool lessListEntry(const CExpansionBrowser* page, const ContentListEntry& a, const ContentListEntry& b);

class CExpansionBrowser : public CViewContainer, public IScrollViewScrollbarDrawer {
public:
    // A transparent page of (0, 0, 5, 5); the browser page that shows it gives it its size.
    CExpansionBrowser();
    ~CExpansionBrowser() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CExpansionBrowser"; }

    // The page's lists draw their scroll bars through the shared browser drawer.
    void drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                        CScrollViewScrollbar* bar) override;
    void drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                      CScrollViewScrollbar* bar) override;

    // The page for the active skin from the "browser.content.display" keys, reading and writing
    // the editor's ring and search state (none without an editor). One reference, the caller's.
    static CExpansionBrowser* build(CQuorvelEditor* editor, CQuorvel* core);

    // Refreshes the ring when the manager's list changed or the ring is marked dirty; the
    // position of the current preset in it (ASCII case ignored), 0 when it is not there or is
    // no content reference.
    int32_t updateListFromManager();
    // Copies and sorts the ring again when the sort mode or the entry count changed, or forced.
    void refreshList(bool force);
    // 0 Category, 1 Alphabetic: the folder area and the search panel reorder, the ring is sorted
    // again and the current preset revealed.
    void setSortMode(int32_t mode);
    // 0 list, 1 to 8 tiles per row; handed to the expansion list.
    void setViewMode(int32_t mode);
    // Opens the expansion in the folder area and switches the bar to folder mode.
    void showExpansion(CExpansion* expansion);
    // Back to the expansion list.
    void showExpansionList();
    // Records a "load preset" undo step (when preset-load undo is on) and loads the reference.
    void loadPreset(CExpansion* expansion, const char* reference);
    // Loads the ring's next (+1) or previous (-1) entry, stepping over the hidden game preset;
    // a ring of nothing but that loads nothing.
    void stepPreset(int32_t delta);
    // Opens the current preset's expansion and folder and selects it.
    void revealCurrentPreset();
    void stepFolder(int32_t delta);
    // With one reference added for the caller.
    CContentSearchContainer* getSearchPanel();

    int32_t currentIndex = 0;
    CQuorvel* core = nullptr;
    CExpansionBrowser_FolderViewContainer* folderViewContainer = nullptr;
    CExpansionBrowser_XPView* expansionList = nullptr;
    CContentSearchContainer* searchPanel = nullptr;  // one reference
    CExpansionBrowser_Menu* menuBar = nullptr;
    bool stepping = false;
    int32_t viewMode = 0;
    int32_t sortMode = 0;
    std::vector<ContentListEntry>* presetRing = nullptr;  // the editor's
    CQuorvelEditor* editor = nullptr;

private:
    // The current preset path of the preset holder, read under its lock.
    std::string currentPresetPath() const;
    bool countsDiffer() const;
    // A full copy of the manager's preset list, sorted in the page's sort mode.
    void resortRing();
    bool ringDirty() const;
    void setRingDirty(bool dirty);
};

}  // namespace Merra
