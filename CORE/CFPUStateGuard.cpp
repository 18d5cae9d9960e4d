#include "CORE/CFPUStateGuard.h"

#include "platform/os/OsFpu.h"

namespace Core {

// Loads only when the value differs, so the common case costs two reads.
CFPUStateGuard::CFPUStateGuard() : saved(os::readSseControlWord() & kSavedBits)
{
    if (saved != kDefaultControlWord)
        os::loadSseControlWord(kDefaultControlWord);
}

CFPUStateGuard::~CFPUStateGuard()
{
    if ((os::readSseControlWord() & kSavedBits) != saved)
        os::loadSseControlWord(saved);
}

}  // namespace Core
