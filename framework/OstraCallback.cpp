#include "framework/OstraCallback.h"

#include <cstring>

namespace Ostra {

void copyHostText(char* destination, const char* source)
{
    if (!destination)
        return;
    if (!source) {
        destination[0] = 0;
        return;
    }
    const size_t limit = OstraCallback::kHostTextCapacity - 1;
    const void* end = std::memchr(source, 0, limit);
    const size_t length = end ? static_cast<const char*>(end) - source : limit;
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace Ostra
