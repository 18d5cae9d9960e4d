/*
 * Draws the bar at the top of the expansion browser and turns presses on its buttons into changes
 * of the page, the panes and the stored settings. The constructor builds two popup menus, restores
 * the saved choices and lays out the buttons, whose actions are bound to this object. A press runs
 * the action of the visible button under the mouse; menu choices go to the page and then to the
 * configuration. One flag, searchShown, decides whether the search panel or the content is
 * visible.
 */
#include "source/content/expansionbrowser/CExpansionBrowser_Menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansion.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/ExpansionBrowserNotifications.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

namespace {

constexpr uint32_t kBackGlyph = 0xE4AD;
constexpr uint32_t kSearchGlyph = 0x1F50D;
// One name serves as both the editor state key and the configuration key.
constexpr const char* kShowRatingName = "browser.show_rating";
const CColor kOutlineColour(40, 50, 60, 255);

// A decimal setting; a text that does not begin with a number reads as 0.
int32_t settingNumber(const char* key) { return int32_t(std::strtol(CConfigStore::getValue(key).c_str(), nullptr, 10)); }

// Writes through the reference that getValue returns and then saves the whole store. The longest
// int32_t text, "-2147483648", needs 12 bytes with its terminator, so the buffer has room.
void saveSettingNumber(const char* key, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    CConfigStore::getValue(key) = text;
    CConfigStore::save();
}

// Takes the colour by value, so the skin's own colour keeps its alpha.
CColor dimmed(CColor colour)
{
    colour.alpha = 200;
    return colour;
}

}  // namespace

CExpansionBrowser_Menu::CExpansionBrowser_Menu(const CRect& size, CFrame* frame, CExpansionBrowser* page_,
                                               CQuorvel* core)
    : CView(size, frame), page(page_), core_(core)
{
    // Must come first: the menus are used further down, and the handler and destructor use them
    // without a null check.
    buildMenus();
    // The page's editor is preferred and the core's is the fallback. With neither, the rating flag
    // keeps its default.
    CQuorvelEditor* editor = page ? page->editor : nullptr;
    if (!editor && core)
        editor = core->getQuorvelEditor();
    if (editor) {
        // The byte goes in holding the current flag, so if nothing is written to it showRating
        // stays as it was.
        uint8_t shown = showRating ? 1 : 0;
        editor->restoreEditorStateByte(&shown, "%s", kShowRatingName);
        showRating = shown != 0;
    }

    const double w = size.getWidth(), h = size.getHeight();
    // Offsets and widths by button id; the first two share the left slot. Every rectangle is then
    // inset by 2 on each side: at width 400 the fourth button starts at 300, is 40 wide and covers
    // 302 to 338.
    const double x[kButtons] = {0, 0, 20, w - 100, w - 60, w - 20};
    const double widths[kButtons] = {20, 20, w - 101, 40, 40, 20};
    for (int32_t i = 0; i < kButtons; ++i) {
        MenuBarButton& button = buttons[i];
        button.id = i;
        button.rect = CRect(size.left + x[i] + 2, size.top + 2, size.left + x[i] + widths[i] - 2, size.top + h - 2);
    }
    setActions();

    if (page)
        page->setViewMode(settingNumber("BrowserNumExpansions"));
    const int32_t sort = settingNumber("BrowserFileSort");
    if (page)
        page->setSortMode(sort);
    // The stored number is used as page sort mode, entry tag and menu position alike, so the
    // entries in buildMenus must stay in tag order starting at 0.
    sortMenu->setCurrent(sort);
    fontColor = getSkinFile()->getColor("browser.menu.font.color");

    // The menus are in no view tree: nothing else lets go of the frame they were given.
    setHandler(Notify::EditorWillBeClosed, [this](CBaseObject*, const char*) {
        viewModeMenu->setFrame(nullptr);
        sortMenu->setFrame(nullptr);
        return CMessageResult(0);
    });
}

// The panes, page and core are shared with the source object, while the menus are built anew,
// because each object releases its own pair in the destructor.
CExpansionBrowser_Menu::CExpansionBrowser_Menu(const CExpansionBrowser_Menu& other)
    : CView(other), page(other.page), contentContainer(other.contentContainer), searchPanel(other.searchPanel),
      searchShown(other.searchShown), title(other.title), fontColor(other.fontColor), showRating(other.showRating),
      core_(other.core_)
{
    buildMenus();
    sortMenu->setCurrent(other.sortMenu->getCurrentIndex(true));
    for (int32_t i = 0; i < kButtons; ++i) {
        buttons[i] = other.buttons[i];
        // Mouse state belongs to the bar under the pointer, so a copy starts with no button lit or
        // held.
        buttons[i].hovered = buttons[i].pressed = false;
    }
    // The actions reach this copy, not the original.
    setActions();
    setHandler(Notify::EditorWillBeClosed, [this](CBaseObject*, const char*) {
        viewModeMenu->setFrame(nullptr);
        sortMenu->setFrame(nullptr);
        return CMessageResult(0);
    });
}

// The select callbacks capture this object. They are cleared before the reference is dropped, so a
// menu that someone else still holds cannot call into a destroyed bar.
CExpansionBrowser_Menu::~CExpansionBrowser_Menu()
{
    for (CCustomOptionMenu* menu : {viewModeMenu, sortMenu}) {
        menu->closePopup();
        menu->setSelectCallback(nullptr);
        menu->forget();
    }
}

void CExpansionBrowser_Menu::buildMenus()
{
    viewModeMenu = new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0);
    viewModeMenu->addEntry("List")->setTag(0);
    viewModeMenu->addSeparator();
    // The tag is the number per row, with 0 for the list, and is handed unchanged to setViewMode
    // and to the settings.
    for (int32_t perRow = 1; perRow <= 8; ++perRow) {
        char text[24];
        std::snprintf(text, sizeof(text), "%d per row", perRow);
        viewModeMenu->addEntry(text)->setTag(perRow);
    }
    // A null item means there is no choice to apply. A real one is saved even when there is no
    // page to show it.
    viewModeMenu->setSelectCallback([this](CMenuItem* item) {
        if (!item)
            return;
        if (page)
            page->setViewMode(item->getTag());
        saveSettingNumber("BrowserNumExpansions", item->getTag());
    });

    sortMenu = new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0);
    sortMenu->addEntry("Category")->setTag(0);
    sortMenu->addEntry("Alphabetic")->setTag(1);
    sortMenu->setSelectCallback([this](CMenuItem* item) {
        if (!item)
            return;
        if (page)
            page->setSortMode(item->getTag());
        saveSettingNumber("BrowserFileSort", item->getTag());
    });
}

// Binds the actions to this object, so it has to run after buttons are copied from another bar.
// The menu actions read the button rectangle when pressed, not when bound. The name is plain text
// and has no action.
void CExpansionBrowser_Menu::setActions()
{
    buttons[kBack].action = [this] { back(); };
    buttons[kViewMode].action = [this] { popUp(viewModeMenu, buttons[kViewMode].rect); };
    buttons[kName].action = nullptr;
    buttons[kSortMode].action = [this] { popUp(sortMenu, buttons[kSortMode].rect); };
    buttons[kFavourites].action = [this] { toggleFavourites(); };
    buttons[kSearch].action = [this] { toggleSearch(); };
}

// Works in two stages: with the search open, a press closes it and brings the content back, and
// the next press returns to the expansion list.
void CExpansionBrowser_Menu::back()
{
    if (searchShown) {
        searchShown = false;
        if (searchPanel)
            searchPanel->setVisible(false);
        if (contentContainer)
            contentContainer->setVisible(true);
    } else if (page) {
        page->showExpansionList();
    }
}

// The rectangle is copied because the conversion to frame coordinates changes it in place. The
// frame and position have to be set before the popup opens, as the menu belongs to no view that
// could supply them.
void CExpansionBrowser_Menu::popUp(CCustomOptionMenu* menu, const CRect& rect)
{
    CRect where = rect;
    convertRectToAncestor(getFrame(), this, where);
    menu->setFrame(getFrame());
    menu->setViewSize(where, true);
    menu->popup();
}

// Flips the flag and records it twice, as a byte in the editor state and as "true" or "false" in
// the configuration. The editor is notified after its byte is stored, so a listener that reads the
// state finds the new value.
void CExpansionBrowser_Menu::toggleFavourites()
{
    showRating = !showRating;
    CQuorvelEditor* editor = page ? page->editor : nullptr;
    if (!editor && core_)
        editor = core_->getQuorvelEditor();
    if (editor) {
        const uint8_t shown = showRating ? 1 : 0;
        editor->storeEditorStateByte(&shown, "%s", kShowRatingName);
        editor->notify(Notify::ShowRatingChanged);
    }
    CConfigStore::getValue(kShowRatingName) = showRating ? "true" : "false";
    CConfigStore::save();
}

void CExpansionBrowser_Menu::toggleSearch()
{
    searchShown = !searchShown;
    if (searchPanel)
        searchPanel->setVisible(searchShown);
    if (contentContainer)
        contentContainer->setVisible(!searchShown);
}

// Applies the visibility of the bar's surroundings to the panes. Hiding turns both off but leaves
// searchShown alone, so showing again brings back the pane that was open.
void CExpansionBrowser_Menu::showPanes(bool visible)
{
    if (searchPanel)
        searchPanel->setVisible(searchShown && visible);
    if (contentContainer)
        contentContainer->setVisible(!searchShown && visible);
}

// Mode 0 offers the view mode button; other values replace it with the back button and the
// expansion name. The sort, favourites and search buttons are unaffected.
void CExpansionBrowser_Menu::setFolderMode(int32_t mode)
{
    buttons[kBack].visible = mode != 0;
    buttons[kName].visible = mode != 0;
    buttons[kViewMode].visible = mode == 0;
}

void CExpansionBrowser_Menu::setExpansionName(CExpansion* expansion) { title = expansion ? expansion->infoName : ""; }

MenuBarButton* CExpansionBrowser_Menu::buttonAt(const CPoint& where)
{
    for (MenuBarButton& button : buttons) {
        const CRect& r = button.rect;
        // Hidden buttons are skipped, so a shared slot answers for the one that is shown. The
        // edges count as inside, and where rectangles meet the lower id wins.
        if (button.visible && where.x >= r.left && where.x <= r.right && where.y >= r.top && where.y <= r.bottom)
            return &button;
    }
    return nullptr;
}

// Actions run on the press, not on the release. The button is remembered so that onMouseUp can
// clear its pressed state wherever the pointer has gone by then.
CMouseEventResult CExpansionBrowser_Menu::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    pressedButton = buttonAt(where);
    if (pressedButton) {
        pressedButton->pressed = true;
        if (pressedButton->action) {
            // The action may open a menu that takes the mouse; keep a copy running.
            const std::function<void()> action = pressedButton->action;
            action();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CExpansionBrowser_Menu::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    // Comparing addresses leaves at most one button lit, and none when the pointer is between
    // buttons.
    const MenuBarButton* under = buttonAt(where);
    for (MenuBarButton& button : buttons)
        button.hovered = &button == under;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CExpansionBrowser_Menu::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (pressedButton) {
        pressedButton->pressed = false;
        pressedButton = nullptr;
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CExpansionBrowser_Menu::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    for (MenuBarButton& button : buttons)
        button.hovered = false;
    setDirty(true);
    return kMouseEventHandled;
}

bool CExpansionBrowser_Menu::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CExpansionBrowser_Menu") == 0 || std::strcmp(className, "CView") == 0);
}

CMessageResult CExpansionBrowser_Menu::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ShowSeachMessageFromInfoPage) {
        if (buttons[kSearch].action) {
            // Clearing the flag first makes the toggle end with the search open, even if it was
            // open already.
            searchShown = false;
            buttons[kSearch].action();
        }
    } else if (message == kContainerVisibilityChanged) {
        // A sender that is not a view gives null here and counts as hidden, so both panes go off.
        const auto* view = dynamic_cast<const CView*>(sender);
        showPanes(view && view->isVisibleInHierarchy());
    }
    return CView::notify(sender, message);
}

// ---- Drawing ----------------------------------------------------------------------------------

void CExpansionBrowser_Menu::drawViewModeIndicator(CDrawContext* context, const CRect& rect)
{
    // Without a page the indicator falls back to the list form, and the clamp keeps the grid
    // within 8 by 8.
    const int32_t m = std::clamp(page ? page->viewMode : 0, 0, 8);
    if (m == 0) {
        // Size 12 unless the narrow button needs it smaller to show the whole word.
        double size = 12;
        context->setFont(&kFontOswald, size, 0);
        // The font is set again after each step because the width is measured with the context's
        // current font. The loop stops at size 6 even if the word is still too wide.
        while (size > 6 && context->getStringWidth("LIST") > rect.getWidth()) {
            size -= 1;
            context->setFont(&kFontOswald, size, 0);
        }
        context->setFontColor(CColor(255, 255, 255, 255));
        context->drawString("LIST", rect, true, kCenterText);
        return;
    }
    if (m == 1) {
        context->drawRect(CRect(rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4), kDrawFilled);
        return;
    }
    // An m by m grid leaves one unit around and between the squares. For m = 3 in a width of 16
    // the side is (16 - 4) / 3 = 4, with squares starting at 1, 6 and 11. For m = 8 the division
    // gives 0, and the minimum of 1 keeps them visible.
    const auto side = std::max(1, int32_t((rect.right - (m + 1) - rect.left) / m));
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < m; ++j) {
            const double left = rect.left + 1 + i * (side + 1), top = rect.top + 1 + j * (side + 1);
            context->drawRect(CRect(left, top, left + side, top + side), kDrawFilled);
        }
}

void CExpansionBrowser_Menu::drawButton(CDrawContext* context, const MenuBarButton& button)
{
    CSkinFile* skin = getSkinFile();
    const CRect& rect = button.rect;
    const double textSize = rect.getHeight();
    switch (button.id) {
    case kBack: {
        // A hovered back button gets the lighter grey.
        const uint8_t grey = button.hovered ? 160 : 80;
        context->setFillColor(CColor(grey, grey, grey, 255));
        context->drawRect(rect, kDrawFilled);
        context->setFontColor(fontColor);
        drawIconGlyph(context, rect, 24, kBackGlyph, true);
        break;
    }
    case kViewMode:
        context->setLineWidth(1);
        context->setFrameColor(kOutlineColour);
        context->drawRoundRect(rect, 3, kDrawStroked);
        // This fill colour is for the blocks of the indicator; its "LIST" text sets a colour of
        // its own.
        context->setFillColor(CColor(255, 255, 255, 200));
        drawViewModeIndicator(context, rect);
        break;
    case kName:
        context->setFont(&kFontOswald, textSize, 1);
        context->setFontColor(fontColor);
        context->drawString(title.c_str(), rect, true, kCenterText);
        break;
    case kSortMode:
        context->setLineWidth(0.5);
        context->setFrameColor(kOutlineColour);
        context->drawRoundRect(rect, 3, kDrawStroked);
        context->setFont(&kFontOswald, textSize, 1);
        context->setFontColor(fontColor);
        // The label names the active sorting, not the one a press would choose. Without a page it
        // reads "ABC".
        context->drawString(page && page->sortMode == 0 ? "CAT" : "ABC", rect, true, kCenterText);
        break;
    case kFavourites:
        context->setFont(&kFontOswald, textSize, 1);
        context->setFontColor(showRating ? skin->kDisplayTextColor : dimmed(skin->kDisplayTextColorDARK));
        context->drawString("FAV", rect, true, kCenterText);
        break;
    case kSearch: {
        // The black glyph, one unit down and right, is drawn first so that the coloured one covers
        // it and leaves a shadow edge.
        const CRect shadow(rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1);
        context->setFontColor(CColor(0, 0, 0, 255));
        drawIconGlyph(context, shadow, 24, kSearchGlyph, true);
        context->setFontColor(searchShown ? skin->kDisplayTextColor : dimmed(skin->kDisplayTextColorDARK));
        drawIconGlyph(context, rect, 24, kSearchGlyph, true);
        break;
    }
    default:
        break;
    }
}

void CExpansionBrowser_Menu::draw(CDrawContext* context)
{
    // Without a context there is nothing to paint, but the dirty flag is still cleared.
    if (!context) {
        setDirty(false);
        return;
    }
    for (const MenuBarButton& button : buttons)
        if (button.visible)
            drawButton(context, button);
    // The closing line runs along the bottom edge of the whole view, after the buttons so that it
    // lies over them.
    context->setLineWidth(1);
    context->setFrameColor(getSkinFile()->kDisplayColor2);
    context->drawLine(viewSize_.left, viewSize_.bottom, viewSize_.right, viewSize_.bottom);
    setDirty(false);
}

}  // namespace Merra
