#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CORE/Lock.h"

class CQuorvel;
class CUndoManager;
struct undo_step_t;

class IUndoHistoryDisplay;

// An object that records undo steps: the manager hands each step back to it to restore.
class IUndoAbleObject {
public:
    // Redo false when stepping back over the step, true when stepping forward again. A spilled
    // step's data is in memory for the call only.
    virtual void restoreStep(undo_step_t* step, bool redo) = 0;
    // Frees whatever the step's data owns besides the block itself; the step is being dropped.
    virtual void freeStepData(undo_step_t* step) = 0;

    CUndoManager* undoManager = nullptr;  // receives this object's steps

protected:
    ~IUndoAbleObject() = default;
};

// One history entry; its memory comes zero-filled from the C allocator and goes back to it,
// like its data block.
struct undo_step_t {
    static constexpr int32_t kNameCapacity = 256;  // 255 characters and the terminator

    IUndoAbleObject* owner = nullptr;
    int32_t kind = 0;         // the owner's code for what the step records
    uint8_t* data = nullptr;  // owned; null while the step is spilled
    int32_t size = 0;
    char name[kNameCapacity] = {};
    std::string spillPath;  // the spill file, empty unless spilled
    bool spilled = false;   // the data lives in the spill file
    // An extra restore action after the owner's; empty for ordinary steps.
    std::function<void(undo_step_t*, bool)> callback;
};

// A zeroed block of size + 2 bytes for step data; null for a negative size.
void* allocUndoData(int32_t size);

// The instance's bounded, linear undo history with a current position. Data blocks above
// 102,400 bytes live in files of a private folder in the user's temporary folder and are read
// back around each restore; without that folder, or when a file cannot be written, they stay
// in memory.
//
// One lock guards the history: recording, undo, redo and clearing hold it for their whole run,
// the owners' restore and free calls included. A restore cannot change the history it walks: a
// step recorded from inside it is discarded at once, and undo, redo and clear called from inside
// it do nothing. The queries may be called from any thread.
class CUndoManager : public IUndoAbleObject {
public:
    static constexpr int32_t kSpillThreshold = 102400;

    CUndoManager(CQuorvel* owner, int32_t stepLimit);
    ~CUndoManager();

    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // Creates a step (name cut to 255 characters) that takes over data, and hands it to the
    // manager the owner points at. The step while it is in the history, else null (no manager,
    // or the step was discarded on arrival); the data is freed with a discarded step.
    static undo_step_t* createStep(IUndoAbleObject* owner, int32_t kind, void* data, int32_t size,
                                   const char* name);
    // The same with kind 0 and a callback that restores after the owner.
    static undo_step_t* createCallbackStep(IUndoAbleObject* owner, std::function<void(undo_step_t*, bool)> callback,
                                           void* data, int32_t size, const char* name);
    // allocUndoData for an owner's step.
    static void* allocBuffer(IUndoAbleObject* owner, int32_t size);

    // Drops the steps that could be redone, spills a large step, appends, then drops the oldest
    // beyond the limit and marks the undo button. True when the step is in the history
    // afterwards; a discarded step is freed.
    bool addStep(undo_step_t* step);
    // Undoes the steps from the current one down to index inclusive; an index above the current
    // step undoes nothing. Marks the undo button when nothing is left to undo.
    void undoToStep(int32_t index);
    // Redoes the step at index and makes it current.
    void applyStep(int32_t index);
    void clear();

    bool canUndo() const { return getCurrentIndex() >= 0; }
    bool canRedo() const { return getCurrentIndex() + 1 < getStepCount(); }
    int32_t getStepCount() const { return stepCount_.load(std::memory_order_acquire); }
    int32_t getCurrentIndex() const { return currentIndex_.load(std::memory_order_acquire); }
    // The step's name, "Nothing" outside the history. The text is a copy that stays valid on
    // the calling thread until its next call.
    void getStepName(int32_t index, const char** name) const;
    CQuorvel* getCore() const { return core_; }
    // The spill folder ending in '/', empty when steps stay in memory.
    const std::string& getTempFolder() const { return tempFolder_; }

    // The editor's undo button, marked for redraw when the history changes; null detaches it.
    void setUndoButton(IUndoHistoryDisplay* button);

    // No part of the system records steps with the manager as owner.
    void restoreStep(undo_step_t* step, bool redo) override;
    void freeStepData(undo_step_t* step) override;

private:
    static undo_step_t* newStep(IUndoAbleObject* owner, int32_t kind, void* data, int32_t size, const char* name);
    void discard(undo_step_t* step);
    void spillStepToTempFile(undo_step_t* step);
    bool readBack(undo_step_t* step);
    void restore(undo_step_t* step, bool redo);
    void publishParameters();
    void dropFrom(size_t first, size_t last);
    void markUndoButton();
    void publish();

    std::vector<undo_step_t*> steps_;
    int32_t maxSteps_;
    std::atomic<int32_t> currentIndex_{-1};
    std::atomic<int32_t> stepCount_{0};  // steps_.size() for the queries of other threads
    IUndoHistoryDisplay* undoButton_ = nullptr;
    CQuorvel* core_;
    std::string tempFolder_;
    int32_t restoring_ = 0;  // restores running on the thread that holds the lock
    mutable Core::Threads::Lock lock_;
};
