// Every menu of the open editor over the factory skin, on each tab of each tab view: the drop-down
// menus opened where their page shows them, and the context menus and native pop-ups that a right
// click on each shown view or a press on a menu button opens. The pop-up and each of its sub-menus
// lie inside the window (a taller list scrolls inside it), a native one covers its ground, every
// entry's text stands out from its ground, and Escape closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "source/editor/CDynamicTabViewTabBar.h"
#include "source/editor/CSaveButton.h"
#include "source/editor/fx/CFXListView.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/editor/routing/CRouteHeader.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/PopupScreenFake.h"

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

// A channel's linear light, worked out once for each of its 256 values: a power per pixel and
// channel took a tenth of the walk's time.
double linearChannel(uint8_t c)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            table[size_t(i)] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return linear[c];
}

double relativeLuminance(const uint8_t* p)
{
    return 0.2126 * linearChannel(p[0]) + 0.7152 * linearChannel(p[1]) + 0.0722 * linearChannel(p[2]);
}

// The contrast of an entry: its ground is the median luminance of its rectangle, its ink the
// pixel farthest from that.
double entryContrast(const testsupport::RgbaImage& image, const CRect& r)
{
    std::vector<double> values;
    values.reserve(size_t(std::max(0.0, r.getWidth())) * size_t(std::max(0.0, r.getHeight())));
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

// A point to press, with what it is for the failure messages.
struct ClickTarget {
    Merra::CPoint at;
    uint32_t button;
    std::string name;
};

// A rectangle given in a view's own coordinates (those of its size), in the frame's.
CRect inFrameOf(const Merra::CView* view, CRect r)
{
    const CRect frameRect = centerareatest::rectInFrame(view);
    r.offset(Merra::CPoint(frameRect.left - view->getViewSize().left, frameRect.top - view->getViewSize().top));
    return r;
}

Merra::CPoint centreOf(const CRect& r) { return Merra::CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2)); }

// The buttons that open a menu on a press, and the parts of views that open one on a right click
// away from their centre: the tabs, the effect slots' names.
void addMenuButtons(Merra::CView* view, std::vector<ClickTarget>& targets)
{
    const std::string name = view->getClassName();
    if (dynamic_cast<CSaveButton*>(view))
        targets.push_back({centreOf(centerareatest::rectInFrame(view)), 1, name});
    if (auto* header = dynamic_cast<Merra::CRouteHeader*>(view))
        targets.push_back({centreOf(inFrameOf(view, header->getAddRect())), 1, name + " add"});
    if (auto* list = dynamic_cast<Merra::CFXListView*>(view))
        for (int32_t row = 0; row < Merra::CFXListView::kNumRows; ++row)
            targets.push_back({centreOf(inFrameOf(view, list->getRow(row).name)), 3,
                               name + " slot " + std::to_string(row + 1)});
    if (auto* bar = dynamic_cast<CDynamicTabViewTabBar*>(view)) {
        const CRect barRect = centerareatest::rectInFrame(view);
        for (size_t tab = 0; tab < bar->getTabRects().size(); ++tab) {
            CRect r = bar->getTabRects()[tab];
            r.offset(Merra::CPoint(barRect.left, barRect.top));
            targets.push_back({centreOf(r), 3, name + " tab " + std::to_string(tab)});
        }
    }
}

// A right click on the centre of each shown view, and the presses of addMenuButtons.
void collectClickTargets(Merra::CView* view, const CRect& window, std::set<Merra::CView*>& clicked,
                         std::vector<ClickTarget>& targets)
{
    if (!view || !view->isVisible() || !view->isVisibleInHierarchy())
        return;
    if (clicked.insert(view).second) {
        const CRect r = centerareatest::rectInFrame(view);
        const Merra::CPoint centre = centreOf(r);
        // The drop-down menus are opened on their own.
        if (r.getWidth() > 0 && r.getHeight() > 0 && window.pointInside(centre) && !dynamic_cast<CCustomOptionMenu*>(view))
            targets.push_back({centre, 3, view->getClassName()});
        addMenuButtons(view, targets);
    }
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectClickTargets(container->getView(i), window, clicked, targets);
}

class EveryMenuTest : public centerareatest::CenterAreaTest {
protected:
    std::unique_ptr<gui::FakeWindowSystem> makeWindowSystem() override
    {
        auto system = std::make_unique<testsupport::PopupScreenFake>();
        screen = system.get();
        return system;
    }
    void SetUp() override
    {
        CenterAreaTest::SetUp();
        const CRect window = frame()->getViewSize();
        // The screen is the window: a native pop-up has to fit in the window too.
        screen->setScreenSize(int(window.getWidth()), int(window.getHeight()));
        screen->setInspector([this](const testsupport::OpenPopupLevel& level) { checkNativeLevel(level); });
    }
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
        // Read before the sub-menus below draw theirs into the same picture.
        const testsupport::RgbaImage& image = drawOpenLists(view);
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
    // The open lists alone, as the editor's context draws them over the page, in one picture of
    // the window's size that each list's drawing reuses.
    const testsupport::RgbaImage& drawOpenLists(MenuView* innermost)
    {
        std::vector<MenuView*> chain;
        for (MenuView* v = innermost; v; v = v->getParentMenuView())
            chain.insert(chain.begin(), v);
        centerareatest::drawOnCanvas(
            frame(), 1.0,
            [&chain](Merra::CDrawContext& context) {
                for (MenuView* v : chain)
                    v->draw(&context);
            },
            listsPicture);
        return listsPicture;
    }

    // A level of a native pop-up as it opens: on the screen, opaque, its entries readable; the
    // first level then has each sub-menu opened in turn and is closed with Escape.
    void checkNativeLevel(const testsupport::OpenPopupLevel& level)
    {
        SCOPED_TRACE("native pop-up level " + std::to_string(level.level) + " of " + pressed);
        const CRect window = frame()->getViewSize();
        EXPECT_GE(level.x, 0);
        EXPECT_GE(level.y, 0);
        EXPECT_LE(level.x + level.width, window.getWidth());
        EXPECT_LE(level.y + level.height, window.getHeight());
        ++nativeLevels;
        ASSERT_EQ(level.picture.width, level.width);
        ASSERT_EQ(level.picture.height, level.height);
        int seeThrough = 0;
        for (size_t i = 3; i < level.picture.pixels.size(); i += 4)
            seeThrough += level.picture.pixels[i] != 255;
        EXPECT_EQ(seeThrough, 0) << "pixels the page shows through";
        bool hasSubMenus = false;
        for (size_t i = 0; i < level.items->size(); ++i) {
            const gui::PopupItem& item = (*level.items)[i];
            hasSubMenus = hasSubMenus || item.hasSubMenu;
            if (item.separator || item.grayed || item.disabled || item.text.empty())
                continue;
            const gui::PopupBox& box = level.layout.boxes[i];
            const double contrast =
                entryContrast(level.picture, CRect(box.left, box.top, box.right, box.bottom));
            EXPECT_GE(contrast, kLeastContrast) << "entry " << i;
            ++entriesChecked;
        }
        if (level.level != 0)
            return;
        for (size_t i = 0; i < level.items->size(); ++i)
            if ((*level.items)[i].hasSubMenu)
                screen->hoverEntry(level, i);
        // Escape closes the open sub-menu, then the menu.
        screen->pressEscape(level.handle);
        if (hasSubMenus)
            screen->pressEscape(level.handle);
    }

    // Presses each target: a menu it opens in the frame is checked and closed with Escape; a
    // native one is checked while it is open.
    void pressEachTarget(const std::vector<ClickTarget>& targets, const std::string& where)
    {
        for (const ClickTarget& target : targets) {
            pressed = target.name + " at (" + std::to_string(int(target.at.x)) + ", " +
                      std::to_string(int(target.at.y)) + ") on " + where;
            SCOPED_TRACE(pressed);
            const int nativeBefore = screen->menusShown();
            click(target.at, target.button);
            nativeOpened += screen->menusShown() - nativeBefore;
            auto* container = dynamic_cast<Merra::CMenuContainer*>(frame()->getModalView());
            if (!container)
                continue;
            if (auto* view = container->getNbViews() > 0 ? dynamic_cast<MenuView*>(container->getView(0)) : nullptr) {
                ++contextOpened;
                checkList(view, pressed, 0);
            }
            pressEscape();
            EXPECT_EQ(frame()->getModalView(), nullptr) << "Escape leaves it open";
            if (frame()->getModalView())
                frame()->setModalView(nullptr);
        }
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
        std::vector<ClickTarget> targets;
        collectClickTargets(frame(), frame()->getViewSize(), clickedViews, targets);
        pressEachTarget(targets, where);
    }

    testsupport::PopupScreenFake* screen = nullptr;
    std::set<CCustomOptionMenu*> seenMenus;
    std::set<Merra::CView*> clickedViews;
    std::string pressed;  // what opened the native pop-up being checked
    int nativeOpened = 0, nativeLevels = 0, contextOpened = 0;
    int opened = 0;
    int listsChecked = 0;
    testsupport::RgbaImage listsPicture;
    int entriesChecked = 0;
};

ModMatrix::CModPageListView* findMatrixList(Merra::CView* view)
{
    if (auto* list = dynamic_cast<ModMatrix::CModPageListView*>(view))
        return list;
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            if (auto* found = findMatrixList(container->getView(i)))
                return found;
    return nullptr;
}

// The matrix's target menu, opened from a slot on its page: its "Filter 1" group, opened low on
// the window, has to move up until its last entry lies on the page.
TEST_F(EveryMenuTest, TheMatrixTargetMenuAndItsFilterGroupFitTheWindowWithTheirLastEntries)
{
    CModHandler* matrix = core().getModHandler();
    int32_t filterGroup = -1;
    for (int32_t g = 0; g < matrix->getNumTargetGroups() && filterGroup < 0; ++g)
        if (const ModGroup* group = matrix->getTargetGroup(g); group && group->name == "Filter 1")
            filterGroup = g;
    ASSERT_GE(filterGroup, 0) << "no target group \"Filter 1\"";
    const int32_t filterSize = matrix->getTargetGroupSize(filterGroup);
    const std::string lastFilterTarget = matrix->getGroupTargetDisplayName(filterGroup, filterSize - 1);
    matrix->setSlotSource(0, matrix->findSourceIndexByName("MMX_LFO_1"));
    matrix->setSlotTarget(0, matrix->getGroupTargetIndex(filterGroup, 0));
    matrix->rebuildRouteTable();

    ModMatrix::CModPageListView* list = findMatrixList(frame());
    ASSERT_NE(list, nullptr);
    std::vector<CDynamicTabView*> tabViews;
    editortabwalk::collectTabViews(frame(), tabViews);
    for (CDynamicTabView* tabs : tabViews)
        for (size_t tab = 0; tab < tabs->getOrder().size() && !list->isVisibleInHierarchy(); ++tab) {
            tabs->selectTab(int32_t(tab));
            fake->pump();
        }
    ASSERT_TRUE(list->isVisibleInHierarchy()) << "the matrix page was not found";
    list->getModel()->updateRows(true);
    fake->pump();

    // Each level opened is checked as every native pop-up is; the texts of the sub-menus are kept.
    std::set<std::string> subMenuTexts;
    int lastFilterBottom = -1;
    screen->setInspector([&](const testsupport::OpenPopupLevel& level) {
        if (level.level > 0)
            for (size_t i = 0; i < level.items->size(); ++i) {
                const std::u16string& text = (*level.items)[i].text;
                subMenuTexts.insert(std::string(text.begin(), text.end()));
                if (std::string(text.begin(), text.end()) == lastFilterTarget)
                    lastFilterBottom = level.y + level.layout.boxes[i].bottom;
            }
        checkNativeLevel(level);
    });
    pressed = "the matrix slot's target";
    const int before = screen->menusShown();
    list->getModel()->popupCellMenu(1, 1, list->getCellBounds(1, 0), list);
    fake->pump();
    EXPECT_EQ(screen->menusShown(), before + 1);
    EXPECT_EQ(screen->stuckLoops(), 0) << "Escape did not close it";
    EXPECT_EQ(subMenuTexts.count(lastFilterTarget), 1u) << "the \"Filter 1\" group's last entry was not shown";
    EXPECT_GT(lastFilterBottom, 0);
    EXPECT_LE(lastFilterBottom, int(frame()->getViewSize().getHeight())) << lastFilterTarget;
}

TEST_F(EveryMenuTest, EachMenuOnEachTabOfEachPageFitsTheWindowReadsClearlyAndClosesOnEscape)
{
    ASSERT_NE(editor()->pages.centerTabs, nullptr);
    editortabwalk::TabWalk([this] { fake->pump(); }, [this](const std::string& where) { checkShownMenus(where); })
        .run(frame());
    EXPECT_GE(opened, 40) << "the pages' menus were not found";
    EXPECT_GT(entriesChecked, 400);
    EXPECT_GE(contextOpened, 4) << "the right-click menus were not found";
    EXPECT_GE(nativeOpened, 1) << "no native pop-up was opened";
    EXPECT_EQ(screen->stuckLoops(), 0) << "a native pop-up that Escape did not close";
    RecordProperty("menus", opened);
    RecordProperty("context menus", contextOpened);
    RecordProperty("native menus", nativeOpened);
    RecordProperty("native levels", nativeLevels);
    RecordProperty("lists", listsChecked);
}

}  // namespace everymenutest
