#include "CORE/ThreadFunctions.h"

namespace Core::Threads {

void sleep_ms(int32_t milliseconds)
{
    const int64_t deadline = milliseconds > 0 ? os::systemTime100ns() + int64_t{milliseconds} * 10000 : 0;
    do {
        const int64_t now = os::systemTime100ns();
        const int64_t remaining = deadline > now ? (deadline - now + 9999) / 10000 : 0;
        os::sleepMs(static_cast<uint32_t>(remaining));
    } while (os::systemTime100ns() < deadline && !os::stopRequested());
}

ThreadHandle create_thread(ThreadRoutine routine, void* parameter, int32_t priority)
{
    ThreadHandle thread = os::createThread(routine, parameter, false);
    if (thread && priority != 0)
        os::setThreadPriority(thread, priority);
    os::setThreadAffinityMask(thread, kAffinityAllProcessors);
    return thread;
}

void kill_thread(ThreadHandle thread)
{
    if (!thread)
        return;
    os::requestThreadStop(thread);
    os::waitThread(thread, os::kInfinite);
    os::closeThreadHandle(thread);
}

bool stop_requested() { return os::stopRequested(); }

void close_handle(ThreadHandle thread)
{
    if (thread)
        os::closeThreadHandle(thread);
}

uint32_t wait_forever(ThreadHandle thread) { return os::waitThread(thread, os::kInfinite); }

ThreadHandle current_thread() { return os::currentThread(); }

bool is_same_thread(ThreadHandle first, ThreadHandle second)
{
    return os::threadId(first) == os::threadId(second);
}

int32_t set_priority(ThreadHandle thread, int32_t priority)
{
    os::setThreadPriority(thread, priority);
    return 0;
}

}  // namespace Core::Threads
