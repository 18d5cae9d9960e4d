#include "ThreadSleepCounter.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace testsupport {

namespace {

long switchTracepointId()
{
    long id = -1;
    for (const char* path : {"/sys/kernel/tracing/events/sched/sched_switch/id",
                             "/sys/kernel/debug/tracing/events/sched/sched_switch/id"}) {
        if (FILE* file = std::fopen(path, "r")) {
            if (std::fscanf(file, "%ld", &id) != 1)
                id = -1;
            std::fclose(file);
            if (id >= 0)
                break;
        }
    }
    return id;
}

}  // namespace

ThreadSleepCounter::ThreadSleepCounter()
{
    const long id = switchTracepointId();
    if (id < 0)
        return;
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.size = sizeof attr;
    attr.config = static_cast<uint64_t>(id);
    // Off until the filter is set: meanwhile it would count every switch.
    attr.disabled = 1;
    // This thread, on any processor; a plain count, no samples.
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    if (fd_ < 0)
        return;
    // State 1 is an interruptible sleep; 2 (uninterruptible) and a preemption are left out.
    if (ioctl(fd_, PERF_EVENT_IOC_SET_FILTER, "prev_state == 1") != 0 || ioctl(fd_, PERF_EVENT_IOC_RESET, 0) != 0 ||
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

ThreadSleepCounter::~ThreadSleepCounter()
{
    if (fd_ >= 0)
        close(fd_);
}

int64_t ThreadSleepCounter::count() const
{
    if (fd_ < 0)
        return -1;
    uint64_t value = 0;
    if (read(fd_, &value, sizeof value) != static_cast<ssize_t>(sizeof value))
        return -1;
    return static_cast<int64_t>(value);
}

}  // namespace testsupport
