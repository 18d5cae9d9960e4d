#pragma once

// The arpeggiators' trace lines. They go to the trace queue (printed to standard output off the
// audio thread) unless a sink is installed (tests capture them); one line is formatted into a
// fixed buffer, so tracing never allocates.
using ArpTraceSink = void (*)(void* context, const char* line);

// Null restores standard output.
void setArpTraceSink(ArpTraceSink sink, void* context);
void arpTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
