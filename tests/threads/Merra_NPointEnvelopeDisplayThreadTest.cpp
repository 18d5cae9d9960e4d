// A loader thread adds points to the envelope and resynchronises the editor while the GUI thread
// drags a point, hovers it and draws: the handles the drag, the hover and the menu refer to must
// stay valid while the handle list grows and moves its storage.
#include "Controls/Merra_NPointEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/Merra_CBitmap.h"
#include "libFX/CNPointEnvelope.h"

TEST(Merra_NPointEnvelopeDisplayThread, ResynchronisingDuringADragKeepsTheHandlesValid)
{
    libFX::CNPointEnvelope envelope;
    for (int i = 0; i < 3; ++i) {
        libFX::NPoint point;
        point.timeMs = 100.0;
        point.level = 0.5f;
        envelope.insertPoint(-1, point);
    }
    auto* display = new Merra::Merra_NPointEnvelopeDisplay(Merra::CRect(0, 0, 200, 100), nullptr, &envelope,
                                                           nullptr, false);
    Core::Threads::Lock& lock = display->getDisplayLock();
    display->dragHandle = 2;
    display->menuHandle = 1;
    display->hoverKind = 2;
    display->hoverHandle = 2;

    constexpr int kAdded = 200;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int n = 0; n < kAdded; ++n) {
            {
                // A preset load changes the envelope under the editor's lock, then resynchronises.
                Core::Threads::ScopedLock guard(&lock);
                libFX::NPoint point;
                point.timeMs = 10.0;
                point.level = 0.25f;
                envelope.insertPoint(-1, point);
            }
            display->syncFromEnvelope();
        }
        done = true;
    });

    Merra::CBitmap bitmap;
    bitmap.setSize(200, 100);
    int steps = 0;
    while (!done.load() || steps < 3) {
        {
            Core::Threads::ScopedLock guard(&lock);
            // One step of the drag: move the dragged point and lay the handles out again.
            Merra::EnvelopePointView* dragged = display->handleAt(display->dragHandle);
            ASSERT_NE(dragged, nullptr);
            ASSERT_NE(dragged->point, nullptr);
            dragged->point->level = float(steps % 10) / 10.0f;
            display->notifyEnvelopeChanged();
            display->rebuildHandles(0);
            ASSERT_NE(display->handleAt(display->menuHandle), nullptr);
            display->hoverHandle = display->dragHandle;
        }
        display->draw(&bitmap.ctx);
        ++steps;
    }
    loader.join();

    ASSERT_EQ(display->handles.size(), size_t(3 + kAdded + 1));
    // The drag still names the second point, which kept its last level.
    Merra::EnvelopePointView* dragged = display->handleAt(display->dragHandle);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->point, envelope.getPoint(1));
    EXPECT_EQ(dragged->level, float((steps - 1) % 10) / 10.0f);
    // A list that shrinks below a remembered index yields no handle rather than a stale one.
    envelope.clearPoints();
    display->syncFromEnvelope();
    EXPECT_EQ(display->handleAt(display->dragHandle), nullptr);
    EXPECT_EQ(display->hoverHandle, -1);
    display->forget();
}
