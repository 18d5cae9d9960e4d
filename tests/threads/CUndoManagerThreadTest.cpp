/*
 * Lets one thread record, undo and redo steps while the main thread keeps asking for the count,
 * the current index and step names. The recorder reaches the manager through the owner it is
 * linked to, and the reader calls the manager directly. Once the recorder is joined, the final
 * count and the removal of the spilled files are checked.
 */
#include "source/presets/CUndoManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace {

// Has no state to bring back, so it just counts restores. The counter is atomic because restores
// happen on the recorder's thread.
class SilentOwner : public IUndoAbleObject {
public:
    void restoreStep(undo_step_t*, bool) override { restores.fetch_add(1); }
    void freeStepData(undo_step_t*) override {}
    std::atomic<int32_t> restores{0};
};

}  // namespace

// The editor's undo button asks about the history while another thread records, undoes and
// redoes, some steps spilled: every answer is one the history could give, and the thread
// sanitizer sees no race.
TEST(CUndoManagerThreads, QueriesRunCleanWhileStepsAreAdded)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("undo-threads");
    testsupport::EnvironmentOverride environment;
    // Set before the manager is built, so its temporary folder ends up inside the test's own.
    environment.set("TMPDIR", folder.c_str());
    {
        SilentOwner owner;
        CUndoManager manager(nullptr, 20);
        // createStep and allocBuffer are static and get only the owner, so this link has to be in
        // place before the first step.
        owner.undoManager = &manager;

        std::atomic<bool> done{false};
        std::thread recorder([&] {
            for (int32_t i = 0; i < 300; ++i) {
                // Steps 0, 25, 50 and so on, 12 in all, are one byte over the threshold; the
                // others stay small.
                const int32_t size = i % 25 == 0 ? CUndoManager::kSpillThreshold + 1 : 64;
                const std::string name = "step " + std::to_string(i);
                CUndoManager::createStep(&owner, 1, CUndoManager::allocBuffer(&owner, size), size, name.c_str());
                if (i % 7 == 0)
                    manager.undoToStep(manager.getCurrentIndex());
                // At multiples of 77 this directly follows an undo. At i = 11, for example, it
                // asks for the index after a step that was just added.
                if (i % 11 == 0)
                    manager.applyStep(manager.getCurrentIndex() + 1);
            }
            done.store(true);
        });
        int32_t wrong = 0;
        int32_t reads = 0;
        while (!done.load() || reads == 0) {
            const int32_t count = manager.getStepCount();
            const int32_t current = manager.getCurrentIndex();
            // The two values come from separate calls and the recorder may act in between, so each
            // is checked against its own limits and not against the other.
            if (count < 0 || count > 20 || current < -1 || current >= 20)
                ++wrong;
            (void)manager.canUndo();
            (void)manager.canRedo();
            // A current index of -1 is asked for as well; an index without a step must still yield
            // a name, "Nothing".
            for (int32_t index : {current, current + 1, 0}) {
                const char* name = nullptr;
                manager.getStepName(index, &name);
                if (!name || (std::strcmp(name, "Nothing") != 0 && std::strncmp(name, "step ", 5) != 0))
                    ++wrong;
            }
            ++reads;
        }
        recorder.join();
        EXPECT_EQ(wrong, 0);
        // The last undo comes at i = 294 and five more steps follow, so the history is full again
        // at its limit of 20.
        EXPECT_EQ(manager.getStepCount(), 20);
        EXPECT_GT(owner.restores.load(), 0);
        manager.clear();
        EXPECT_TRUE(std::filesystem::is_empty(manager.getTempFolder()));
    }
    std::filesystem::remove_all(folder);
}
