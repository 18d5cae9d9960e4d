// A loader thread fills a list view and lays it out again while the GUI thread paints it: the
// item lock and the browser lock keep the items and the row heights whole for every paint.
#include "Controls/Merra_ListView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "lib/Merra_CBitmap.h"

namespace {

// Counts the rows each paint reaches and checks that each has its item.
class CountingList : public Merra::Merra_ListView {
public:
    using Merra_ListView::Merra_ListView;
    void drawItem(Merra::CDrawContext* context, const Merra::CRect& cell, int32_t row) override
    {
        if (!getItem(row))
            ++missing;
        ++drawn;
        Merra_ListView::drawItem(context, cell, row);
    }
    int drawn = 0;
    int missing = 0;
};

}  // namespace

TEST(Merra_ListViewThread, AddingItemsWhileTheListPaintsKeepsEveryPaintWhole)
{
    auto* list = new CountingList(Merra::CRect(0, 0, 120, 400), nullptr, Merra::CScrollView::kVerticalScrollbar, 8);
    constexpr int kAdded = 150;
    std::atomic<bool> done{false};
    std::atomic<int> steps{0};
    std::thread loader([&] {
        for (int n = 0; n < kAdded; ++n) {
            list->addItem("entry " + std::to_string(n))->key = n;
            if (n % 3 == 0)
                list->recalculateLayout(true);
            ++steps;
        }
        list->recalculateLayout(true);
        done = true;
    });

    Merra::CBitmap bitmap;
    bitmap.setSize(120, 400);
    int paints = 0;
    while (!done.load() || paints < 3) {
        list->drawRect(&bitmap.ctx, Merra::CRect(0, 0, 120, 400));
        ++paints;
        // A paint takes the item lock back at once: without a pause until the loader has had
        // it, the loader could wait behind paint after paint and never finish.
        for (const int seen = steps.load(); !done.load() && steps.load() == seen;)
            std::this_thread::yield();
    }
    loader.join();
    // However the threads were scheduled, a paint after the last layout draws the rows.
    list->drawRect(&bitmap.ctx, Merra::CRect(0, 0, 120, 400));

    EXPECT_EQ(list->getItemCount(), kAdded);
    EXPECT_EQ(list->findByKey(kAdded - 1), kAdded - 1);
    EXPECT_EQ(list->getContainerSize().bottom, kAdded * 12 - 1);
    EXPECT_EQ(list->missing, 0);
    EXPECT_GT(list->drawn, 0);
    list->forget();
}
