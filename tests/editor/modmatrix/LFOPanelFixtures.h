#pragma once

// Two LFO panels (LFO 1 and LFO 2) side by side in the matrix page's frame on the fake window
// system, over the factory skin and a real core; the custom shapes start as the default ramp.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ModMatrixPageFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/modmatrix/CCustomLFOShapeEditor.h"
#include "source/editor/modmatrix/CLFOContainer.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CCustomLFOShape.h"

namespace lfopaneltest {

class LFOPanels : public mmxpagetest::MatrixPage {
public:
    static constexpr double kSecondLeft = 500.0;

    void SetUp() override
    {
        MatrixPage::SetUp();
        for (int32_t i = 0; i < 3; ++i) {
            core().getCustomLFOShape(i)->initDefaultShape();
            core().getCustomLFOShape(i)->updateShapeTable();
        }
        for (int32_t n : {Merra::CLFOContainer::kSync, Merra::CLFOContainer::kDelaySyncEnabled,
                          Merra::CLFOContainer::kFadeSyncEnabled, Merra::CLFOContainer::kOneShot})
            for (int32_t lfo : {0, 1})
                setPlain(parameter(lfo, n), 0.0);
        setPlain(parameter(0, Merra::CLFOContainer::kRate), 0.4);
        panels[0] = new Merra::CLFOContainer(frame.get(), &core(), 0);
        frame->addView(panels[0]);
        panels[1] = new Merra::CLFOContainer(frame.get(), &core(), 1);
        Merra::CRect second = panels[1]->getViewSize();
        second.offset(Merra::CPoint(kSecondLeft, 0));
        panels[1]->setViewSize(second);
        panels[1]->setMouseableArea(second);
        frame->addView(panels[1]);
        editortest::paintOnce(*frame);
    }

    CQuorvelParam* parameter(int32_t lfo, int32_t number)
    {
        return core().getModuleParam(kParamKindLFO, lfo, number);
    }
    static void setPlain(CQuorvelParam* p, double plain) { p->setNormalized(p->toNormalized(plain), 2); }
    static double plainOf(CQuorvelParam* p) { return p->fromNormalized(p->getNormalized()); }
    // A list parameter's entry, read as the editors read it.
    static int32_t entryOf(CQuorvelParam* p) { return int32_t(plainOf(p) + 0.02); }
    // Chooses the entry of the title in an open menu as its pop-up does; false when it is missing.
    static bool chooseTitled(Merra::CCustomOptionMenu* menu, const char* title, CControlListener* listener)
    {
        for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
            if (Merra::CMenuItem* item = menu->getEntry(i); item->getTitle() && std::string(item->getTitle()) == title) {
                menu->choose(i, listener);
                return true;
            }
        return false;
    }

    // The editor of custom shape `shape` in the panel, its tab selected.
    Merra::CCustomLFOShapeEditor* shapeEditor(int32_t panel, int32_t shape)
    {
        CDynamicTabView* tabs = panels[panel]->getTabs();
        tabs->selectTab(shape + 1);
        CTabContainer* page = tabs->getTabPage(shape + 1);
        for (int32_t i = 0; page && i < page->getNbViews(); ++i)
            if (auto* editor = dynamic_cast<Merra::CCustomLFOShapeEditor*>(page->getView(i)))
                return editor;
        return nullptr;
    }
    // A point of a view's own coordinates (its parent's) in the window.
    static Merra::CPoint inWindow(Merra::CView* view, Merra::CPoint p)
    {
        view->getParentView()->localToFrame(p);
        return p;
    }
    static Merra::CPoint centreOf(const Merra::CRect& r) { return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    void press(const Merra::CPoint& p) { window.send(gui::RawInput::kButtonPress, int(p.x), int(p.y), 0, 1); }
    void moveHeld(const Merra::CPoint& p)
    {
        window.send(gui::RawInput::kMotion, int(p.x), int(p.y), gui::kXButton1Mask, 0);
    }
    void release(const Merra::CPoint& p)
    {
        window.send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), gui::kXButton1Mask, 1);
    }
    void click(const Merra::CPoint& p)
    {
        press(p);
        release(p);
    }

    Merra::CLFOContainer* panels[2] = {};
};

}  // namespace lfopaneltest
