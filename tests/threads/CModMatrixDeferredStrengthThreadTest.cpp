// Quick clicks in the modulation-matrix list's strength box set the strength on a background task
// 180 ms after the press, while the GUI thread draws the rows and the audio thread renders; double
// clicks cancel it, and the page can close with one pending.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ModMatrixPageThreadFixtures.h"
#include "CORE/Lock.h"
#include "CORE/ThreadFunctions.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/editor/modmatrix/CreateModMatrixGUIModule.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRelaxed.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

TEST(CModMatrixDeferredStrengthThreads, QuickAndDoubleClicksWhileTheRowsPaintAndTheEngineRenders)
{
    mmxthreadtest::MatrixPageOnCore on;
    CModHandler& matrix = on.matrix;
    matrix.setSlotSource(0, matrix.findSourceIndexByName("MMX_LFO_1"));
    matrix.setSlotTarget(0, matrix.findTargetIndexByName("FLT_ 1_Cutoff"));
    ASSERT_NO_FATAL_FAILURE(on.open(false));
    CQuorvel* core = on.core.get();
    Merra::CFrame* frame = on.frame;
    ModMatrix::CModPageListView* list = on.list;
    ModMatrix::CModMatrixDB* model = on.model;
    ASSERT_EQ(model->dbGetNumRows(list), 2);
    const int32_t row = 1;
    const Merra::CRect rowRect = model->rowRectInPoints(row, list);
    const Merra::CRect strength = model->getSlotRowRects(rowRect).strength;
    const Merra::CPoint atQuarter(strength.left + strength.getWidth() / 4, (strength.top + strength.bottom) / 2);
    const Merra::CPoint atThreeQuarters(strength.left + strength.getWidth() * 3 / 4, atQuarter.y);

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) {
            {
                Core::Threads::ScopedLock guard(core->getProcessingLock());
                if (matrix.getRouteTable())
                    matrix.processBlock(64);
            }
            // The engine's share of the slot's own strength buffers, which the rows show live.
            storeRelaxed(matrix.getSlot(0)->strengthModulation[5], loadRelaxed(matrix.getSlot(0)->strength) * 0.5f);
            Core::Threads::sleep_ms(1);
        }
    });
    displaytest::AggCanvas canvas(460, 24);
    auto paint = [&] {
        Merra::CFrameLock lock(frame);
        for (int32_t r = 0; r < model->dbGetNumRows(list); ++r)
            model->dbDrawCell(canvas.context(), Merra::CRect(0, 0, 460, 24), r, 0, 0, list);
    };
    // The first paint loads the rows' fonts, which can take longer than the double-click
    // window between the two clicks below.
    paint();
    for (int32_t i = 0; i < 100; ++i) {
        model->dbOnMouseDown(atQuarter, Merra::kLButton, row, 0, list);
        model->dbOnMouseUp(atQuarter, 0, row, 0, list);
        paint();
        model->dbOnMouseDown(atQuarter, Merra::kLButton | Merra::kDoubleClick, row, 0, list);
        model->dbOnMouseUp(atQuarter, 0, row, 0, list);
        list->notify(nullptr, Notify::kOnEditorIdle);
        if (list->isEditing())
            list->looseFocus();
    }
    EXPECT_FLOAT_EQ(loadRelaxed(matrix.getSlot(0)->strength), 0.0f) << "every first click was cancelled";
    // A few that land, on the job's thread, while the rows paint.
    for (int32_t i = 0; i < 3; ++i) {
        model->dbOnMouseDown(i % 2 ? atQuarter : atThreeQuarters, Merra::kLButton, row, 0, list);
        model->dbOnMouseUp(i % 2 ? atQuarter : atThreeQuarters, 0, row, 0, list);
        for (int32_t k = 0; k < 40; ++k) {
            paint();
            Core::Threads::sleep_ms(6);
        }
        list->notify(nullptr, Notify::kOnEditorIdle);
    }
    EXPECT_NEAR(loadRelaxed(matrix.getSlot(0)->strength), 0.5f, 0.03f);
    // One still pending while the page closes.
    model->dbOnMouseDown(atQuarter, Merra::kLButton, row, 0, list);
    model->dbOnMouseUp(atQuarter, 0, row, 0, list);
    {
        Merra::CFrameLock lock(frame);
        frame->removeView(on.page, true);
    }
    EXPECT_NEAR(loadRelaxed(matrix.getSlot(0)->strength), -0.5f, 0.03f);
    stop = true;
    audio.join();
}
