#pragma once

// The wavetable envelope page of oscillator 2, built directly in a frame of the editor's size on
// the fake window system over the factory skin and a real core, with generated steps, a test
// clock for its animations and scripted mouse input at window points.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/modmatrix/ModMatrixPageFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CSkinFile.h"
#include "CORE/TickCount.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/wtenv/CEnvelopeSequencerView.h"
#include "source/editor/wtenv/CWTEnvelopeOnOffControl.h"
#include "source/editor/wtenv/CWTEnvelopeShapeEditor.h"
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"

namespace wtenvtest {

inline uint32_t pageTicks = 1000000;
inline uint32_t readPageTicks() { return pageTicks; }

class WavetableEnvelopePage : public mmxpagetest::MatrixPage {
public:
    static constexpr int32_t kOsc = 2;
    static constexpr int32_t kSteps = 4;
    static constexpr double kPageDrop = 500.0;

    void SetUp() override
    {
        Merra::installTickCountSource(&readPageTicks);
        MatrixPage::SetUp();
        CEnvelopeSequencer* s = seq();
        ASSERT_NE(s, nullptr);
        s->shape.initDefaultShape();
        s->shape.updateShapeTable();
        s->resetSteps();
        s->setParameter(10, 1.0f);
        s->setParameter(9, 1.0f);
        setPlain(parameter(130), double(kSteps));
        setPlain(parameter(121), 0.5);
        setPlain(parameter(124), 0.0);
        // Low in the window, so that drags have room above.
        Merra::CRect rect = Merra::getSkinFile()->getRect("editor.resampler.display.pos");
        rect.offset(Merra::CPoint(0, kPageDrop));
        page = new Merra::CWavetableEnvelopeContainer(rect, frame.get(), &core(), 0);
        frame->addView(page);
        page->setOscillator(kOsc);
        settle();
    }
    void TearDown() override
    {
        MatrixPage::TearDown();
        Merra::installTickCountSource(nullptr);
    }

    CEnvelopeSequencer* seq() { return core().getOscillator(kOsc)->envSequencer.get(); }
    CQuorvelParam* parameter(int32_t number) { return core().getModuleParam(kParamKindOscillator, kOsc, number); }
    static void setPlain(CQuorvelParam* p, double plain) { p->setNormalized(p->toNormalized(plain), 2); }
    Merra::CEnvelopeSequencerView* steps() { return page->getStepView(); }
    Merra::CWTEnvelopeShapeEditor* shape() { return page->getShapeEditor(); }
    // Past every animation, then a paint that lays the page out.
    void settle()
    {
        pageTicks += 1000;
        editortest::paintOnce(*frame);
    }
    // Chooses an entry of a menu as its pop-up does, telling the menu's listener.
    static void chooseEntry(Merra::CCustomOptionMenu* menu, const char* title)
    {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (const char* t = menu->getEntry(i)->getTitle(); t && std::string(t) == title) {
                menu->choose(i, menu->getListener());
                return;
            }
        ADD_FAILURE() << "no entry " << title;
    }
    // A point of a view's own coordinates (its parent's) in the window.
    static Merra::CPoint inWindow(Merra::CView* view, Merra::CPoint p)
    {
        view->getParentView()->localToFrame(p);
        return p;
    }
    static Merra::CPoint centreOf(const Merra::CRect& r)
    {
        return Merra::CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    // X11 buttons: 1 left, 2 middle, 3 right.
    static uint32_t maskOf(uint32_t button) { return gui::kXButton1Mask << (button - 1); }
    void press(const Merra::CPoint& p, uint32_t button = 1, uint32_t afterMs = 700)
    {
        input(gui::RawInput::kButtonPress, p, 0, button, afterMs);
    }
    void release(const Merra::CPoint& p, uint32_t button = 1, uint32_t afterMs = 20)
    {
        input(gui::RawInput::kButtonRelease, p, maskOf(button), button, afterMs);
    }
    void moveHeld(const Merra::CPoint& p, uint32_t button = 1) { input(gui::RawInput::kMotion, p, maskOf(button), 0, 10); }
    void click(const Merra::CPoint& p, uint32_t button = 1)
    {
        press(p, button);
        release(p, button);
    }
    // Two clicks 100 ms apart: the second press is a double click.
    void doubleClick(const Merra::CPoint& p)
    {
        click(p);
        press(p, 1, 80);
        release(p, 1);
    }
    void input(gui::RawInput::Type type, const Merra::CPoint& p, uint32_t state, uint32_t button, uint32_t afterMs)
    {
        gui::RawInput event;
        event.type = type;
        event.x = int(p.x), event.y = int(p.y);
        event.state = state;
        event.button = button;
        event.timeMs = window.time += afterMs;
        window.fake->script(window.native->handle(), event);
        window.fake->pump();
    }

    Merra::CWavetableEnvelopeContainer* page = nullptr;
};

}  // namespace wtenvtest
