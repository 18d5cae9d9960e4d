#pragma once

// An opened expansion on the expansion browser page: its preset folders in a narrow column, each
// with its picture or a two-letter badge, and the chosen folder's presets beside them. Rows
// change under the frame lock, which is re-entrant. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_CViewContainer.h"

class CExpansion;
class CExpansionManager;

namespace Merra {

class CBitmap;
class CExpansionBrowser;
class CExpansionBrowser_FileItemView;

class CExpansionBrowser_FolderView : public CDataBrowser, public IDataBrowser {
public:
    struct folder_item_t {
        CBitmap* icon = nullptr;  // the bitmap cache's
        uint64_t expansionId = 0;
        std::string name;
        CAnimationTimer hoverTimer;
        CAnimationTimer clickTimer;
        bool hovered = false;
        float zoom = 0;
    };

    static constexpr double kWidth = 120;
    static constexpr int32_t kMinRowHeight = 30;

    CExpansionBrowser_FolderView(const CRect& size, CFrame* frame, CExpansionManager* manager,
                                 CExpansionBrowser* page);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CExpansionBrowser_FolderView"; }

    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser*) override { return 1; }
    double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) override;
    double dbGetDefaultRowHeight(CDataBrowser*) override { return rowHeight; }
    void dbDrawHeader(CDrawContext*, const CRect&, int32_t, int32_t, CDataBrowser*) override {}
    void dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t flags,
                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDownOutside(const CPoint& where, const CButtonState& buttons,
                                           CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseExited(const CPoint& where, const CButtonState& buttons, CDataBrowser* browser) override;
    void dbSelectionChanged(CDataBrowser* browser) override;

    // Rows of the expansion's folders that have a picture, in natural order; none without one.
    void fillFolderList(CExpansion* expansion);
    void setExpansion(CExpansion* expansion);
    void showFile(const char* reference);
    void stepFolder(int32_t direction);
    const folder_item_t* selectedFolder() const;

    CExpansionManager* manager = nullptr;
    CExpansionBrowser_FileItemView* fileItemView = nullptr;
    uint64_t currentExpansionId = 0;
    int32_t hoveredRow = -1;
    int32_t selectedRow = -1;
    std::vector<folder_item_t> rows;
    int32_t rowHeight = kMinRowHeight;
    CColor rowFontColour{255, 255, 255, 255};
    float rowFontSize = 12;
    int32_t rowFontStyle = 0;
    CColor iconColour{255, 255, 255, 255};
    CColor selectedTopColour{255, 255, 255, 255};
    CColor selectedBottomColour{255, 255, 255, 255};
};

// One opened expansion's folders and presets; hidden when built.
class CExpansionBrowser_FolderViewContainer : public CViewContainer {
public:
    CExpansionBrowser_FolderViewContainer(const CRect& size, CFrame* frame, CExpansionManager* manager,
                                          CExpansionBrowser* page);
    CView* newCopy() const override { return nullptr; }

    // The page shows the container itself.
    void setExpansion(CExpansion* expansion);
    // Selects the folder that holds the reference and the file in it.
    void showFile(const char* reference);
    // The next (+1) or previous (-1) folder, wrapping, with its first or last file selected.
    void stepFolder(int32_t direction);
    void hide();

    CExpansionManager* manager;
    CExpansionBrowser* page;
    CExpansionBrowser_FolderView* folderView = nullptr;
    CExpansionBrowser_FileItemView* fileItemView = nullptr;
};

}  // namespace Merra
