// The oscillator tab bar's "Delete" chosen as input chooses it (under the frame lock), many
// times, beside a thread that takes the processing lock, then the frame lock, as the documented
// order has it, over and over. A deletion that waited for an engine lock inside the frame lock
// would deadlock against it: the partner waits for the frame lock during each choice, and such a
// deletion deadlocked in the first round.
#include <gtest/gtest.h>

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
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kDeleteEntry = 5;  // Copy, Paste, -, Initialize, -, Delete
// Deletions the partner waited for the frame lock during, holding the processing lock: a
// deletion that waited for that lock under the frame lock deadlocked in the first of them.
constexpr int32_t kRoundsMet = 4;
// For a machine so loaded that the partner rarely runs during a deletion.
constexpr int32_t kMostRounds = 60;

}  // namespace

TEST(CDynamicTabViewTabBarDeleteThread, DeleteTakesTheEngineLocksOnlyOutsideTheFrameLock)
{
    testsupport::ScratchConfig config;
    auto core = std::make_unique<CQuorvel>(nullptr);
    CModuleKeeper& keeper = *core->getModuleKeeper();
    for (int32_t i = 0; i < keeper.getModuleCount(kModuleOscillator); ++i)
        keeper.setModuleActive(keeper.getModule(kModuleOscillator, i), i < 3);
    // The frame alone, without an editor's pages and their timers.
    Merra::CFrame frame(Merra::CRect(0, 0, 600, 400), nullptr, nullptr);
    auto* view = new CDynamicTabView(Merra::CRect(0, 0, 500, 300), Merra::CRect(0, 0, 500, 20), &frame, core.get(),
                                     kModuleOscillator, 0);
    auto* bar = new CDynamicTabViewTabBar(Merra::CRect(0, 0, 500, 20), view, 0);
    view->setTabBar(bar);
    frame.addView(view);
    for (int32_t i = 0; i < 8; ++i)
        view->addModuleTab(core->getDispatcher()->getOscillator(i), 0);
    view->updateTabBar();
    displaytest::AggCanvas canvas(600, 400);
    bar->draw(canvas.context());
    gui::WindowSystem& windows = gui::activeWindowSystem();
    windows.pump();  // this thread is the GUI thread

    threadtest::LockOrderPartner partner(core->getProcessingLock(), &frame);
    int32_t deleted = 0;
    int32_t rounds = 0;
    int32_t met = 0;
    for (; rounds < kMostRounds && met < kRoundsMet; ++rounds) {
        ASSERT_EQ(keeper.countActiveModules(kModuleOscillator), 3);
        {
            Merra::CFrameLock input(&frame);
            ASSERT_GE(bar->getTabRects().size(), 2u);
            const Merra::CRect& tab = bar->getTabRects()[1];
            Merra::CPoint where((tab.left + tab.right) / 2, 10);
            bar->onMouseDown(where, Merra::kRButton);
            Merra::CCustomOptionMenu* menu = bar->getMenu();
            ASSERT_NE(menu, nullptr);
            menu->choose(kDeleteEntry, nullptr);
            menu->closePopup();
        }
        // The loop runs the chosen deletion.
        const int64_t waits = partner.frameWaits();
        windows.pump();
        met += partner.frameWaits() > waits ? 1 : 0;
        deleted += keeper.countActiveModules(kModuleOscillator) == 2 ? 1 : 0;
        keeper.setModuleActive(keeper.getModule(kModuleOscillator, 2), true);
        {
            Merra::CFrameLock input(&frame);
            view->updateTabBar();
        }
        bar->draw(canvas.context());
        partner.progressed();
    }

    EXPECT_EQ(deleted, rounds) << "every choice deleted its oscillator once the loop ran it";
    EXPECT_GE(met, kRoundsMet) << "the partner waited for the frame lock during the deletions";
    EXPECT_GT(partner.steps(), 0);
    frame.removeAll(true);
}
