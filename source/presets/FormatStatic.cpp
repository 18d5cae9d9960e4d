#include "source/presets/FormatStatic.h"

#include <cstdarg>
#include <cstdio>

const char* formatStatic(const char* format, ...)
{
    // One buffer per thread: the preset reader and the editor may format keys at the same time.
    thread_local char buffer[512];
    buffer[0] = 0;
    if (!format)
        return buffer;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return buffer;
}
