#pragma once

// The key-zone page in a test editor's frame on the fake window system, over the built factory
// skin and a real core: drags are scripted as window input at points given in a view's own
// coordinates.

#include <gtest/gtest.h>

#include <memory>

#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/views/CKeyZoneView.h"
#include "source/editor/views/CMidiKeyRangeView.h"
#include "source/editor/views/CModKeytrackView.h"
#include "source/editor/views/CVelocityZoneView.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/SkinOpening.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/engine/EngineTestHarness.h"

namespace keyzonetest {

// The factory skin as the active one, for as long as the object lives.
class FactorySkin {
public:
    FactorySkin() { installed.loadBuiltIn("internal@skins/factory.zip"); }
    skinmodeltest::InstalledModel installed{"", skinmodeltest::keptFromCaseToCase};
};

class KeyZonePageInWindow : public testing::Test {
protected:
    static constexpr int kWidth = 782, kHeight = 400;

    void SetUp() override { window.open(Merra::CRect(0, 0, kWidth, kHeight), &editor); }
    // Builds the page with n active oscillators.
    void build(int32_t activeOscillators)
    {
        CModuleKeeper& keeper = engine.keeper();
        while (keeper.countActiveModules(4) < activeOscillators && keeper.activateFirstInactive(4)) {
        }
        while (keeper.countActiveModules(4) > activeOscillators)
            keeper.deactivateModule(4, keeper.countActiveModules(4) - 1);
        ASSERT_EQ(keeper.countActiveModules(4), activeOscillators);
        Merra::CViewContainer* container = CreateKeyZoneGUIModule(frame.get(), &engine.core());
        frame->addView(container);
        page = dynamic_cast<Merra::CKeyZoneView*>(container->getView(0));
        ASSERT_NE(page, nullptr);
    }
    CQuorvel& core() { return engine.core(); }
    Merra::CGenertorKeyZoneRow* row(int32_t index) { return index == 8 ? page->drumRow : page->rows[index]; }

    // A point of a view (in its parent's coordinates; a container's in its own) in window pixels.
    Merra::CPoint inWindow(const Merra::CView* view, Merra::CPoint local)
    {
        view->localToFrame(local);
        return local;
    }
    void send(gui::RawInput::Type type, const Merra::CPoint& at, uint32_t state, uint32_t button)
    {
        window.send(type, int(at.x), int(at.y), state, button);
    }
    // Press at one point of the view, move through the others, release at the last. The mask
    // is the held button's (and shift's); button 1 left, 3 right.
    void drag(const Merra::CView* view, std::initializer_list<Merra::CPoint> points, uint32_t button = 1,
              uint32_t modifiers = 0)
    {
        const uint32_t held = (button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask) | modifiers;
        const Merra::CPoint* first = points.begin();
        send(gui::RawInput::kButtonPress, inWindow(view, *first), modifiers, button);
        for (const Merra::CPoint& p : points)
            send(gui::RawInput::kMotion, inWindow(view, p), held, 0);
        send(gui::RawInput::kButtonRelease, inWindow(view, *(points.end() - 1)), held, button);
    }
    // A point of a key in a key-range view's coordinates, in the bar's lower (key handles) or
    // upper (fade handles) half.
    static Merra::CPoint keyPoint(const Merra::CMidiKeyRangeView* view, int32_t key, bool lower = true)
    {
        const Merra::CRect& bar = view->barRect;
        // Just inside the key's right edge: where keys overlap, the lower note wins.
        const double x = view->keyRight(key, view->getViewSize().left) - 1;
        const double cy = (bar.top + bar.bottom) / 2;
        return Merra::CPoint(x, lower ? (cy + bar.bottom) / 2 : (bar.top + cy) / 2);
    }

    FactorySkin skin;
    enginetest::EngineTestHarness engine;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, kWidth, kHeight};
    testsupport::FakeFrameWindow window;
    std::unique_ptr<Merra::CFrame>& frame = window.frame;
    Merra::CKeyZoneView* page = nullptr;
};

}  // namespace keyzonetest
