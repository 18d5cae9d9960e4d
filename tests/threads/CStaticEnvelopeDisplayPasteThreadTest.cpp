// The response-shape editor's Paste chosen as input chooses it (under the frame lock), 150
// times, beside a thread that takes the processing lock, then the frame lock, as the documented
// order has it, over and over. A paste that waited for the processing lock inside the frame lock
// would deadlock against it.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "LockOrderPartner.h"
#include "editor/modmatrix/ShapeEditorFixtures.h"
#include "lib/Merra_CFrame.h"

namespace {

class CStaticEnvelopeDisplayPasteThread : public shapeeditortest::ShapeEditorTest {
protected:
    // Slot 2's shape copied, slot 5 shown: the paste's source and target.
    void copyTheShapeAndShowAnotherSlot()
    {
        setSlots({{2, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}, {5, "MMX_LFO_1", "FLT_ 2_Cutoff"}});
        shapeeditortest::setShape(*shape(2), 0.2f, {{0.25, 0.8f, -3.0f}, {0.75, 0.5f}});
        shapeEditor->setSlot(2);
        choose("Copy");
        shapeEditor->setSlot(5);
    }
};

// Whether the thread sleeps in the kernel, as one does that waits for a lock its spin missed.
bool sleeps(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

}  // namespace

TEST_F(CStaticEnvelopeDisplayPasteThread, PasteTakesTheProcessingLockOnlyOutsideTheFrameLock)
{
    copyTheShapeAndShowAnotherSlot();

    threadtest::LockOrderPartner partner(core().getProcessingLock(), frame.get());
    int32_t pasted = 0;
    for (int32_t round = 0; round < 150; ++round) {
        shape(5)->resetToLinear();
        shapeEditor->setSlot(5);  // the handles follow the reset shape
        choose("Paste");  // under the frame lock, then the GUI loop's turn
        pasted += shape(5)->isLinear() ? 0 : 1;
        partner.progressed();
    }

    EXPECT_EQ(pasted, 150) << "every choice pasted the copied shape once the loop ran it";
    EXPECT_GT(partner.steps(), 0);
}

// A paste that finds the frame lock held by another thread (a timer's tick, a worker's notice)
// waits for it. A copy takes the clipboard's mutex inside the frame lock, so a paste that waited
// with that mutex held would take the two in the opposite order: the thread checker reports it.
TEST_F(CStaticEnvelopeDisplayPasteThread, PasteWaitsForTheFrameLockWithoutTheClipboardHeld)
{
    copyTheShapeAndShowAnotherSlot();
    Merra::CMenuItem* paste = menuEntry("Paste");
    ASSERT_NE(paste, nullptr);
    {
        Merra::CFrameLock input(frame.get());
        display().onMenuResult(paste);
    }

    const auto gui = pid_t(syscall(SYS_gettid));
    std::atomic<bool> held{false};
    std::atomic<bool> pumped{false};
    std::atomic<bool> sawTheWait{false};
    std::thread holder([&] {
        Merra::CFrameLock other(frame.get());
        held.store(true);
        while (!pumped.load()) {
            if (sleeps(gui)) {
                sawTheWait.store(true);
                break;
            }
            std::this_thread::yield();
        }
    });
    while (!held.load())
        std::this_thread::yield();
    gui::activeWindowSystem().pump();  // the posted paste, which meets the held frame lock
    pumped.store(true);
    holder.join();

    EXPECT_TRUE(sawTheWait.load()) << "the paste waited for the frame lock";
    shapeeditortest::expectSameShape(*shape(5), *shape(2));
}
