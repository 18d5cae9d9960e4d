#include "source/presets/CUndoManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes down every restore and discard it is asked for.
class RecordingOwner : public IUndoAbleObject {
public:
    explicit RecordingOwner(CUndoManager* manager) { undoManager = manager; }

    void restoreStep(undo_step_t* step, bool redo) override
    {
        log.push_back(std::string(redo ? "redo " : "undo ") + step->name);
    }
    void freeStepData(undo_step_t* step) override { log.push_back(std::string("free ") + step->name); }

    std::vector<std::string> log;
};

void record(RecordingOwner& owner, const std::string& name, int32_t size = 4)
{
    void* data = CUndoManager::allocBuffer(&owner, size);
    CUndoManager::createStep(&owner, 7, data, size, name.c_str());
}

}  // namespace

TEST(CUndoManager, UndoAndRedoWalkTheHistory)
{
    CUndoManager manager(nullptr, 20);
    RecordingOwner owner(&manager);
    EXPECT_FALSE(manager.canUndo());
    record(owner, "a");
    record(owner, "b");
    record(owner, "c");
    manager.undoToStep(1);  // undoes c, then b
    EXPECT_EQ(owner.log, (std::vector<std::string>{"undo c", "undo b"}));
    EXPECT_EQ(manager.getCurrentIndex(), 0);
    EXPECT_TRUE(manager.canRedo());
    manager.applyStep(1);
    EXPECT_EQ(owner.log.back(), "redo b");
    EXPECT_EQ(manager.getCurrentIndex(), 1);
    manager.undoToStep(2);  // beyond the current step: nothing
    EXPECT_EQ(manager.getCurrentIndex(), 1);
    manager.clear();
}

TEST(CUndoManager, RecordingAfterUndoDropsTheUndoneSteps)
{
    CUndoManager manager(nullptr, 20);
    RecordingOwner owner(&manager);
    for (const char* name : {"a", "b", "c"})
        record(owner, name);
    manager.undoToStep(1);
    owner.log.clear();
    record(owner, "d");
    EXPECT_EQ(owner.log, (std::vector<std::string>{"free b", "free c"}));
    EXPECT_EQ(manager.getStepCount(), 2);
    const char* name = nullptr;
    manager.getStepName(1, &name);
    EXPECT_STREQ(name, "d");
    manager.clear();
}

TEST(CUndoManager, KeepsTheNewestTwentySteps)
{
    CUndoManager manager(nullptr, 20);
    RecordingOwner owner(&manager);
    for (int i = 0; i < 21; ++i)
        record(owner, "step " + std::to_string(i));
    EXPECT_EQ(manager.getStepCount(), 20);
    EXPECT_EQ(manager.getCurrentIndex(), 19);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"free step 0"}));
    const char* name = nullptr;
    manager.getStepName(0, &name);
    EXPECT_STREQ(name, "step 1");
    manager.clear();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(manager.getCurrentIndex(), -1);
}

TEST(CUndoManager, NamesAreCutAndOutOfRangeReadsNothing)
{
    CUndoManager manager(nullptr, 20);
    RecordingOwner owner(&manager);
    record(owner, std::string(400, 'x'));
    const char* name = nullptr;
    manager.getStepName(0, &name);
    EXPECT_EQ(std::strlen(name), 255u);
    for (int32_t index : {-1, 1}) {
        manager.getStepName(index, &name);
        EXPECT_STREQ(name, "Nothing");
    }
    manager.clear();
}

TEST(CUndoManager, OwnerWithoutManagerRecordsNothing)
{
    RecordingOwner owner(nullptr);
    void* data = CUndoManager::allocBuffer(&owner, 8);
    EXPECT_EQ(CUndoManager::createStep(&owner, 1, data, 8, "lost"), nullptr);
    EXPECT_EQ(CUndoManager::allocBuffer(&owner, -1), nullptr);
}
