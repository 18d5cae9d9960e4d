// A loader thread replaces the drum pattern (undo steps, sequence files) again and again while the
// GUI thread rebuilds, paints and reads the grid's cells: a cell keeps its event alive past the
// load that takes it out of the pattern, and a rebuild copies the list whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "CORE/CDataStore.h"
#include "editor/TopBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "support/DisplayCanvas.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void storePattern(Core::CDataStore& store, int32_t events, double spacing, int32_t slots)
{
    CDrumKitSequencer source;
    for (int32_t i = 0; i < events; ++i)
        source.addEvent(spacing * i, i % slots, 1.0f);
    source.saveState(&store);
}

double sumOfPositions(const Merra::CDrumKitSequencerView& grid)
{
    double sum = 0.0;
    for (const auto& cell : const_cast<Merra::CDrumKitSequencerView&>(grid).getCells())
        sum += cell.event->position + double(cell.event->slot);
    return sum;
}

TEST(CDrumKitSequencerViewEventsThread, TheGridsCellsOutliveTheLoadsThatReplaceThePattern)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    Core::CDataStore sixteen(0);
    Core::CDataStore nine(0);
    storePattern(sixteen, 16, 0.25, 3);
    storePattern(nine, 9, 1.0, 5);

    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CDrumKitSequencer& sequencer = *core.getDrumKitSequencer();
    sequencer.loadState(&sixteen, 0, 0);
    Merra::CFrame frame(Merra::CRect(0, 0, 800, 320), nullptr, nullptr);
    auto* grid = new Merra::CDrumKitSequencerView(Merra::CRect(0, 0, 734, 316), &frame, &core);
    frame.addView(grid);
    grid->rebuildCells();
    const double shownSum = sumOfPositions(*grid);

    // Cells shown before a load still read the events they were made from.
    sequencer.loadState(&nine, 0, 0);
    EXPECT_EQ(grid->getCells().size(), 16u);
    EXPECT_DOUBLE_EQ(sumOfPositions(*grid), shownSum);

    std::atomic<bool> done{false};
    std::atomic<int32_t> loads{0};
    std::thread loader([&] {
        for (int32_t n = 0; n < 300; ++n) {
            sequencer.loadState(n % 2 ? &sixteen : &nine, 0, 0);
            ++loads;
        }
        done = true;
    });
    displaytest::AggCanvas canvas(800, 320);
    double seen = 0.0;
    int32_t passes = 0;
    while (!done.load() || passes < 20) {
        if (passes % 2 == 0)
            grid->notify(nullptr, Notify::DrumSequenceChanged);
        {
            Merra::CFrameLock lock(&frame);
            grid->draw(canvas.context());
            seen += sumOfPositions(*grid);
        }
        ++passes;
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_EQ(loads.load(), 300);
    EXPECT_TRUE(std::isfinite(seen));

    // The last load left the sixteen events; a rebuild shows exactly those.
    grid->notify(nullptr, Notify::DrumSequenceChanged);
    ASSERT_EQ(grid->getCells().size(), size_t(sequencer.getNumEvents()));
    for (size_t i = 0; i < grid->getCells().size(); ++i)
        EXPECT_EQ(grid->getCells()[i].event.get(), sequencer.getEvent(int32_t(i)));
    EXPECT_DOUBLE_EQ(sumOfPositions(*grid), shownSum);
}

}  // namespace
