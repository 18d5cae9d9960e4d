#pragma once

// The expansion browser page in an open editor's frame on the fake window system, with the
// built factory skin and the fake tick: the page is not in the editor yet, so it sits at the
// frame's corner, 420 x 480.

#include <gtest/gtest.h>

#include <memory>

#include "CORE/TickCount.h"
#include "editor/TopBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"

namespace expansionbrowsertest {

class ExpansionPageWindow {
public:
    ~ExpansionPageWindow() { close(); }

    // The page is built after the window opens: it reads the editor state the opening seeded.
    void open(uint32_t tick)
    {
        guitest::fakeTick = tick;
        Merra::installTickCountSource(&guitest::readFakeTick);
        input = std::make_unique<testsupport::FakeWindowInput>();
        world = std::make_unique<topbartest::FactorySkinEditor>();
        frame = world->open();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(input->attach(*frame));
        page = world->editor().createExpansionBrowser();
        page->setViewSize(Merra::CRect(0, 0, 420, 480));
        page->setMouseableArea(Merra::CRect(0, 0, 420, 480));
        page->remember();
        frame->addView(page);
    }
    void close()
    {
        world.reset();
        input.reset();
        Merra::installTickCountSource(nullptr);
    }

    std::unique_ptr<testsupport::FakeWindowInput> input;
    std::unique_ptr<topbartest::FactorySkinEditor> world;
    Merra::CFrame* frame = nullptr;
    Merra::CExpansionBrowser* page = nullptr;
};

}  // namespace expansionbrowsertest
