#pragma once

#include <cstdarg>
#include <cstdio>

#include "CORE/CFastFile.h"

namespace Core {

// A path or name formatted from its printf-style format; null when it does not fit.
class CFastFile::FormattedPath {
public:
    FormattedPath(const char* format, va_list arguments)
    {
        const int length = std::vsnprintf(text, sizeof text, format, arguments);
        fits = length >= 0 && static_cast<size_t>(length) <= kMaxPathBytes;
    }
    const char* get() const { return fits ? text : nullptr; }

private:
    char text[kMaxPathBytes + 1];
    bool fits;
};

}  // namespace Core
