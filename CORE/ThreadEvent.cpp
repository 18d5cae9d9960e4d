#include "CORE/ThreadEvent.h"

#include <cstdio>

#include "CORE/CString.h"
#include "platform/os/OsThread.h"

namespace Core::Threads {

namespace {

constexpr uint32_t kWaitSliceMs = 50;

}  // namespace

ThreadEvent::ThreadEvent() : record(new Record{})
{
    char name[64];
    std::snprintf(name, sizeof(name), "CoreEvent %p", static_cast<void*>(this));
    utf8_to_wide(name, record->name, -1);
    record->created = os::createEvent(false, record->name);
    record->opened = os::openEvent(record->name);
}

ThreadEvent::~ThreadEvent()
{
    os::closeEvent(record->opened);
    os::closeEvent(record->created);
    delete record;
}

void ThreadEvent::set()
{
    std::lock_guard<std::mutex> guard(stateLock);
    signalled = true;
    os::setEvent(record->opened);
}

void ThreadEvent::reset()
{
    std::lock_guard<std::mutex> guard(stateLock);
    signalled = false;
    os::resetEvent(record->opened);
}

bool ThreadEvent::try_reset()
{
    std::unique_lock<std::mutex> guard(stateLock, std::try_to_lock);
    if (!guard.owns_lock() || !signalled)
        return false;
    signalled = false;
    os::resetEvent(record->opened);
    return true;
}

void ThreadEvent::mark_signalled() { signalled = true; }

void ThreadEvent::wait()
{
    if (signalled)
        return;
    // The flag is not looked at between slices: only set ends a wait in progress.
    while (os::waitEvent(record->opened, kWaitSliceMs) == os::kWaitTimeout && !os::stopRequested())
        os::sleepMs(0);
}

}  // namespace Core::Threads
