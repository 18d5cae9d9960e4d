#pragma once

// The preset search panel of the expansion browser page: tags, categories, a text, an artist and
// a rated-only switch narrow the installed presets down; the matches are listed with a summary
// line and loaded by double click, the right arrow key or at random. The filters live in the
// editor so that a rebuilt panel carries on with the same search. GUI thread; the tag database's
// update reaches the panel as work posted to the GUI loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_ListView.h"
#include "source/content/CFadingContainer.h"
#include "source/content/browser/CTagDatabase.h"
#include "source/content/browser/PresetSearch.h"

class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CExpansionBrowser;
class CMenuItem;
class CTagView;
class Merra_ActionButton;
class Merra_Label;
class Merra_TextEdit;

// The category rows: a selected row is a rounded gradient tile; each row shows the category's
// two-letter tag large behind its name.
class CCategoryListView : public Merra_ListView {
public:
    CCategoryListView(const CRect& size, CFrame* frame, int32_t style, int32_t scrollbarWidth);
    void drawItem(CDrawContext* context, const CRect& cell, int32_t row) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CCategoryListView"; }

    CColor gradientTop;
    CColor gradientBottom;
    CColor tagColour{255, 255, 255, 128};
};

// The result rows over a faint magnifying glass.
class CResultListview : public Merra_ListView {
public:
    using Merra_ListView::Merra_ListView;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CResultListview"; }
};

class CContentSearchContainer : public CFadingContainer {
public:
    // The frame may be null: the panel gets one when it is added to a frame.
    CContentSearchContainer(const char* prefix, CFrame* frame, CQuorvel* core, CTagDatabase* tagDatabase,
                            CExpansionBrowser* page);
    ~CContentSearchContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setVisible(bool visible) override;
    // Up and Down step through the results, Right loads the selected one; 1 when used, else -1.
    int32_t onKeyDown(CKeyCode& key) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CContentSearchContainer"; }

    // Lists the results (computed afresh when refreshResults is set or none are stored), writes
    // the summary line and starts the random pick over.
    void runSearch();
    void collectCategories();
    void fillCategoryList();
    void rebuildArtistMenu();

    void onCategoryClicked(int32_t row);
    void onResultClicked(int32_t row, long buttons);
    void onTagClicked();
    void onSearchTextChanged(const char* text);
    void onRatedClicked();
    void onClearClicked();
    void onRandomClicked();
    void onArtistSelected(CMenuItem* item);
    void onTagDatabaseUpdated();

    // The page is going: the panel, which a frame may still hold, sorts in mode 0 from now on.
    void detachPage() { expansionBrowser = nullptr; }
    // The random button's generator as at module load; for tests.
    static void resetRandomGenerator();

    const std::string& getPrefix() const { return prefix_; }
    CTagDatabase* getTagDatabase() const { return tagDatabase; }
    CExpansionBrowser* getPage() const { return expansionBrowser; }

    CResultListview* resultList = nullptr;
    CCategoryListView* categoryList = nullptr;
    std::vector<std::string>* searchTags;
    std::vector<std::string>* searchCategories;
    std::string* searchArtist;
    std::string* searchText;
    std::vector<std::string> categories;
    std::vector<CTagDatabase::artist_entry_t> artists;
    bool ratedOnly = false;
    CTagDatabase* tagDatabase;
    CQuorvel* core;
    CTagView* tagView = nullptr;
    CCustomOptionMenu* artistMenu = nullptr;
    CCustomOptionMenu* variousMenu = nullptr;  // the panel's own reference; never in a view
    Merra_TextEdit* searchBox = nullptr;
    Merra_Label* summaryLabel = nullptr;
    Merra_ActionButton* ratedButton = nullptr;
    bool emptyArtistOnly = false;
    CExpansionBrowser* expansionBrowser;  // not counted: the page holds the panel
    std::vector<std::string>* searchResults;
    SearchRandomPick randomPick;  // the range and the indices drawn in this series
    bool refreshResults = false;

private:
    // Where the filters live without an editor.
    struct OwnState {
        std::vector<std::string> tags, categories, results;
        std::string artist, text;
    };

    PresetSearchFilters currentFilters() const;
    // Runs the search again under the frame lock after a user action; nothing without a frame.
    void rerun();
    // Sends "Notify:ShowLoadProgress" and loads the result at the index; nothing outside.
    void loadResult(int32_t index);
    void build();

    std::string prefix_;
    OwnState own_;
    // Posted database updates reach the panel only while this lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Merra
