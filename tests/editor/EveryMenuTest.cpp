// Every drop-down menu of the open editor over the factory skin, opened where its page shows it
// on each tab of each tab view: the pop-up and each of its sub-menus lie inside the window (a taller list
// scrolls inside it), every entry's text stands out from its ground, and Escape closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CenterAreaFixtures.h"
#include "EditorTabWalk.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "source/editor/CDynamicTabView.h"

namespace everymenutest {

using Merra::CCustomOptionMenu;
using Merra::CMenuItem;
using Merra::CRect;
using Merra::MenuView;

constexpr uint32_t kEscapeKeysym = 0xff1b;
// Small anti-aliased text never reaches its full colour on every pixel; dark grey on black or
// white on light grey stay far below this.
constexpr double kLeastContrast = 3.0;

void collectMenus(Merra::CView* view, std::vector<CCustomOptionMenu*>& menus)
{
    if (!view || !view->isVisible())
        return;
    if (auto* menu = dynamic_cast<CCustomOptionMenu*>(view)) {
        menus.push_back(menu);
        return;
    }
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectMenus(container->getView(i), menus);
}

double relativeLuminance(const uint8_t* p)
{
    const auto channel = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
}

// The contrast of an entry: its ground is the median luminance of its rectangle, its ink the
// pixel farthest from that.
double entryContrast(const testsupport::RgbaImage& image, const CRect& r)
{
    std::vector<double> values;
    for (int y = std::max(0, int(r.top) + 1); y < std::min(image.height, int(r.bottom) - 1); ++y)
        for (int x = std::max(0, int(r.left) + 1); x < std::min(image.width, int(r.right) - 1); ++x)
            values.push_back(relativeLuminance(image.at(x, y)));
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    const double ground = values[values.size() / 2];
    const auto [darkest, brightest] = std::minmax_element(values.begin(), values.end());
    const double ink = brightest[0] - ground > ground - darkest[0] ? brightest[0] : darkest[0];
    return (std::max(ink, ground) + 0.05) / (std::min(ink, ground) + 0.05);
}

class EveryMenuTest : public centerareatest::CenterAreaTest {
protected:
    void pressEscape()
    {
        gui::RawInput input;
        input.type = gui::RawInput::kKeyPress;
        input.keysym = kEscapeKeysym;
        input.timeMs = 0;
        fake->script(world->native()->handle(), input);
        fake->pump();
    }
    static MenuView* topView(CCustomOptionMenu* menu)
    {
        Merra::CMenuContainer* container = menu->getOpenContainer();
        if (!container || container->getNbViews() < 1)
            return nullptr;
        return dynamic_cast<MenuView*>(container->getView(0));
    }
    // Checks one open list and, through a hover on each, every sub-menu of it down to depth 3.
    void checkList(MenuView* view, const std::string& path, int depth)
    {
        SCOPED_TRACE(path);
        const CRect window = frame()->getViewSize();
        const CRect& shown = view->getViewSize();
        EXPECT_GE(shown.left, window.left);
        EXPECT_GE(shown.top, window.top);
        EXPECT_LE(shown.right, window.right);
        EXPECT_LE(shown.bottom, window.bottom);
        // A list taller than the room it was given scrolls: its last entry can be reached.
        const double room = shown.getHeight() - 4;
        if (view->getContentHeight() > room + 0.5) {
            const CMenuItem* last = view->getColumns().empty() || view->getColumns()[0].items.empty()
                                        ? nullptr
                                        : view->getColumns()[0].items.back()->item;
            Merra::CPoint inside(shown.left + 10, shown.top + 10);
            view->onWheelAxis(inside, 0, -1000.0f, Merra::CButtonState());
            EXPECT_FLOAT_EQ(view->getScrollTarget(), 1.0f) << "scrolls to " << (last ? last->getTitle() : "");
            view->onWheelAxis(inside, 0, 1000.0f, Merra::CButtonState());
        }
        const testsupport::RgbaImage image = drawOpenLists(view);
        ++listsChecked;
        std::vector<MenuView::ItemRecord*> subMenus;
        for (const MenuView::Column& column : view->getColumns())
            for (MenuView::ItemRecord* record : column.items) {
                const CMenuItem* item = record->item;
                if (record->item->getSubmenu())
                    subMenus.push_back(record);
                const std::string title = item->getTitle() ? item->getTitle() : "";
                if (item->isSeparator() || item->isColumnBreak() || !item->isEnabled() || title.empty() ||
                    title == "-" || record->rect.bottom > shown.bottom || record->rect.top < shown.top)
                    continue;
                const double contrast = entryContrast(image, record->rect);
                EXPECT_GE(contrast, kLeastContrast) << "entry \"" << title << "\"";
                ++entriesChecked;
            }
        if (depth >= 3)
            return;
        for (MenuView::ItemRecord* record : subMenus) {
            Merra::CPoint centre((record->rect.left + record->rect.right) / 2,
                                 (record->rect.top + record->rect.bottom) / 2);
            if (centre.y > shown.bottom || centre.y < shown.top)
                continue;
            view->onMouseMoved(centre, Merra::CButtonState());
            MenuView* sub = view->getOpenSubView();
            if (!sub)
                continue;
            checkList(sub, path + " > " + (record->item->getTitle() ? record->item->getTitle() : ""), depth + 1);
        }
    }
    // The open lists alone, as the editor's context draws them over the page.
    testsupport::RgbaImage drawOpenLists(MenuView* innermost)
    {
        std::vector<MenuView*> chain;
        for (MenuView* v = innermost; v; v = v->getParentMenuView())
            chain.insert(chain.begin(), v);
        return centerareatest::drawOnCanvas(frame(), 1.0, [&chain](Merra::CDrawContext& context) {
            for (MenuView* v : chain)
                v->draw(&context);
        });
    }

    // Every shown menu not checked before: opened, checked and closed with Escape.
    void checkShownMenus(const std::string& where)
    {
        std::vector<CCustomOptionMenu*> menus;
        collectMenus(frame(), menus);
        for (CCustomOptionMenu* menu : menus) {
            if (!menu->isVisibleInHierarchy() || !seenMenus.insert(menu).second)
                continue;
            const CRect at = centerareatest::rectInFrame(menu);
            const std::string name = std::string(menu->getClassName()) + " at (" + std::to_string(int(at.left)) +
                                     ", " + std::to_string(int(at.top)) + ") on " + where;
            SCOPED_TRACE(name);
            menu->popup();
            MenuView* view = topView(menu);
            if (!view)
                continue;  // an empty list opens nothing
            ++opened;
            checkList(view, name, 0);
            pressEscape();
            EXPECT_EQ(menu->getOpenContainer(), nullptr) << "Escape leaves it open";
            EXPECT_EQ(frame()->getModalView(), nullptr);
            if (menu->getOpenContainer())
                menu->closePopup();
        }
    }

    std::set<CCustomOptionMenu*> seenMenus;
    int opened = 0;
    int listsChecked = 0;
    int entriesChecked = 0;
};

TEST_F(EveryMenuTest, EachMenuOnEachTabOfEachPageFitsTheWindowReadsClearlyAndClosesOnEscape)
{
    ASSERT_NE(editor()->pages.centerTabs, nullptr);
    editortabwalk::TabWalk([this] { fake->pump(); }, [this](const std::string& where) { checkShownMenus(where); })
        .run(frame());
    EXPECT_GE(opened, 40) << "the pages' menus were not found";
    EXPECT_GT(entriesChecked, 400);
    RecordProperty("menus", opened);
    RecordProperty("lists", listsChecked);
}

}  // namespace everymenutest
