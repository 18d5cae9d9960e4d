#pragma once

// The effect page as the opened editor builds it over the built factory skin, with a core whose
// effect host holds the slots: the bus editors found by bus, a bus's tab shown, points of a
// slot list's rows in window pixels, and input scripted as window events.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../CenterAreaFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/fx/CFXBusEditorContainer.h"
#include "source/editor/fx/CFXBusRouteControl.h"
#include "source/editor/fx/CFXEditorContainer.h"
#include "source/editor/fx/CFXListView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/fx/CFXManager.h"

namespace fxpagetest {

using Merra::CPoint;
using Merra::CRect;

// The position of the menu's entry with the tag, titles and separators left out; -1 when none.
inline int32_t positionOfTag(Merra::CCustomOptionMenu* menu, int32_t tag)
{
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (!menu->getEntry(i)->isTitle() && !menu->getEntry(i)->isSeparator() && menu->getEntry(i)->getTag() == tag)
            return i;
    return -1;
}

class FXPageTest : public centerareatest::CenterAreaTest {
protected:
    void SetUp() override
    {
        CenterAreaTest::SetUp();
        ASSERT_DOUBLE_EQ(editor()->getZoomFactor(), 1.0) << "window pixels are frame units";
        ASSERT_NE(page(), nullptr);
        // The centre tabs show the "FX" tab, which holds the page.
        editor()->pages.centerTabs->selectTab(editor()->pages.effectsTab);
        fake->pump();
    }

    CFXManager& fx() { return *core().getFXManager(); }
    CFXEditorContainer* page()
    {
        const CQuorvelEditor::PageViews& pages = editor()->pages;
        CTabContainer* tab = pages.centerTabs ? pages.centerTabs->getTabPage(pages.effectsTab) : nullptr;
        for (int32_t i = 0; tab && i < tab->getNbViews(); ++i)
            if (auto* found = dynamic_cast<CFXEditorContainer*>(tab->getView(i)))
                return found;
        return nullptr;
    }
    CDynamicTabView* tabs() { return page()->getTabView(); }
    CFXBusEditorContainer* busEditor(int32_t bus)
    {
        for (int32_t t = 0; t < tabs()->getTabCount(); ++t) {
            CTabContainer* tabPage = tabs()->getTabPage(t);
            for (int32_t i = 0; tabPage && i < tabPage->getNbViews(); ++i)
                if (auto* editor = dynamic_cast<CFXBusEditorContainer*>(tabPage->getView(i)))
                    if (editor->getBus() == bus)
                        return editor;
        }
        return nullptr;
    }
    Merra::CFXListView* list(int32_t bus) { return busEditor(bus)->getListView(); }
    // The names of the listed tabs, left to right.
    std::vector<std::string> tabNames()
    {
        std::vector<std::string> names;
        for (const CDynamicTabView::TabEntry* tab : tabs()->getOrder())
            names.push_back(tab->name);
        return names;
    }
    // FX buses 1 to last in use (the keeper holds buses 0 to 4).
    void activateBuses(int32_t last)
    {
        std::vector<CBasicModule*> modules;
        core().getModuleKeeper()->getModules(kModuleFX, modules);
        for (int32_t b = 1; b <= last && b < int32_t(modules.size()); ++b)
            core().getModuleKeeper()->setModuleActive(modules[size_t(b)], true);
        tabs()->updateTabBar();
    }
    // Selects the tab that shows the bus.
    void showBus(int32_t bus)
    {
        CFXBusEditorContainer* wanted = busEditor(bus);
        ASSERT_NE(wanted, nullptr);
        for (int32_t p = 0; p < int32_t(tabs()->getOrder().size()); ++p) {
            tabs()->selectTab(p);
            if (wanted->isVisibleInHierarchy())
                break;
        }
        ASSERT_TRUE(wanted->isVisibleInHierarchy()) << "bus " << bus;
        fake->pump();
    }
    // A point of the list's space in window pixels.
    CPoint inWindow(Merra::CFXListView* view, CPoint local)
    {
        view->localToFrame(local);
        return local;
    }
    static CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    CPoint nameOf(int32_t bus, int32_t row) { return inWindow(list(bus), centre(list(bus)->getRow(row).name)); }
    void press(const CPoint& at, uint32_t button = 1)
    {
        world->send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 0, button);
        fake->pump();
    }
    void release(const CPoint& at, uint32_t button = 1)
    {
        world->send(gui::RawInput::kButtonRelease, int(at.x), int(at.y),
                    button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask, button);
        fake->pump();
    }
    void hover(const CPoint& at)
    {
        world->send(gui::RawInput::kMotion, int(at.x), int(at.y), 0, 0);
        fake->pump();
    }
    // The box the frame shows on top; null when none.
    Merra::CBasicMessageBox* topBox()
    {
        const int32_t count = frame()->getNbViews();
        return count ? dynamic_cast<Merra::CBasicMessageBox*>(frame()->getView(count - 1)) : nullptr;
    }
    void answer(Merra::CBasicMessageBox* box, const char* caption)
    {
        for (const Merra::CBasicMessageBox::Button& button : box->getButtons())
            if (std::string(button.text) == caption) {
                click(centre(button.rect));
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }
};

}  // namespace fxpagetest
