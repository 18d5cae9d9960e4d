#pragma once

// The oscillator area built into an open editor over the built factory skin, in a fake window:
// scripted input by window events, pages drawn on a CPU canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "GUI_Mixer/MixerFixtures.h"
#include "TopBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/osc/COscContainer.h"
#include "source/editor/osc/COscTabBarWithMuteControlls.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "support/DisplayCanvas.h"
#include "support/FakeWindowInput.h"
#include "support/ScratchConfig.h"

namespace oscareatest {

// Writes down every message the frame passes on.
class OscMessageLog : public Merra::CView {
public:
    OscMessageLog() : CView(Merra::CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        messages.emplace_back(message ? message : "(null)");
        return CView::notify(sender, message);
    }
    int count(const std::string& message) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m == message;
        return n;
    }
    std::vector<std::string> messages;
};

class OscAreaTest : public testing::Test {
protected:
    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        // Four oscillators, as a musician's patch often has.
        CModuleKeeper* keeper = core().getModuleKeeper();
        while (keeper->countActiveModules(kModuleOscillator) < 4)
            ASSERT_NE(keeper->activateFirstInactive(kModuleOscillator), nullptr);
        // The area again on the four, in place of the one the editor built for the first.
        if (CDynamicTabView* built = world->editor()->pages.oscillatorTabs)
            frame()->removeView(built, true);
        // The sound browsers the first build put on the frame go with it.
        for (int32_t i = frame()->getNbViews(); i-- > 0;)
            if (auto* browser = dynamic_cast<Merra::CSoundBrowserContainer*>(frame()->getView(i)))
                frame()->removeView(browser, true);
        tabs = createOscillatorTabs(world->editor(), frame());
        ASSERT_NE(tabs, nullptr);
        bar = dynamic_cast<Merra::COscTabBarWithMuteControlls*>(tabs->getTabBar());
        ASSERT_NE(bar, nullptr);
        bar->rebuildEntries();
        log = new OscMessageLog();
        frame()->addView(log);
    }
    void TearDown() override
    {
        world.reset();
        windows.reset();
    }

    CQuorvel& core() { return world->core(); }
    Merra::CFrame* frame() { return world->frame(); }

    // GUI units in, window pixels out (the editor's zoom).
    void send(gui::RawInput::Type type, int guiX, int guiY, uint32_t state, uint32_t button)
    {
        windows->sendInFrame(*frame(), type, Merra::CPoint(guiX, guiY), button, state, gap_);
    }
    void click(const Merra::CPoint& p, uint32_t button = 1)
    {
        gap_ = 700;
        const uint32_t held = button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        send(gui::RawInput::kButtonPress, int(p.x), int(p.y), 0, button);
        send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), held, button);
    }
    // Two clicks 20 ms apart: the second press carries the double-click bit.
    void doubleClick(const Merra::CPoint& p)
    {
        gap_ = 700;
        send(gui::RawInput::kButtonPress, int(p.x), int(p.y), 0, 1);
        gap_ = 20;
        send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), gui::kXButton1Mask, 1);
        send(gui::RawInput::kButtonPress, int(p.x), int(p.y), 0, 1);
        send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), gui::kXButton1Mask, 1);
        gap_ = 700;
    }
    void moveTo(const Merra::CPoint& p)
    {
        gap_ = 20;
        send(gui::RawInput::kMotion, int(p.x), int(p.y), 0, 0);
    }

    // A rectangle in the view's parent's coordinates, in frame coordinates.
    static Merra::CRect inFrame(const Merra::CView* view, Merra::CRect r)
    {
        Merra::convertRectToAncestor(nullptr, view, r);
        return r;
    }
    // A listed tab's rectangle and its mute/solo block, in frame coordinates.
    Merra::CRect tabRect(int32_t position)
    {
        Merra::CRect r = bar->getTabRects()[size_t(position)];
        r.offset(Merra::CPoint(bar->getViewSize().left, bar->getViewSize().top));
        return inFrame(bar, r);
    }
    Merra::CRect blockRect(int32_t position)
    {
        Merra::CRect r = bar->getMuteSoloRects()[size_t(position)];
        r.offset(Merra::CPoint(bar->getViewSize().left, bar->getViewSize().top));
        return inFrame(bar, r);
    }
    Merra::COscContainer* panel(int32_t position)
    {
        Merra::CViewContainer* page = tabs->getTabPage(position);
        for (int32_t i = 0; page && i < page->getNbViews(); ++i)
            if (auto* p = dynamic_cast<Merra::COscContainer*>(page->getView(i)))
                return p;
        return nullptr;
    }
    int32_t lastTab() const { return int32_t(tabs->getOrder().size()) - 1; }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    CDynamicTabView* tabs = nullptr;
    Merra::COscTabBarWithMuteControlls* bar = nullptr;
    OscMessageLog* log = nullptr;

private:
    uint64_t gap_ = 700;
};

}  // namespace oscareatest
