/*
 * Opens an editor world in a fake window and gives each test the means to drive and inspect three
 * drum views by hand. SetUp leaves the views unbuilt, so a test calls buildViews before it uses
 * grid, keys or modeSwitch. Input then goes through send, on which drag and click are built, while
 * paint bypasses the window and draws a single view into a canvas of its own.
 */
#pragma once

// The drum sequencer's grid, trigger keyboard, edit-mode switch and flam menu over the built
// factory skin, added to an open editor's frame in a fake window: input by window events in GUI
// units, pictures on the software canvas, a fixed GUI tick for the flashes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/drumseq/CDrumKitSeqeuncerMidiView.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/editor/drumseq/CEditModeControl.h"
#include "source/editor/drumseq/CFlamOptionMenu.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "support/DisplayCanvas.h"
#include "support/FakeWindowInput.h"
#include "support/InEditorWindowFixtures.h"
#include "support/ScratchConfig.h"

namespace drumseqtest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

class DrumSequencerViews : public testing::Test {
protected:
    static constexpr int kWidth = 734, kHeight = 316;  // ruler 16, rows 240, velocities 60
    const CRect kGridRect{0, 0, kWidth, kHeight};
    // Spans the same height as the grid's rows: the ruler ends at 16, and 16 + 240 = 256.
    const CRect kKeysRect{740, 16, 780, 256};
    const CRect kSwitchRect{740, 260, 780, 300};

    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        // A failure here leaves SetUp before frame() is used; gtest then skips the test body but
        // still runs TearDown.
        ASSERT_NE(world->native(), nullptr);
        // Looks at the frame's direct children only; a guide nested in a container would stay
        // visible.
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (auto* guide = dynamic_cast<Merra::CContentInstallationGuide*>(frame()->getView(i)))
                guide->setVisible(false);
    }
    void TearDown() override
    {
        // The world was built on the window system that windows supplies, so it must go first.
        world.reset();
        windows.reset();
    }

    CQuorvel& core() { return world->core(); }
    Merra::CFrame* frame() { return world->frame(); }
    CDrumKitSequencer& sequencer() { return *core().getDrumKitSequencer(); }
    Ostra::IPluginParameter* lengthParameter() { return core().getModuleParameter(1, 0, 1); }
    Ostra::IPluginParameter* speedParameter() { return core().getModuleParameter(1, 0, 2); }
    static void setPlain(Ostra::IPluginParameter* p, double plain) { p->setNormalized(p->toNormalized(plain), 2); }

    // The views as the page places them, on top of the editor's.
    void buildViews()
    {
        // The grid follows its parent's width, as in the page's scroll view.
        auto* scroll = new Merra::CViewContainer(kGridRect, frame());
        scroll->setTransparency(true);
        frame()->addView(scroll);
        grid = new Merra::CDrumKitSequencerView(kGridRect, frame(), &core());
        // The container starts at 0, 0, so a point in it has the same coordinates as in the frame.
        scroll->addView(grid);
        keys = new Merra::CDrumKitSeqeuncerMidiView(kKeysRect, &core());
        frame()->addView(keys);
        // Takes the grid pointer, so the grid has to exist by now.
        modeSwitch = new Merra::CEditModeControl(kSwitchRect, grid);
        frame()->addView(modeSwitch);
    }
    void setMuted(int32_t slot, bool muted)
    {
        core().setSoloMute(4, slot, muted ? 1 : 0, -1);
        // Sent after the core has changed, so a view reading the mute state on this message finds
        // the new one.
        frame()->notify(nullptr, Notify::SoloMuteChanged);
    }

    // GUI units in, window pixels out (the editor's zoom).
    void send(gui::RawInput::Type type, double guiX, double guiY, uint32_t state, uint32_t button)
    {
        // Button and state swap places here: send takes the state first, sendInFrame the button.
        windows->sendInFrame(*frame(), type, Merra::CPoint(guiX, guiY), button, state);
    }
    // Needs at least one point, since front() and back() are undefined on an empty vector. Points
    // a, b, c give a press at a, motions to b and c, and a release at c; a single point gives no
    // motion.
    void drag(const std::vector<CPoint>& points)
    {
        send(gui::RawInput::kButtonPress, points.front().x, points.front().y, 0, 1);
        for (size_t i = 1; i < points.size(); ++i)
            send(gui::RawInput::kMotion, points[i].x, points[i].y, gui::kXButton1Mask, 0);
        // X reports the buttons held before the event, so a release still carries the mask and the
        // press has 0.
        send(gui::RawInput::kButtonRelease, points.back().x, points.back().y, gui::kXButton1Mask, 1);
    }
    void click(const CPoint& p) { drag({p}); }

    // One view drawn alone on a software canvas in one colour.
    std::unique_ptr<displaytest::AggCanvas> paint(Merra::CView* view, const CColor& under = CColor(0, 0, 0, 255))
    {
        // Covers the three rectangles, which reach 780 across and 316 down.
        auto canvas = std::make_unique<displaytest::AggCanvas>(860, 340);
        canvas->paint(under);
        view->draw(canvas->context());
        return canvas;
    }
    static int brightness(const CColor& c) { return int(c.red) + int(c.green) + int(c.blue); }
    // The limit is inclusive and applies per channel, ignoring alpha: with tolerance 10, reds 100
    // and 110 match, 100 and 111 don't.
    static bool near(const CColor& a, const CColor& b, int tolerance)
    {
        return std::abs(int(a.red) - int(b.red)) <= tolerance && std::abs(int(a.green) - int(b.green)) <= tolerance &&
               std::abs(int(a.blue) - int(b.blue)) <= tolerance;
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    // Null until buildViews, never deleted by the fixture, and not to be used once TearDown has
    // reset the world.
    Merra::CDrumKitSequencerView* grid = nullptr;
    Merra::CDrumKitSeqeuncerMidiView* keys = nullptr;
    Merra::CEditModeControl* modeSwitch = nullptr;
};

}  // namespace drumseqtest
