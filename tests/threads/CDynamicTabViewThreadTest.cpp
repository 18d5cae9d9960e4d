// A bound tab view rebuilt on the GUI thread while modules switch on and off, 1,000 times, with
// its bar painting the listed tabs on another thread under the view's order lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "source/editor/CDynamicTabView.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

namespace {

// Paints its tabs from another thread; the dirty state stays the GUI thread's.
class OffThreadTabBar : public CDynamicTabViewTabBar {
public:
    using CDynamicTabViewTabBar::CDynamicTabViewTabBar;
    void paintTabs(Merra::CDrawContext* context) { drawTabs(context); }
};

}  // namespace

TEST(CDynamicTabViewThread, TheBarReadsTheListWhileModulesSwitchOnAndOff)
{
    testsupport::ScratchConfig config;
    auto core = std::make_unique<CQuorvel>(nullptr);
    CModuleKeeper& keeper = *core->getModuleKeeper();
    const int32_t filters = keeper.getModuleCount(kModuleFilter);
    ASSERT_GE(filters, 2);
    // The dispatcher and the matrix rebuild their tables on every switch, which is not what is
    // tested here and slows the thread checker tenfold: the view is the only listener.
    const std::vector<CModuleListener*> others = keeper.getListeners();
    for (CModuleListener* listener : others)
        keeper.removeListener(listener);
    auto* view = new CDynamicTabView(Merra::CRect(0, 0, 400, 300), Merra::CRect(0, 0, 400, 20), nullptr, core.get(),
                                     kModuleFilter, CDynamicTabView::kViewRouteIndicators);
    view->setStretchTabs();
    for (int32_t i = 0; i < filters; ++i)
        view->addModuleTab(keeper.getModule(kModuleFilter, i), 0);
    view->addTab("FIXED", CDynamicTabView::kTabFixed);
    auto* bar = new OffThreadTabBar(Merra::CRect(0, 0, 400, 20), view, CDynamicTabView::kViewRouteIndicators);
    view->setTabBar(bar);
    view->setLabelAbbreviations(" |ILTER");
    view->updateTabBar();

    std::atomic<bool> done{false};
    std::atomic<int32_t> passes{0};
    int64_t namesRead = 0;
    int32_t largestList = 0;
    std::thread drawing([&] {
        displaytest::AggCanvas canvas(400, 20);
        while (!done.load()) {
            bar->paintTabs(canvas.context());
            {
                CDynamicTabView::OrderLock reading(view);
                for (const CDynamicTabView::TabEntry* tab : view->getOrder())
                    namesRead += int64_t(std::strlen(tab->name)) + tab->width;
                largestList = std::max(largestList, int32_t(view->getOrder().size()));
            }
            passes.fetch_add(1);
            // A paint leaves the bar alone until the next one; a loop that takes the order's
            // lock again at once starves the switching thread for minutes under the sanitizer.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // On a loaded machine the switching below can end before the drawing thread first runs.
    while (passes.load() == 0)
        std::this_thread::yield();
    for (int32_t round = 0; round < 1000; ++round) {
        CBasicModule* module = keeper.getModule(kModuleFilter, 1 + round % (filters - 1));
        keeper.setModuleActive(module, round % 2 == 0);
        view->updateTabBar();
        view->selectTab(round % 3);
    }
    done.store(true);
    drawing.join();

    EXPECT_GT(namesRead, 0);
    EXPECT_GE(largestList, 2) << "filter 0 and the fixed tab are always listed";
    EXPECT_LE(largestList, filters + 1);
    EXPECT_GE(bar->getTabRects().size(), 2u) << "laid out while drawing";
    view->forget();
}
