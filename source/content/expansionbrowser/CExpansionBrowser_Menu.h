#pragma once

// The bar across the top of the expansion browser page: six small buttons it draws and handles
// itself. While the expansion list shows: view mode, sort mode, favourites and search; while an
// expansion is open: back, the expansion's name, sort mode, favourites and search. Two pop-up
// menus choose the view and sort modes; every choice is saved in the settings, from which each
// new bar starts. The bar also switches the page's two lower panes, the search panel and the
// content pane. GUI thread.

#include <cstdint>
#include <functional>
#include <string>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

class CExpansion;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CExpansionBrowser;

struct MenuBarButton {
    int32_t id = 0;
    CRect rect;  // in the bar's parent's coordinates, inset by 2 on every side
    bool visible = true;
    bool hovered = false;
    bool pressed = false;
    std::function<void()> action;
};

class CExpansionBrowser_Menu : public CView {
public:
    static constexpr int32_t kBack = 0;
    static constexpr int32_t kViewMode = 1;
    static constexpr int32_t kName = 2;
    static constexpr int32_t kSortMode = 3;
    static constexpr int32_t kFavourites = 4;
    static constexpr int32_t kSearch = 5;
    static constexpr int32_t kButtons = 6;

    CExpansionBrowser_Menu(const CRect& size, CFrame* frame, CExpansionBrowser* page, CQuorvel* core);
    // Its own menus and the same actions, on this copy.
    CExpansionBrowser_Menu(const CExpansionBrowser_Menu& other);
    ~CExpansionBrowser_Menu() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // Any mouse button, on the press.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CExpansionBrowser_Menu(*this); }
    const char* getClassName() const override { return "CExpansionBrowser_Menu"; }

    // 0: the expansion list's buttons; otherwise an open expansion's.
    void setFolderMode(int32_t mode);
    void setExpansionName(CExpansion* expansion);

    // The first visible button whose rectangle holds the point, edges included; null for none.
    MenuBarButton* buttonAt(const CPoint& where);

    CCustomOptionMenu* viewModeMenu = nullptr;  // owned; never in a view tree
    CCustomOptionMenu* sortMenu = nullptr;      // owned; never in a view tree
    MenuBarButton buttons[kButtons];
    MenuBarButton* pressedButton = nullptr;
    CExpansionBrowser* page;
    CView* contentContainer = nullptr;  // not owned; set by the page
    CView* searchPanel = nullptr;       // not owned; set by the page
    bool searchShown = false;
    std::string title;
    CColor fontColor{255, 255, 255, 255};
    bool showRating = false;

private:
    void buildMenus();
    void setActions();
    void back();
    void popUp(CCustomOptionMenu* menu, const CRect& rect);
    void toggleFavourites();
    void toggleSearch();
    void showPanes(bool visible);
    void drawButton(CDrawContext* context, const MenuBarButton& button);
    void drawViewModeIndicator(CDrawContext* context, const CRect& rect);

    CQuorvel* core_;
};

}  // namespace Merra
