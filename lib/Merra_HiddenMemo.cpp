/*
 * Remembers whether a view shows by storing the global change count beside the verdict, so one
 * increment outdates stored marks without visiting any memo.
 */
#include "lib/Merra_HiddenMemo.h"

#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"

namespace Merra {

namespace {

std::atomic<uint32_t> treeChanges{0};

// Count 5 gives 21 for hidden and 22 for shown; a mark is never 0, so the initial value matches
// neither.
uint64_t hiddenMark(uint32_t changeCount) { return (uint64_t(changeCount) << 2) | 1u; }
uint64_t shownMark(uint32_t changeCount) { return (uint64_t(changeCount) << 2) | 2u; }

}  // namespace

uint32_t getViewTreeChangeCount() { return treeChanges.load(std::memory_order_acquire); }

void countViewTreeChange()
{
    // The count moves before the wake, so the woken thread can already see it.
    treeChanges.fetch_add(1);
    wakeTimerThreadForViewTreeChange();
}

bool HiddenMemo::knownHidden() const
{
    return foundAt_.load(std::memory_order_relaxed) == hiddenMark(getViewTreeChangeCount());
}

bool HiddenMemo::knownShown() const
{
    return foundAt_.load(std::memory_order_relaxed) == shownMark(getViewTreeChangeCount());
}

bool HiddenMemo::check(const CView& view) const
{
    // Read before the walk: a change during it moves the count on and voids the mark.
    const uint32_t changes = getViewTreeChangeCount();
    const bool shown = view.isAttached() && view.isVisibleInHierarchy();
    foundAt_.store(shown ? shownMark(changes) : hiddenMark(changes), std::memory_order_relaxed);
    return shown;
}

bool HiddenMemo::checkOrRest(const CView& view) const
{
    // Read before check, so the count given to the timer is no newer than the answer.
    const uint32_t changes = getViewTreeChangeCount();
    if (check(view))
        return true;
    CTimerObject::restUntilViewTreeChanges(changes);
    return false;
}

}  // namespace Merra
