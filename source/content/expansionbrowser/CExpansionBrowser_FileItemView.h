#pragma once

// The presets of one folder of one opened expansion: a list beside the folder column, with the
// folder's picture faint behind it. A double click or the right arrow loads a preset, up and
// down run over into the neighbouring folders, every row carries a favourite star. The rows
// change only under the frame lock, which the frame also holds while it paints. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_CViewContainer.h"

class CExpansionManager;

namespace Merra {

class CBitmap;
class CCustomOptionMenu;
class CExpansionBrowser;

class CExpansionBrowser_FileItemView_List : public CDataBrowser, public IDataBrowser {
public:
    struct file_item_t {
        bool hovered = false;
        CAnimationTimer hoverTimer;
        std::string displayName;  // the title: no folder, no extension
        std::string fileName;     // as listed, with extension
        std::string reference;
        uint8_t favourite = 0;
    };

    static constexpr int32_t kHoverMs = 250;
    static constexpr float kHoverSlide = 8.0f;
    static constexpr int32_t kSaveDragType = 4096;

    CExpansionBrowser_FileItemView_List(const CRect& size, CFrame* frame, CExpansionManager* manager,
                                        CExpansionBrowser* page);
    ~CExpansionBrowser_FileItemView_List() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Presets dragged in (type 4096) show where they would be saved; the drop itself does nothing.
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    int32_t onKeyDown(CKeyCode& key) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CExpansionBrowser_FileItemView_List"; }

    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser*) override { return 1; }
    double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) override;
    double dbGetDefaultRowHeight(CDataBrowser* browser) override;
    void dbDrawHeader(CDrawContext*, const CRect&, int32_t, int32_t, CDataBrowser*) override {}
    void dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t flags,
                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseExited(const CPoint& where, const CButtonState& buttons, CDataBrowser* browser) override;
    void dbSelectionChanged(CDataBrowser* browser) override;
    // Renames the file of the rename source within its folder; an existing file is never replaced.
    void dbCellTextChanged(int32_t row, int32_t column, const char* newText, CDataBrowser* browser) override;
    void dbCellSetupTextEdit(int32_t row, int32_t column, Merra_TextEdit* control, CDataBrowser* browser) override;

    // Shows the expansion's first folder; nothing for an id no longer installed.
    void setExpansion(uint64_t id);
    // Fills the rows from the folder; the caller holds the frame lock.
    void loadFolder(uint64_t id, const std::string& folder, bool resetSelection);
    // The star's square at the right end of a row rectangle.
    CRect starRect(const CRect& row) const;
    // "Notify:ShowLoadProgress", then the page loads the row's preset; nothing past the rows.
    void loadRow(int32_t row);
    void handleContext();
    // Reads the favourites switch from the editor state.
    void readShowFavourites();

    CCustomOptionMenu* contextMenu = nullptr;
    std::string renameSource;  // nothing starts a rename yet
    std::string currentFolder;
    int32_t selectedRow = -1;
    int32_t hoverRow = -1;
    uint64_t expansionId = 0;
    CBitmap* folderPicture = nullptr;  // the bitmap cache's
    std::vector<file_item_t> entries;
    CExpansionBrowser* page = nullptr;
    CExpansionManager* manager = nullptr;
    CColor selectedColour{255, 255, 255, 255};
    CColor mouseOverColour{255, 255, 255, 255};
    CColor favouriteOnColour{255, 255, 255, 255};
    CColor favouriteOffColour{255, 255, 255, 255};
    int32_t lastClickedRow = -1;
    bool showFavourites = false;
    double scrollbarWidth = 8;
    bool dropOverlayShown = false;
    std::string dropOverlayText;
};

class CExpansionBrowser_FileItemView : public CViewContainer {
public:
    CExpansionBrowser_FileItemView(const CRect& size, CFrame* frame, CExpansionManager* manager,
                                   CExpansionBrowser* page);
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    CView* newCopy() const override { return nullptr; }

    void setExpansion(uint64_t id) { list->setExpansion(id); }
    // Takes the frame lock itself.
    void showFolder(uint64_t id, const std::string& folder, bool resetSelection);
    // The first row whose title equals the path's title, made visible.
    void selectFile(const char* path);
    void setSelectedRow(int32_t row, bool makeVisible);
    int32_t getNumRows() const { return int32_t(list->entries.size()); }

    CExpansionBrowser_FileItemView_List* list;  // the only child
};

}  // namespace Merra
