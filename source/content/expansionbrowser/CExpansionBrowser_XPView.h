#pragma once

// The installed expansions as tiles (or rows in list mode, or a carousel of one tile per view
// in mode 1) on the expansion browser page. A click opens the expansion in the folder area and
// fades the list out; the context menu creates, renames, publishes, verifies, shows and deletes
// user expansions through the expansion manager. The tiles change only under the frame lock,
// which the frame also holds while it paints. GUI thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDataBrowser.h"

class CExpansion;

namespace Merra {

class CBitmap;
class CCustomOptionMenu;
class CExpansionBrowser;
class Merra_TextEdit;

class CExpansionBrowser_XPView : public CDataBrowser, public IDataBrowser {
public:
    struct expansion_item_t {
        CBitmap* icon = nullptr;  // the bitmap cache's; may be null
        uint64_t id = 0;
        std::string name;
        CAnimationTimer hoverTimer;
        CAnimationTimer clickTimer;
        bool hovered = false;
        float zoom = 0;
        bool clicked = false;
    };

    // Menu tags.
    enum : int32_t { kCreate = 1, kPublish = 2, kRename = 3, kDelete = 4, kVerify = 5, kExplorer = 6 };

    static constexpr int32_t kStyle = 1038;
    static constexpr int32_t kHoverMs = 800;
    static constexpr int32_t kClickMs = 200;
    static constexpr int32_t kFadeMs = 500;
    static constexpr double kNameEditHeight = 40;

    CExpansionBrowser_XPView(const CRect& size, CFrame* frame, CExpansionBrowser* page);
    ~CExpansionBrowser_XPView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CExpansionBrowser_XPView"; }

    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser* browser) override;
    double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) override;
    double dbGetDefaultRowHeight(CDataBrowser* browser) override;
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

    // Tiles from a copy of the manager's list; under the frame lock when attached.
    void updateExpansionList();
    // Takes the page's view mode; scrolling and the carousel page restart when it changed.
    void updateViewMode();
    // An installed expansion of that id opens on the page and the list hides at once; an id
    // without a tile rebuilds the tiles once.
    void selectExpansion(uint64_t id);
    void resetAndShow();
    // The point in frame coordinates; the expansion may be null (empty space).
    void handleContext(const CPoint& where, CExpansion* expansion);

    // The grid: columns and rows for the tile count and a mode (clamped to 0..8).
    static int32_t columnsFor(int32_t count, int32_t mode);
    static int32_t rowsFor(int32_t count, int32_t mode);
    // The tile of a cell, or -1 for an empty one.
    int32_t tileAt(int32_t row, int32_t column) const;

    // The menu's actions, for the context expansion.
    void createCustomerExpansion();
    void renameExpansion();
    void removeExpansion();
    void browseExpansionFolder();
    void verifyExpansion();
    void publishExpansion();
    // Asks for the report file and writes it; a failed write is reported in a box.
    void writeVerifyReport(const std::string& name, const std::vector<std::string>& lines);
    // The name entry over the bottom of the list, or null while none was opened.
    Merra_TextEdit* getNameEdit() const { return nameEdit; }

    bool leftArrowShown = false;
    bool rightArrowShown = false;
    CRect leftArrowRect;
    CRect rightArrowRect;
    int32_t currentPage = 0;
    uint64_t selectedExpansionId = 0;
    float fade = 1.0f;
    int32_t viewMode = 0;
    CExpansionBrowser* page = nullptr;
    int32_t hoveredTile = -1;
    CColor mouseOverColour{255, 255, 255, 255};
    std::vector<expansion_item_t> tiles;
    CAnimationTimer fadeTimer;
    CCustomOptionMenu* contextMenu = nullptr;
    // The menu's expansion, kept by id: a rescan may replace the object while the menu is open.
    int64_t contextExpansionId = 0;
    bool hasContextExpansion = false;

private:
    CExpansion* contextExpansion() const;
    // The text entry over the bottom 40 pixels, pre-filled; the callback gets the confirmed text.
    void openNameEdit(const std::string& text, std::function<void(const std::string&)> confirmed);
    void closeNameEdit();
    void drawListCell(CDrawContext* context, const CRect& rect, expansion_item_t& item);
    void drawTileCell(CDrawContext* context, const CRect& rect, expansion_item_t& item);
    void drawName(CDrawContext* context, const CRect& rect, const std::string& name, double size);
    // Zoom and fade of the tile for this draw; true while anything of it still moves.
    bool animate(expansion_item_t& item);

    Merra_TextEdit* nameEdit = nullptr;
};

}  // namespace Merra
