#include "CORE/TraceLines.h"

#include <sys/types.h>
#include <unistd.h>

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

// One cell of a bounded multi-producer queue: its sequence number says whose turn it is (a
// producer's when it equals the position, the consumer's when it is one past).
struct Cell {
    std::atomic<size_t> sequence{0};
    Stream stream = Stream::kOut;
    char text[kLineBytes];
};

class LineQueue {
public:
    LineQueue()
    {
        for (size_t i = 0; i < kQueueLines; ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool push(Stream stream, const char* text)
    {
        size_t position = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position & (kQueueLines - 1)];
            const size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const intptr_t lag = intptr_t(sequence) - intptr_t(position);
            if (lag == 0) {
                if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    cell.stream = stream;
                    std::strncpy(cell.text, text, kLineBytes - 1);
                    cell.text[kLineBytes - 1] = '\0';
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lag < 0) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                return false;
            } else {
                position = tail_.load(std::memory_order_relaxed);
            }
        }
    }

    // Single consumer: the callers of flush are serialised by the flush lock.
    bool pop(Stream* stream, char* text)
    {
        Cell& cell = cells_[head_ & (kQueueLines - 1)];
        if (cell.sequence.load(std::memory_order_acquire) != head_ + 1)
            return false;
        *stream = cell.stream;
        std::memcpy(text, cell.text, kLineBytes);
        cell.sequence.store(head_ + kQueueLines, std::memory_order_release);
        head_ += 1;
        return true;
    }

    uint64_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

private:
    Cell cells_[kQueueLines];
    alignas(64) std::atomic<size_t> tail_{0};
    alignas(64) size_t head_ = 0;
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
constexpr auto kWriterPeriod = std::chrono::milliseconds(5);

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
        while (!stopping) {
            guard.unlock();
            flush();
            guard.lock();
            stopSignal.wait_for(guard, kWriterPeriod, [this] { return stopping; });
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
