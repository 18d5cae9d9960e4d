#pragma once

#include <atomic>
#include <cstdint>

namespace Merra {

class CView;

// Any thread: moves on whenever a view of any frame changes its visibility, its size or its
// parent, so that an answer of CView::isVisibleInHierarchy holds while it stays the same.
uint32_t getViewTreeChangeCount();
// A view's visibility, size or parent changed.
void countViewTreeChange();

// What a timer tick found out about its view's showing, kept until some view tree changes: a
// tick whose view is known to be hidden returns before it tries a lock or reads anything, and one
// whose view is known to show needs no lock to know it.
class HiddenMemo {
public:
    // Any thread, no lock: an earlier check found the view hidden and no tree changed since.
    bool knownHidden() const;
    // Any thread, no lock: an earlier check found the view shown and no tree changed since.
    bool knownShown() const;
    // Under the view's frame lock: whether it shows now, remembered for knownHidden.
    bool check(const CView& view) const;
    // As check, from a timer's onTimer: while the view is hidden its timer entry also rests, so
    // that its next calls are not made until some view tree changes.
    bool checkOrRest(const CView& view) const;

private:
    // (change count << 2) | 1 when found hidden, | 2 when found shown; 0 when not known.
    mutable std::atomic<uint64_t> foundAt_{0};
};

}  // namespace Merra
