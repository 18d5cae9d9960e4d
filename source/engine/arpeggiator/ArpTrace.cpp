#include "source/engine/arpeggiator/ArpTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "CORE/TraceLines.h"

namespace {

struct Sink {
    ArpTraceSink sink;
    void* context;
};

std::atomic<Sink*> installed{nullptr};
Sink slots[2];
std::atomic<int> nextSlot{0};

}  // namespace

void setArpTraceSink(ArpTraceSink sink, void* context)
{
    if (!sink) {
        installed.store(nullptr, std::memory_order_release);
        return;
    }
    // Two alternating records: a line being written with the previous sink keeps a valid one.
    Sink* slot = &slots[nextSlot.fetch_add(1, std::memory_order_relaxed) & 1];
    slot->sink = sink;
    slot->context = context;
    installed.store(slot, std::memory_order_release);
}

void arpTrace(const char* format, ...)
{
    char line[128];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (const Sink* sink = installed.load(std::memory_order_acquire)) {
        sink->sink(sink->context, line);
        return;
    }
    Core::Trace::push(Core::Trace::Stream::kOut, line);
}
