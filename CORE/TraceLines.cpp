#include "CORE/TraceLines.h"

#include "CORE/BoundedQueue.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace Core::Trace {

namespace {

using Core::BoundedQueue;

struct Line {
    Stream stream = Stream::kOut;
    char text[kLineBytes];
};

class LineQueue {
public:
    bool push(Stream stream, const char* text)
    {
        Line line;
        line.stream = stream;
        const size_t length = strnlen(text, kLineBytes - 1);
        std::memcpy(line.text, text, length);
        line.text[length] = '\0';
        if (lines_.push(line))
            return true;
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    // Single consumer: the callers of flush are serialised by the flush lock.
    bool pop(Stream* stream, char* text)
    {
        Line line;
        if (!lines_.pop(line))
            return false;
        *stream = line.stream;
        std::memcpy(text, line.text, kLineBytes);
        return true;
    }

    uint64_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

private:
    BoundedQueue<Line, kQueueLines> lines_;
    std::atomic<uint64_t> dropped_{0};
};

LineQueue& queue()
{
    static LineQueue lines;
    return lines;
}

std::mutex& flushLock()
{
    static std::mutex lock;
    return lock;
}

void writeLine(Stream stream, const char* text)
{
    FILE* file = stream == Stream::kError ? stderr : stdout;
    std::fputs(text, file);
    std::fputc('\n', file);
}

// How often the writer looks at the queue: producers never wake it, since waking is a system call.
// While lines come it looks every 5 ms; each look that finds none doubles the wait up to 80 ms,
// so that an idle process is not woken 200 times a second for nothing.
constexpr auto kWriterPeriod = std::chrono::milliseconds(5);
constexpr auto kIdleWriterPeriod = std::chrono::milliseconds(80);

struct Writer {
    // Held through a whole start or stop, so that a start never meets a thread still stopping.
    std::mutex lifecycle;
    std::mutex lock;
    std::condition_variable stopSignal;
    std::thread thread;
    int holders = 0;
    bool stopping = false;
    std::atomic<int32_t> threadId{0};

    void run()
    {
        threadId.store(int32_t(gettid()), std::memory_order_relaxed);
        std::unique_lock<std::mutex> guard(lock);
        auto period = kWriterPeriod;
        while (!stopping) {
            guard.unlock();
            period = flush() > 0 ? kWriterPeriod : std::min(period * 2, kIdleWriterPeriod);
            guard.lock();
            stopSignal.wait_for(guard, period, [this] { return stopping; });
        }
        threadId.store(0, std::memory_order_relaxed);
    }
};

// Never destroyed: a host may exit with an engine still open, and a running thread's record must
// not be torn down under it.
Writer& writer()
{
    static Writer* instance = new Writer;
    return *instance;
}

void pushFormatted(Stream stream, const char* format, va_list arguments)
{
    char text[kLineBytes];
    std::vsnprintf(text, sizeof text, format, arguments);
    queue().push(stream, text);
}

}  // namespace

void push(Stream stream, const char* text) { queue().push(stream, text ? text : ""); }

void line(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    pushFormatted(Stream::kOut, format, arguments);
    va_end(arguments);
}

void errorLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    pushFormatted(Stream::kError, format, arguments);
    va_end(arguments);
}

size_t flush()
{
    std::lock_guard<std::mutex> guard(flushLock());
    size_t written = 0;
    Stream stream = Stream::kOut;
    char text[kLineBytes];
    bool wroteError = false;
    while (queue().pop(&stream, text)) {
        writeLine(stream, text);
        wroteError = wroteError || stream == Stream::kError;
        ++written;
    }
    if (const uint64_t dropped = queue().takeDropped()) {
        std::fprintf(stdout, "... %llu trace lines dropped\n", static_cast<unsigned long long>(dropped));
        ++written;
    }
    if (written > 0)
        std::fflush(stdout);
    if (wroteError)
        std::fflush(stderr);
    return written;
}

void acquireWriter()
{
    Writer& w = writer();
    std::lock_guard<std::mutex> serial(w.lifecycle);
    if (w.holders++ > 0)
        return;
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.stopping = false;
    }
    w.thread = std::thread([&w] { w.run(); });
    // Known once this returns, for callers that tell the writer's system calls from theirs.
    while (w.threadId.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
}

void releaseWriter()
{
    Writer& w = writer();
    std::lock_guard<std::mutex> serial(w.lifecycle);
    if (w.holders <= 0 || --w.holders > 0)
        return;
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.stopping = true;
    }
    w.stopSignal.notify_all();
    if (w.thread.joinable())
        w.thread.join();
    flush();
}

int32_t writerThreadId() { return writer().threadId.load(std::memory_order_relaxed); }

}  // namespace Core::Trace
