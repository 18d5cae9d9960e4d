#include "platform/os/OsPath.h"

#include <algorithm>

namespace os {

std::string nativePath(const char* path)
{
    std::string native(path ? path : "");
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace os
