#pragma once

// printf-style formatting into a buffer of the calling thread; the next call on that thread
// overwrites it, so each text must be used before the next is formatted. Cut to 511 bytes.
const char* formatStatic(const char* format, ...) __attribute__((format(printf, 1, 2)));
