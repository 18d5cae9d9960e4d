#include "platform/os/OsCriticalSection.h"

namespace os {

CriticalSection::CriticalSection(uint32_t spinCount) : spinCount_(spinCount & 0x00FFFFFFu) {}

void CriticalSection::enter()
{
    // Short sections held by another core end within a few hundred tries; spinning saves a sleep.
    for (uint32_t attempt = 0; attempt < spinCount_; ++attempt) {
        if (mutex_.try_lock())
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    mutex_.lock();
}

void CriticalSection::leave() { mutex_.unlock(); }

bool CriticalSection::tryEnter() { return mutex_.try_lock(); }

}  // namespace os
