// The oscillator tab bar's add button and its menu's "Paste" and "Initialize", each chosen as
// input chooses it (under the frame lock) many times, beside a thread that takes the processing
// lock, then the frame lock, as the documented order has it, over and over. A step that waited
// for an engine lock inside the frame lock would deadlock against it: the partner waits for the
// frame lock during each choice, and such a step deadlocked in the first round.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Controls/Merra_CustomOptionMenu.h"
#include "LockOrderPartner.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kCopyEntry = 0;  // Copy, Paste, -, Initialize, -, Delete
constexpr int32_t kPasteEntry = 1;
constexpr int32_t kInitializeEntry = 3;
constexpr int32_t kActiveOscillators = 3;
constexpr int32_t kVolumeRow = 0;
constexpr float kEditedVolume = 0.123f;

class TabBarWorld {
public:
    TabBarWorld() : core(std::make_unique<CQuorvel>(nullptr)), keeper(*core->getModuleKeeper())
    {
        for (int32_t i = 0; i < keeper.getModuleCount(kModuleOscillator); ++i)
            keeper.setModuleActive(keeper.getModule(kModuleOscillator, i), i < kActiveOscillators);
        // The frame alone, without an editor's pages and their timers.
        view = new CDynamicTabView(Merra::CRect(0, 0, 500, 300), Merra::CRect(0, 0, 500, 20), &frame, core.get(),
                                   kModuleOscillator, 0);
        bar = new CDynamicTabViewTabBar(Merra::CRect(0, 0, 500, 20), view, 0);
        view->setTabBar(bar);
        frame.addView(view);
        for (int32_t i = 0; i < 8; ++i)
            view->addModuleTab(core->getDispatcher()->getOscillator(i), 0);
        view->updateTabBar();
        bar->draw(canvas.context());
        windows.pump();  // this thread is the GUI thread
    }
    ~TabBarWorld() { frame.removeAll(true); }

    // A press on the tab, or the add button, under the frame lock as input runs.
    void pressAt(const Merra::CRect& rect, Merra::CButtonState buttons)
    {
        Merra::CFrameLock input(&frame);
        Merra::CPoint where((rect.left + rect.right) / 2, 10);
        bar->onMouseDown(where, buttons);
    }
    // The entry of the tab's menu chosen under the frame lock.
    void choose(int32_t tab, int32_t entry)
    {
        ASSERT_GT(bar->getTabRects().size(), size_t(tab));
        pressAt(bar->getTabRects()[size_t(tab)], Merra::kRButton);
        Merra::CFrameLock input(&frame);
        Merra::CCustomOptionMenu* menu = bar->getMenu();
        ASSERT_NE(menu, nullptr);
        menu->choose(entry, nullptr);
        menu->closePopup();
    }
    void relayout()
    {
        {
            Merra::CFrameLock input(&frame);
            view->updateTabBar();
        }
        bar->draw(canvas.context());
    }
    // The oscillator's stored volume (normalised), which a copy and a reset write.
    float& volume(int32_t oscillator) { return core->getPresetHolder()->oscParams[oscillator][kVolumeRow]; }

    testsupport::ScratchConfig config;
    std::unique_ptr<CQuorvel> core;
    CModuleKeeper& keeper;
    Merra::CFrame frame{Merra::CRect(0, 0, 600, 400), nullptr, nullptr};
    CDynamicTabView* view = nullptr;
    CDynamicTabViewTabBar* bar = nullptr;
    displaytest::AggCanvas canvas{600, 400};
    gui::WindowSystem& windows = gui::activeWindowSystem();
};

// One choice: what input does under the frame lock, and whether the loop then did it.
struct ModuleStepCase {
    const char* name;
    int32_t rounds;
    std::function<void(TabBarWorld&)> choose;
    std::function<bool(TabBarWorld&)> done;
    std::function<void(TabBarWorld&)> undo;
};

const ModuleStepCase kCases[] = {
    {"Add", 60, [](TabBarWorld& w) { w.pressAt(w.bar->getAddButtonRect(), Merra::kLButton); },
     [](TabBarWorld& w) { return w.keeper.countActiveModules(kModuleOscillator) == kActiveOscillators + 1; },
     [](TabBarWorld& w) {
         w.keeper.setModuleActive(w.keeper.getModule(kModuleOscillator, kActiveOscillators), false);
     }},
    {"Paste", 60,
     [](TabBarWorld& w) {
         w.volume(0) = 0.25f;
         w.choose(0, kCopyEntry);
         w.choose(1, kPasteEntry);
     },
     [](TabBarWorld& w) { return w.volume(1) == 0.25f; }, [](TabBarWorld& w) { w.volume(1) = kEditedVolume; }},
    {"Initialize", 60, [](TabBarWorld& w) { w.choose(1, kInitializeEntry); },
     [](TabBarWorld& w) { return w.volume(1) != kEditedVolume; }, [](TabBarWorld& w) { w.volume(1) = kEditedVolume; }},
};

class CDynamicTabViewTabBarModuleStepsThread : public ::testing::TestWithParam<ModuleStepCase> {};

TEST_P(CDynamicTabViewTabBarModuleStepsThread, TheStepTakesTheEngineLocksOnlyOutsideTheFrameLock)
{
    const ModuleStepCase& step = GetParam();
    TabBarWorld w;
    step.undo(w);
    w.relayout();
    threadtest::LockOrderPartner partner(w.core->getProcessingLock(), &w.frame);
    int32_t done = 0;
    for (int32_t round = 0; round < step.rounds; ++round) {
        ASSERT_FALSE(step.done(w)) << round;
        step.choose(w);
        w.windows.pump();
        done += step.done(w) ? 1 : 0;
        step.undo(w);
        w.relayout();
        partner.progressed();
    }
    EXPECT_EQ(done, step.rounds) << "every choice did its step once the loop ran it";
    EXPECT_GT(partner.steps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, CDynamicTabViewTabBarModuleStepsThread, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModuleStepCase>& info) { return info.param.name; });

}  // namespace
