// The modulation-matrix list rebuilds its rows when a preset change announced on another thread
// reaches it through the GUI loop, as views hear only the GUI thread, while that thread pumps
// and paints the rows under the frame lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ModMatrixPageThreadFixtures.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/editor/modmatrix/CreateModMatrixGUIModule.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

TEST(CModPageListViewThreads, APresetChangeFromAnotherThreadRebuildsWhileTheListPaints)
{
    mmxthreadtest::MatrixPageOnCore on;
    CModHandler& matrix = on.matrix;
    const char* sources[] = {"MMX_LFO_1", "MMX_MIDI_VELO", "MMX_MIDI_CC1"};
    for (int32_t i = 0; i < 6; ++i) {
        matrix.setSlotSource(i, matrix.findSourceIndexByName(sources[i % 3]));
        matrix.setSlotTarget(i, matrix.findTargetIndexByName("FLT_ 1_Cutoff"));
    }
    ASSERT_NO_FATAL_FAILURE(on.open());
    Merra::CFrame* frame = on.frame;
    ModMatrix::CModPageListView* list = on.list;
    ModMatrix::CModMatrixDB* model = on.model;
    ASSERT_EQ(model->dbGetNumRows(list), 9);
    gui::WindowSystem& windows = gui::activeWindowSystem();
    windows.pump();  // this thread is the GUI thread

    std::atomic<bool> stop{false};
    std::atomic<int32_t> rebuilds{0};
    std::atomic<int32_t> pumps{0};
    std::thread presets([&] {
        while (!stop.load()) {
            const int32_t seen = pumps.load();
            windows.post([list] { list->notify(nullptr, Notify::PresetChanged); });
            rebuilds.fetch_add(1);
            // The next one once the loop has run: the posts do not pile up faster than it runs.
            // A short nap rather than a yield leaves the core to the painting GUI thread.
            while (!stop.load() && pumps.load() == seen)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    displaytest::AggCanvas canvas(460, 24);
    int32_t broken = 0;
    while (rebuilds.load() < 20) {
        windows.pump();
        pumps.fetch_add(1);
        Merra::CFrameLock lock(frame);
        const int32_t rows = model->dbGetNumRows(list);
        broken += rows == 9 ? 0 : 1;
        for (int32_t row = 0; row < rows; ++row)
            model->dbDrawCell(canvas.context(), Merra::CRect(0, 0, 460, 24), row, 0, 0, list);
    }
    stop = true;
    presets.join();
    windows.pump();
    EXPECT_EQ(model->dbGetNumRows(list), 9);
    EXPECT_EQ(broken, 0) << "a painter never sees a half-built row list";
    EXPECT_GE(rebuilds.load(), 20);
}
