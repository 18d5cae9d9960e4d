#include "platform/os/OsThread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace os {

// One thread as its handle sees it. Freed when both the handle and the running thread let go.
struct ThreadObject {
    std::mutex mutex;
    std::condition_variable changed;  // resumed, finished, joined or asked to stop
    pthread_t thread{};
    ThreadRoutine routine = nullptr;
    void* parameter = nullptr;
    uint64_t id = 0;
    pid_t tid = 0;  // set once the thread runs
    int32_t priority = kThreadPriorityNormal;
    int references = 2;  // the handle and the running thread
    bool resumed = false;
    bool finished = false;
    bool joining = false;
    bool joined = false;
    bool detached = false;
    bool holdsModule = false;  // set before the thread starts
    bool started = false;
    std::atomic<bool> stop{false};
};

namespace {

std::atomic<uint64_t> nextThreadId{1};
thread_local ThreadObject* currentObject = nullptr;
// Threads we did not start (the main thread, a host's threads) get an object on first use.
thread_local std::unique_ptr<ThreadObject> adoptedObject;

ThreadHandle const kPseudoHandle = reinterpret_cast<ThreadHandle>(static_cast<uintptr_t>(-2));

ThreadObject* self()
{
    if (currentObject)
        return currentObject;
    adoptedObject = std::make_unique<ThreadObject>();
    adoptedObject->thread = pthread_self();
    adoptedObject->id = nextThreadId++;
    adoptedObject->tid = gettid();
    adoptedObject->resumed = true;
    adoptedObject->detached = true;
    currentObject = adoptedObject.get();
    return currentObject;
}

ThreadObject* resolve(ThreadHandle thread)
{
    return thread == kPseudoHandle ? self() : thread;
}

// Niceness steps relative to the process; raising above normal usually needs a privilege.
int niceOffset(int32_t priority)
{
    if (priority <= kThreadPriorityIdle)
        return 15;
    if (priority >= kThreadPriorityTimeCritical)
        return -15;
    if (priority < -2)
        priority = -2;
    if (priority > 2)
        priority = 2;
    return -5 * priority;
}

int processNice()
{
    static const int base = [] {
        errno = 0;
        const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? value : 0;
    }();
    return base;
}

// Caller holds the object's mutex; a refused change leaves the thread as it was.
void applyPriority(ThreadObject* object)
{
    if (object->tid == 0)
        return;
    int nice = processNice() + niceOffset(object->priority);
    nice = nice < -20 ? -20 : (nice > 19 ? 19 : nice);
    setpriority(PRIO_PROCESS, static_cast<id_t>(object->tid), nice);
}

void release(std::unique_lock<std::mutex>& lock, ThreadObject* object)
{
    const bool last = --object->references == 0;
    lock.unlock();
    if (last)
        delete object;
}

// The loader counts the thread-local objects with destructors that a module's threads hold,
// and does not unmap a module that has any when it is closed. The count gives the destructor
// an effect.
std::atomic<int32_t> threadsHoldingModule{0};

struct ModuleHold {
    ModuleHold() { threadsHoldingModule.fetch_add(1, std::memory_order_relaxed); }
    ~ModuleHold() { threadsHoldingModule.fetch_sub(1, std::memory_order_relaxed); }
};

// Registering the hold takes the loader's lock: not under the object's mutex, which an unload's
// destructors may want.
void holdModuleWhileThisThreadRuns()
{
    thread_local ModuleHold hold;
    (void)hold;
}

void* threadMain(void* argument)
{
    auto* object = static_cast<ThreadObject*>(argument);
    currentObject = object;
    if (object->holdsModule)
        holdModuleWhileThisThreadRuns();
    {
        std::unique_lock<std::mutex> lock(object->mutex);
        object->tid = gettid();
        object->started = true;
        object->changed.notify_all();
        if (object->priority != kThreadPriorityNormal)
            applyPriority(object);
        object->changed.wait(lock, [object] { return object->resumed; });
    }
    try {
        object->routine(object->parameter);
    } catch (...) {
        // A thread routine must not end the process; what it threw is lost.
    }
    std::unique_lock<std::mutex> lock(object->mutex);
    object->finished = true;
    object->changed.notify_all();
    currentObject = nullptr;
    release(lock, object);
    return nullptr;
}

ThreadObject* startThread(ThreadRoutine routine, void* parameter, bool suspended, bool holdsModule)
{
    if (!routine)
        return nullptr;
    auto* object = new ThreadObject;
    object->routine = routine;
    object->parameter = parameter;
    object->id = nextThreadId++;
    object->resumed = !suspended;
    object->holdsModule = holdsModule;
    if (pthread_create(&object->thread, nullptr, &threadMain, object) != 0) {
        delete object;
        return nullptr;
    }
    return object;
}

}  // namespace

ThreadHandle createThread(ThreadRoutine routine, void* parameter, bool suspended)
{
    return startThread(routine, parameter, suspended, false);
}

ThreadHandle createUnwaitedThread(ThreadRoutine routine, void* parameter, bool suspended)
{
    ThreadObject* object = startThread(routine, parameter, suspended, true);
    if (object) {
        std::unique_lock<std::mutex> lock(object->mutex);
        object->changed.wait(lock, [object] { return object->started; });
    }
    return object;
}

bool resumeThread(ThreadHandle thread)
{
    ThreadObject* object = resolve(thread);
    if (!object)
        return false;
    std::lock_guard<std::mutex> lock(object->mutex);
    object->resumed = true;
    object->changed.notify_all();
    return true;
}

bool closeThreadHandle(ThreadHandle thread)
{
    if (!thread)
        return false;
    if (thread == kPseudoHandle)
        return true;
    std::unique_lock<std::mutex> lock(thread->mutex);
    if (!thread->joined && !thread->joining && !thread->detached) {
        pthread_detach(thread == currentObject ? pthread_self() : thread->thread);
        thread->detached = true;
    }
    release(lock, thread);
    return true;
}

uint32_t waitThread(ThreadHandle thread, uint32_t timeoutMs)
{
    ThreadObject* object = thread == kPseudoHandle ? nullptr : thread;
    if (!object || object == currentObject)
        return kWaitFailed;
    std::unique_lock<std::mutex> lock(object->mutex);
    ++object->references;
    uint32_t result = kWaitObject0;
    if (timeoutMs == kInfinite) {
        // Reap the thread, so that it has fully ended when the wait returns.
        while (!object->joined && !(object->detached && object->finished)) {
            if (!object->joining && !object->detached) {
                object->joining = true;
                lock.unlock();
                pthread_join(object->thread, nullptr);
                lock.lock();
                object->joining = false;
                object->joined = true;
                object->changed.notify_all();
            } else {
                object->changed.wait(lock);
            }
        }
    } else if (!object->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [object] { return object->finished; })) {
        result = kWaitTimeout;
    }
    release(lock, object);
    return result;
}

ThreadHandle currentThread() { return kPseudoHandle; }

uint64_t threadId(ThreadHandle thread)
{
    ThreadObject* object = resolve(thread);
    return object ? object->id : 0;
}

uint64_t currentThreadId() { return self()->id; }

bool setThreadPriority(ThreadHandle thread, int32_t priority)
{
    ThreadObject* object = resolve(thread);
    if (!object)
        return false;
    std::lock_guard<std::mutex> lock(object->mutex);
    object->priority = priority;
    if (!object->finished)
        applyPriority(object);
    return true;
}

int32_t getThreadPriority(ThreadHandle thread)
{
    ThreadObject* object = resolve(thread);
    if (!object)
        return kThreadPriorityNormal;
    std::lock_guard<std::mutex> lock(object->mutex);
    return object->priority;
}

namespace {

uint64_t maskOf(const cpu_set_t& set)
{
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= uint64_t{1} << cpu;
    return mask;
}

}  // namespace

uint64_t setThreadAffinityMask(ThreadHandle thread, uint64_t mask)
{
    ThreadObject* object = resolve(thread);
    if (!object || mask == 0)
        return 0;
    std::lock_guard<std::mutex> lock(object->mutex);
    if (object->finished || object->joined)
        return 0;
    cpu_set_t previous;
    CPU_ZERO(&previous);
    if (pthread_getaffinity_np(object->thread, sizeof(previous), &previous) != 0)
        return 0;
    // Only processors this process may use: the kernel narrows a mask to the cgroup's set but
    // not to one the process was started with (taskset), which a thread could otherwise leave.
    cpu_set_t permitted;
    CPU_ZERO(&permitted);
    if (sched_getaffinity(getpid(), sizeof(permitted), &permitted) != 0)
        return 0;
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
        if ((mask & (uint64_t{1} << cpu)) && CPU_ISSET(cpu, &permitted))
            CPU_SET(cpu, &wanted);
    // None at all is refused.
    if (CPU_COUNT(&wanted) == 0 || pthread_setaffinity_np(object->thread, sizeof(wanted), &wanted) != 0)
        return 0;
    return maskOf(previous);
}

uint64_t getThreadAffinityMask(ThreadHandle thread)
{
    ThreadObject* object = resolve(thread);
    if (!object)
        return 0;
    std::lock_guard<std::mutex> lock(object->mutex);
    if (object->finished || object->joined)
        return 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(object->thread, sizeof(set), &set) != 0)
        return 0;
    return maskOf(set);
}

void requestThreadStop(ThreadHandle thread)
{
    ThreadObject* object = resolve(thread);
    if (!object)
        return;
    std::lock_guard<std::mutex> lock(object->mutex);
    object->stop = true;
    object->changed.notify_all();
}

bool stopRequested() { return currentObject && currentObject->stop; }

void sleepMs(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    ThreadObject* object = currentObject;
    if (!object) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    std::unique_lock<std::mutex> lock(object->mutex);
    object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [object] { return object->stop.load(); });
}

uint32_t tickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t systemTime100ns()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

}  // namespace os
