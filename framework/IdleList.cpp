#include "framework/IdleList.h"

#include "framework/IPluginEditor.h"
#include "platform/os/OsTimer.h"

namespace Ostra {

using Core::Threads::ScopedLock;

IdleList& IdleList::instance()
{
    static IdleList list;
    return list;
}

IdleList::IdleList() { Core::Threads::create_lock(lock); }

IdleList::~IdleList()
{
    stop();
    Core::Threads::destroy_lock(lock);
}

void IdleList::add(IPluginEditor* editor)
{
    bool running;
    {
        ScopedLock guard(&lock);
        entries.push_back(Entry{editor, 0});
        running = timerId != 0;
    }
    if (!running) {
        ScopedLock guard(&lock);
        if (timerId == 0)
            startTimerLocked();
    }
}

void IdleList::remove(IPluginEditor* editor)
{
    ScopedLock guard(&lock);
    for (Entry& entry : entries)
        if (entry.editor == editor)
            entry.removed = 1;
}

void IdleList::setInterval(int32_t milliseconds)
{
    {
        ScopedLock guard(&lock);
        interval = milliseconds;
        if (timerId == 0)
            return;
        killTimerLocked();
    }
    ScopedLock guard(&lock);
    if (timerId == 0)
        startTimerLocked();
}

void IdleList::stop()
{
    ScopedLock guard(&lock);
    killTimerLocked();
    entries.clear();
}

int32_t IdleList::getInterval()
{
    ScopedLock guard(&lock);
    return interval;
}

uint32_t IdleList::getTimerId()
{
    ScopedLock guard(&lock);
    return timerId;
}

size_t IdleList::size()
{
    ScopedLock guard(&lock);
    return entries.size();
}

void IdleList::onTimer(void* context, uint32_t /*timerId*/, uint32_t /*tickTime*/)
{
    static_cast<IdleList*>(context)->tick();
}

void IdleList::tick()
{
    if (!Core::Threads::try_lock(lock))
        return;
    if (entries.empty()) {
        killTimerLocked();  // the next add starts a new one
        Core::Threads::unlock(lock);
        return;
    }
    entries.remove_if([](const Entry& entry) { return entry.removed != 0; });
    // Entries added during the walk are appended and reached in this walk; entries removed
    // during it are skipped.
    for (Entry& entry : entries)
        if (!entry.removed && entry.editor && entry.editor->isOpen())
            entry.editor->idle();
    Core::Threads::unlock(lock);
}

void IdleList::startTimerLocked()
{
    timerId = os::setTimer(static_cast<uint32_t>(interval > 0 ? interval : 0), &IdleList::onTimer, this);
}

void IdleList::killTimerLocked()
{
    if (timerId != 0)
        os::killTimer(timerId);
    timerId = 0;
}

}  // namespace Ostra
