/*
 * Keeps a linear undo history: a vector of owned step pointers plus an index naming the last
 * applied step, or -1 when nothing is left to undo. Steps enter through the static creators, which
 * build one and pass it to addStep; undoToStep and applyStep run them through restore, which calls
 * the owner and then the callback. The counter restoring_ is tested under lock_, so the thread
 * running a restore must be able to take that lock again.
 */
#include "source/presets/CUndoManager.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "CORE/TickCount.h"
#include "source/presets/IUndoHistoryDisplay.h"
#include "platform/os/OsPath.h"
#include "platform/os/OsTempFolder.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/wavetable/CrtRand.h"
#include "CORE/MD5.h"

namespace {

// A name taken by another file draws a new number; this many tries, then the step stays in
// memory.
constexpr int kSpillNameTries = 16;

const char* nameOf(const std::string& path)
{
    // Without a slash the whole path is the name. The result points into path, so it lives only as
    // long as that string stays unchanged.
    const size_t slash = path.find_last_of('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

void* allocUndoData(int32_t size)
{
    if (size < 0)
        return nullptr;
    // Widening before the addition keeps size + 2 from overflowing at the top of int32_t; size 0
    // still gives a two-byte block.
    return std::calloc(static_cast<size_t>(size) + 2, 1);
}

CUndoManager::CUndoManager(CQuorvel* owner, int32_t stepLimit) : maxSteps_(stepLimit), core_(owner)
{
    undoManager = this;
    Core::Threads::create_lock(lock_);
    // One folder per user: in a shared temporary folder nobody else may own or redirect it.
    std::string folder = os::nativePath(os::temporaryFolder().c_str());
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += "Quorvel-" + std::to_string(os::currentUserId());
    // An empty tempFolder_ is what switches spilling off, so it is set only once the folder is
    // there.
    if (os::makePrivateFolder(folder.c_str()))
        tempFolder_ = folder + "/";
}

CUndoManager::~CUndoManager()
{
    // Must come first: clearing takes the lock and needs tempFolder_ to remove the spill files.
    clear();
    Core::Threads::destroy_lock(lock_);
}

undo_step_t* CUndoManager::newStep(IUndoAbleObject* owner, int32_t kind, void* data, int32_t size, const char* name)
{
    void* memory = std::calloc(1, sizeof(undo_step_t));
    if (!memory)
        return nullptr;
    // calloc alone would leave the string and function members unconstructed; discard undoes the
    // pair with an explicit destructor call and free.
    auto* step = new (memory) undo_step_t;
    step->owner = owner;
    step->kind = kind;
    step->data = static_cast<uint8_t*>(data);
    step->size = size;
    // At most 255 characters are copied, so the last zero byte of the array stays as terminator.
    if (name)
        std::strncpy(step->name, name, undo_step_t::kNameCapacity - 1);
    return step;
}

undo_step_t* CUndoManager::createStep(IUndoAbleObject* owner, int32_t kind, void* data, int32_t size,
                                      const char* name)
{
    CUndoManager* manager = owner ? owner->undoManager : nullptr;
    undo_step_t* step = manager ? newStep(owner, kind, data, size, name) : nullptr;
    if (!step) {
        std::free(data);
        return nullptr;
    }
    return manager->addStep(step) ? step : nullptr;
}

undo_step_t* CUndoManager::createCallbackStep(IUndoAbleObject* owner, std::function<void(undo_step_t*, bool)> callback,
                                              void* data, int32_t size, const char* name)
{
    CUndoManager* manager = owner ? owner->undoManager : nullptr;
    undo_step_t* step = manager ? newStep(owner, 0, data, size, name) : nullptr;
    if (!step) {
        std::free(data);
        return nullptr;
    }
    // Set before addStep, which may already free the step.
    step->callback = std::move(callback);
    return manager->addStep(step) ? step : nullptr;
}

void* CUndoManager::allocBuffer(IUndoAbleObject* /*owner*/, int32_t size) { return allocUndoData(size); }

void CUndoManager::discard(undo_step_t* step)
{
    if (step->owner)
        step->owner->freeStepData(step);
    if (step->spilled)
        os::removePrivateFile(tempFolder_.c_str(), nameOf(step->spillPath));
    std::free(step->data);
    step->~undo_step_t();
    std::free(step);
}

void CUndoManager::publish()
{
    stepCount_.store(static_cast<int32_t>(steps_.size()), std::memory_order_release);
}

// Takes the steps out of the list first, so that an owner's free call sees a consistent
// history.
void CUndoManager::dropFrom(size_t first, size_t last)
{
    std::vector<undo_step_t*> dropped(steps_.begin() + first, steps_.begin() + last);
    steps_.erase(steps_.begin() + first, steps_.begin() + last);
    publish();
    for (undo_step_t* step : dropped)
        discard(step);
}

void CUndoManager::markUndoButton()
{
    if (undoButton_)
        undoButton_->undoHistoryChanged();
}

bool CUndoManager::addStep(undo_step_t* step)
{
    if (!step)
        return false;
    Core::Threads::ScopedLock guard(&lock_);
    // The lock is held, so a nonzero count means this call comes from inside a restore on the same
    // thread.
    if (restoring_ > 0) {
        discard(step);
        return false;
    }
    // The number of applied steps, also the index of the first one to drop: with five steps and
    // current index 2 it is 3, and steps 3 and 4 go.
    const size_t applied = static_cast<size_t>(getCurrentIndex() + 1);
    if (steps_.size() > applied) {
        currentIndex_.store(static_cast<int32_t>(applied) - 1, std::memory_order_release);
        dropFrom(applied, steps_.size());
    }
    if (step->size > kSpillThreshold)
        spillStepToTempFile(step);
    steps_.push_back(step);
    // The oldest step leaves before the queries see the new count.
    undo_step_t* oldest = nullptr;
    // With a limit of 0 the new step is itself the oldest: it is removed and freed, and the call
    // returns false.
    if (static_cast<int32_t>(steps_.size()) > maxSteps_) {
        oldest = steps_.front();
        steps_.erase(steps_.begin());
    }
    // Index before count: raising the count first would let canRedo briefly report a redo on
    // another thread.
    currentIndex_.store(static_cast<int32_t>(steps_.size()) - 1, std::memory_order_release);
    publish();
    if (oldest)
        discard(oldest);
    const bool kept = !steps_.empty() && steps_.back() == step;
    markUndoButton();
    return kept;
}

void CUndoManager::spillStepToTempFile(undo_step_t* step)
{
    if (tempFolder_.empty() || !step->data)
        return;
    for (int attempt = 0; attempt < kSpillNameTries; ++attempt) {
        // Each try draws a new random number, and hashing gives 32 hex digits whatever characters
        // the step name holds.
        const std::string text = "TEMP" + std::to_string(Merra::getTickCount()) + std::to_string(crtRand() % 10000) +
                                 step->name;
        char digest[33];
        MD5HexDigest(text.c_str(), digest);
        switch (os::writePrivateFile(tempFolder_.c_str(), digest, step->data, static_cast<uint64_t>(step->size))) {
        case os::PrivateFileResult::kWritten:
            step->spillPath = tempFolder_ + digest;
            step->spilled = true;
            std::free(step->data);
            step->data = nullptr;
            return;
        case os::PrivateFileResult::kNameTaken:
            continue;
        case os::PrivateFileResult::kFailed:
            return;
        }
    }
}

bool CUndoManager::readBack(undo_step_t* step)
{
    auto* block = static_cast<uint8_t*>(allocUndoData(step->size));
    if (!block)
        return false;
    if (!os::readPrivateFile(tempFolder_.c_str(), nameOf(step->spillPath), block, static_cast<uint64_t>(step->size))) {
        std::free(block);
        return false;
    }
    step->data = block;
    return true;
}

// A spilled step whose file is gone or damaged has no data to give: it is skipped.
void CUndoManager::restore(undo_step_t* step, bool redo)
{
    if (step->spilled && !readBack(step))
        return;
    // Undoes the setup on every exit, exceptions included. The spill file stays for the next undo
    // or redo and is not rewritten, so changes an owner makes to the data of a spilled step are
    // lost.
    struct Scope {
        CUndoManager& manager;
        undo_step_t* step;
        explicit Scope(CUndoManager& m, undo_step_t* s) : manager(m), step(s) { ++manager.restoring_; }
        ~Scope()
        {
            --manager.restoring_;
            if (step->spilled) {
                std::free(step->data);
                step->data = nullptr;
            }
        }
    } scope(*this, step);
    if (step->owner)
        step->owner->restoreStep(step, redo);
    if (step->callback)
        step->callback(step, redo);
}

void CUndoManager::undoToStep(int32_t index)
{
    Core::Threads::ScopedLock guard(&lock_);
    if (restoring_ > 0)
        return;
    const int32_t current = getCurrentIndex();
    if (index >= 0 && index < getStepCount() && index <= current) {
        // Newest first: from current 4 to index 2 this restores 4, 3 and 2, then makes 1 current.
        // A skipped step still counts as undone.
        for (int32_t i = current; i >= index; --i)
            restore(steps_[i], false);
        currentIndex_.store(index - 1, std::memory_order_release);
        publishParameters();
    }
    if (getCurrentIndex() == -1)
        markUndoButton();
}

void CUndoManager::applyStep(int32_t index)
{
    Core::Threads::ScopedLock guard(&lock_);
    if (restoring_ > 0 || index < 0 || index >= getStepCount())
        return;
    // Only this one step runs, so going from current 1 to 3 takes a call with 2 and then one with
    // 3.
    restore(steps_[index], true);
    currentIndex_.store(index, std::memory_order_release);
    publishParameters();
}

// A step may have changed any parameter the host shows.
void CUndoManager::publishParameters()
{
    if (core_)
        core_->reportAllParameters();
}

void CUndoManager::clear()
{
    Core::Threads::ScopedLock guard(&lock_);
    if (restoring_ > 0)
        return;
    currentIndex_.store(-1, std::memory_order_release);
    dropFrom(0, steps_.size());
}

void CUndoManager::getStepName(int32_t index, const char** name) const
{
    if (!name)
        return;
    // One buffer per thread, so the text outlives both the lock and the step.
    thread_local char copy[undo_step_t::kNameCapacity];
    Core::Threads::ScopedLock guard(&lock_);
    if (index < 0 || index >= static_cast<int32_t>(steps_.size())) {
        *name = "Nothing";
        return;
    }
    std::memcpy(copy, steps_[index]->name, sizeof copy);
    *name = copy;
}

void CUndoManager::setUndoButton(IUndoHistoryDisplay* button)
{
    // Under the lock, so the button cannot change while addStep is marking it.
    Core::Threads::ScopedLock guard(&lock_);
    undoButton_ = button;
}

void CUndoManager::restoreStep(undo_step_t* /*step*/, bool /*redo*/) {}

void CUndoManager::freeStepData(undo_step_t* /*step*/) {}
