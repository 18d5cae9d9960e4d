#pragma once

// Write system calls of the calling thread as the kernel counts them (/proc/thread-self/io).

namespace testsupport {

// So far; -1 when the kernel's count cannot be read.
long writeCallsOfThisThread();

// Of those, the calls the undefined-behaviour sanitizer made itself on this thread: its check of
// a dynamic type probes a vtable it has not seen before by writing it into a pipe. A real-time
// check subtracts them, since a build without the sanitizer makes none of them.
long sanitizerWriteCallsOfThisThread();

}  // namespace testsupport
