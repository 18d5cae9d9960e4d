#pragma once

#include <cstdint>
#include <vector>

#include "CORE/Lock.h"

class CQuorvel;
class CUndoManager;
struct undo_step_t;

// An object that records undo steps: the manager hands each step back to it to restore.
class IUndoAbleObject {
public:
    // Redo false when stepping back over the step, true when stepping forward again.
    virtual void restoreStep(undo_step_t* step, bool redo) = 0;
    // Frees whatever the step's data owns besides the block itself; the step is being dropped.
    virtual void freeStepData(undo_step_t* step) = 0;

    CUndoManager* undoManager = nullptr;  // receives this object's steps

protected:
    ~IUndoAbleObject() = default;
};

// One history entry; allocated zero-filled and freed with the C allocator, like its data.
struct undo_step_t {
    static constexpr int32_t kNameCapacity = 256;  // 255 characters and the terminator

    IUndoAbleObject* owner;
    int32_t kind;   // the owner's code for what the step records
    uint8_t* data;  // owned
    int32_t size;
    char name[kNameCapacity];
};

// The instance's bounded, linear undo history with a current position. This build keeps every
// step in memory; the manager holds its lock for every history change, the owners' restore and
// free calls included.
class CUndoManager : public IUndoAbleObject {
public:
    CUndoManager(CQuorvel* owner, int32_t stepLimit);
    ~CUndoManager();

    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // Creates a step (name cut to 255 characters) that takes over data, and appends it to the
    // manager the owner points at; without one the step and its data are freed and null is
    // returned.
    static undo_step_t* createStep(IUndoAbleObject* owner, int32_t kind, void* data, int32_t size,
                                   const char* name);
    // A zeroed block of size + 2 bytes for step data; null for a negative size.
    static void* allocBuffer(IUndoAbleObject* owner, int32_t size);

    // Drops the steps that could be redone, appends, then drops the oldest beyond the limit.
    void addStep(undo_step_t* step);
    // Undoes the steps from the current one down to index inclusive.
    void undoToStep(int32_t index);
    // Redoes the step at index and makes it current.
    void applyStep(int32_t index);
    void clear();

    bool canUndo() const { return currentIndex_ >= 0; }
    bool canRedo() const { return currentIndex_ + 1 < getStepCount(); }
    int32_t getStepCount() const { return static_cast<int32_t>(steps_.size()); }
    int32_t getCurrentIndex() const { return currentIndex_; }
    // "Nothing" outside the history.
    void getStepName(int32_t index, const char** name) const;
    CQuorvel* getCore() const { return core_; }

    // No part of the system records steps with the manager as owner.
    void restoreStep(undo_step_t* step, bool redo) override;
    void freeStepData(undo_step_t* step) override;

private:
    static void discard(undo_step_t* step);

    std::vector<undo_step_t*> steps_;
    int32_t maxSteps_;
    int32_t currentIndex_ = -1;
    CQuorvel* core_;
    Core::Threads::Lock lock_;
};
