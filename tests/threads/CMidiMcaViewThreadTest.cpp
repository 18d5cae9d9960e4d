// The assignment table deletes its rows on the GUI thread, one by one with shift as a user does,
// and draws what is left, while the audio thread plays the controllers through the same lists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "framework/IPluginParameter.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/midi/CMidi_MCA_View.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CQuorvel.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

TEST(CMidiMcaViewThreads, DeletingRowsWhileControllersArriveRunsClean)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    auto core = std::make_unique<CQuorvel>(nullptr);
    CMidi2ParameterHandler& map = *core->getMidiControllerMap();
    constexpr int32_t kRows = 40;
    constexpr int32_t kControllers = 4;
    // Spreads 40 parameters over 4 controllers, ten on each: parameter 5 goes to controller 1.
    // Several rows therefore share a controller, and a deletion has to take one target out of a
    // list that still holds others.
    for (int32_t i = 0; i < kRows; ++i)
        map.assignPluginParam(uint8_t(i % kControllers), core->getParameter(i));
    CQuorvelEditor* editor = core->getQuorvelEditor();
    int parent = 0;
    editor->open(&parent);
    auto* view = new Merra::CMidi_MCA_View(Merra::CRect(0, 0, 400, 300), editor->getFrame(), core.get());
    editor->getFrame()->addView(view);
    Merra::CMidiCCLinkDBQrvl* model = view->getModel();
    // Checked before the audio thread starts: a failed assertion returns from the test, and
    // destroying a thread that is still joinable would end the process.
    ASSERT_EQ(model->dbGetNumRows(view), kRows);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] {
        Ostra::MidiList events(kControllers);
        while (!stop.load()) {
            for (int32_t c = 0; c < kControllers; ++c) {
                events[size_t(c)] = Ostra::MidiRecord();
                events[size_t(c)].bytes[0] = 0xB0;
                events[size_t(c)].bytes[1] = uint8_t(c);
                events[size_t(c)].bytes[2] = uint8_t(32 * c);
            }
            core->processMidi(events);
            blocks.fetch_add(1);
            // A host's blocks come apart; back to back they would starve the GUI of the lock.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Deleting starts only after one block has gone through, so the audio thread is known to be
    // running beside the clicks.
    while (blocks.load() == 0)
        std::this_thread::yield();

    displaytest::AggCanvas canvas(400, 21);
    int32_t broken = 0;
    int32_t deletions = 0;
    // The cap ends the loop if clicks stop removing rows: it would leave with 41 deletions, and
    // the count expected below would fail instead of the test hanging.
    while (model->dbGetNumRows(view) > 0 && deletions <= kRows) {
        // Row 0 exists as long as the loop runs, so the same click always has a row to hit. Shift
        // is held on the release, not on the press.
        model->dbOnMouseDown(Merra::CPoint(), Merra::kLButton, 0, 2, view);
        model->dbOnMouseUp(Merra::CPoint(), Merra::kLButton | Merra::kShift, 0, 2, view);
        ++deletions;
        // Read anew after each click. Only this thread deletes, so the count stays valid while the
        // remaining rows are drawn and checked.
        const int32_t rows = model->dbGetNumRows(view);
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t column = 0; column < 3; ++column)
                model->dbDrawCell(canvas.context(), Merra::CRect(0, 0, 400, 21), row, column, 0, view);
            const int32_t controller = map.getAssignmentController(row);
            if (controller < 0 || controller >= kControllers || map.getAssignmentName(row).empty())
                ++broken;
        }
    }
    stop = true;
    audio.join();
    EXPECT_EQ(deletions, kRows) << "one row per shift click";
    EXPECT_EQ(map.getAssignmentCount(), 0);
    // The table being empty is not enough: the target lists behind each controller must have lost
    // their entries too.
    for (int32_t c = 0; c < kControllers; ++c)
        EXPECT_TRUE(map.getTargets(c).empty()) << "controller " << c;
    EXPECT_EQ(broken, 0);
    EXPECT_GT(blocks.load(), 0);
    editor->close();
}
