#pragma once

#include <cstddef>
#include <cstdint>

// Diagnostic lines of the audio code (engine, effects, DSP blocks). The audio thread only formats
// a line into a fixed slot of a bounded lock-free queue; a background writer prints the queue to
// standard output (or standard error) with the same texts. A write to a full pipe blocks, and the
// audio thread must never be the one that waits. A line that finds the queue full is counted, and
// "... N trace lines dropped" follows the lines that did fit.
namespace Core::Trace {

enum class Stream : uint8_t { kOut, kError };

// Longer lines are cut to this many bytes (terminator included).
constexpr size_t kLineBytes = 128;
// A power of two: the slots are indexed by a wrapping counter.
constexpr size_t kQueueLines = 1024;

// Lock-free, callable from any number of threads at once; never allocates or blocks.
void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The queued form of an already formatted text.
void push(Stream stream, const char* text);

// Writes every queued line (and the dropped count) on the calling thread; returns the lines
// written. The writer calls it; tests call it to see the lines of code they ran.
size_t flush();

// The background writer runs while at least one holder has acquired it (one per engine). The
// last release stops it and writes what is still queued.
void acquireWriter();
void releaseWriter();
// The writer thread's kernel thread id, 0 while none runs (for tests counting system calls).
int32_t writerThreadId();

}  // namespace Core::Trace
