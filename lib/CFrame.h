#pragma once

#include <mutex>

#include "lib/CViewContainer.h"

namespace Merra {

// The root of an editor's view tree. Its frame lock guards painting and changes of the tree;
// the holder may take it again.
class CFrame : public CViewContainer {
public:
    CFrame() = default;
    explicit CFrame(const CRect& size) : CViewContainer(size) {}
    ~CFrame() override;

    CFrame* getFrame() const override { return const_cast<CFrame*>(this); }

    void lock() { frameLock_.lock(); }
    void unlock() { frameLock_.unlock(); }
    bool tryLock() { return frameLock_.try_lock(); }

private:
    std::recursive_mutex frameLock_;
};

// Holds a frame's lock for one scope. A null frame, or a view outside any frame, takes none.
class CFrameLock {
public:
    explicit CFrameLock(CFrame* frame) : frame_(frame)
    {
        if (frame_)
            frame_->lock();
    }
    explicit CFrameLock(const CView* view) : CFrameLock(view ? view->getFrame() : nullptr) {}
    ~CFrameLock()
    {
        if (frame_)
            frame_->unlock();
    }
    CFrameLock(const CFrameLock&) = delete;
    CFrameLock& operator=(const CFrameLock&) = delete;

    bool holdsLock() const { return frame_ != nullptr; }

private:
    CFrame* frame_;
};

}  // namespace Merra
