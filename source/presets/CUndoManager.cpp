#include "source/presets/CUndoManager.h"

#include <cstdlib>
#include <cstring>

CUndoManager::CUndoManager(CQuorvel* owner, int32_t stepLimit) : maxSteps_(stepLimit), core_(owner)
{
    undoManager = this;
    Core::Threads::create_lock(lock_);
}

CUndoManager::~CUndoManager()
{
    clear();
    Core::Threads::destroy_lock(lock_);
}

undo_step_t* CUndoManager::createStep(IUndoAbleObject* owner, int32_t kind, void* data, int32_t size,
                                      const char* name)
{
    CUndoManager* manager = owner ? owner->undoManager : nullptr;
    auto* step = static_cast<undo_step_t*>(std::calloc(1, sizeof(undo_step_t)));
    if (!manager || !step) {
        std::free(step);
        std::free(data);
        return nullptr;
    }
    step->owner = owner;
    step->kind = kind;
    step->data = static_cast<uint8_t*>(data);
    step->size = size;
    if (name)
        std::strncpy(step->name, name, undo_step_t::kNameCapacity - 1);
    manager->addStep(step);
    return step;
}

void* CUndoManager::allocBuffer(IUndoAbleObject* /*owner*/, int32_t size)
{
    if (size < 0)
        return nullptr;
    return std::calloc(static_cast<size_t>(size) + 2, 1);
}

void CUndoManager::discard(undo_step_t* step)
{
    if (step->owner)
        step->owner->freeStepData(step);
    std::free(step->data);
    std::free(step);
}

void CUndoManager::addStep(undo_step_t* step)
{
    if (!step)
        return;
    Core::Threads::ScopedLock guard(&lock_);
    while (getStepCount() > currentIndex_ + 1) {
        discard(steps_[currentIndex_ + 1]);
        steps_.erase(steps_.begin() + currentIndex_ + 1);
    }
    steps_.push_back(step);
    currentIndex_ = getStepCount() - 1;
    if (currentIndex_ >= maxSteps_) {
        discard(steps_.front());
        steps_.erase(steps_.begin());
        --currentIndex_;
    }
}

void CUndoManager::undoToStep(int32_t index)
{
    Core::Threads::ScopedLock guard(&lock_);
    if (index < 0 || index >= getStepCount() || index > currentIndex_)
        return;
    for (int32_t i = currentIndex_; i >= index; --i) {
        undo_step_t* step = steps_[i];
        if (step->owner)
            step->owner->restoreStep(step, false);
    }
    currentIndex_ = index - 1;
}

void CUndoManager::applyStep(int32_t index)
{
    Core::Threads::ScopedLock guard(&lock_);
    if (index < 0 || index >= getStepCount())
        return;
    undo_step_t* step = steps_[index];
    if (step->owner)
        step->owner->restoreStep(step, true);
    currentIndex_ = index;
}

void CUndoManager::clear()
{
    Core::Threads::ScopedLock guard(&lock_);
    for (undo_step_t* step : steps_)
        discard(step);
    steps_.clear();
    currentIndex_ = -1;
}

void CUndoManager::getStepName(int32_t index, const char** name) const
{
    if (!name)
        return;
    *name = (index < 0 || index >= getStepCount()) ? "Nothing" : steps_[index]->name;
}

void CUndoManager::restoreStep(undo_step_t* /*step*/, bool /*redo*/) {}

void CUndoManager::freeStepData(undo_step_t* /*step*/) {}
