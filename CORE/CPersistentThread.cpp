/*
 * Runs a callback on one worker thread that sleeps on the wakes counter. trigger and stop both
 * store their message first and then raise the counter, which releases the worker to read it.
 */
#include "CORE/CPersistentThread.h"

namespace Core::Threads {

CPersistentThread::CPersistentThread(IPersistentThreadCallback* callback) : callback(callback)
{
    // The lock must exist before the thread, which takes it as its first step.
    create_lock(lock);
    thread = create_thread(&workerLoop, this, kThreadPriorityAboveNormal);
}

CPersistentThread::~CPersistentThread()
{
    stop();
    destroy_lock(lock);
}

void CPersistentThread::trigger(int32_t code)
{
    job = code;
    wakes.fetch_add(1, std::memory_order_release);
    wakes.notify_one();
}

void CPersistentThread::stop()
{
    if (!thread)
        return;
    quit = true;
    wakes.fetch_add(1, std::memory_order_release);
    wakes.notify_one();
    wait_forever(thread);
    close_handle(thread);
    thread = nullptr;
    // The worker has let go of its lock by now; this returns at once.
    Threads::lock(lock);
    Threads::unlock(lock);
}

void CPersistentThread::set_priority(int32_t priority) { os::setThreadPriority(thread, priority); }

void CPersistentThread::wait_for_exit() { wait_forever(thread); }

uint32_t CPersistentThread::workerLoop(void* parameter)
{
    auto* self = static_cast<CPersistentThread*>(parameter);
    Threads::lock(self->lock);
    // Counting from 0 means a trigger that comes before the first wait is still noticed, since
    // wakes then differs from seen.
    uint32_t seen = 0;
    for (;;) {
        self->wakes.wait(seen, std::memory_order_acquire);
        seen = self->wakes.load(std::memory_order_acquire);
        // Tested before the job, so a job still pending when stop is called is dropped.
        if (self->quit)
            break;
        if (self->callback)
            self->callback->run(self->job);
        else
            sleep_ms(1);
    }
    Threads::unlock(self->lock);
    return 0;
}

}  // namespace Core::Threads
