#include "source/engine/RuntimeInit.h"

#include <mutex>

#include "platform/zplane/FFTKitSelector.h"

namespace Merra {

namespace {

constexpr int kAutomaticChoice = -1;

std::mutex runtimeLock;
bool runtimeDone = false;

}  // namespace

void initRuntimeOnce()
{
    // Two cores built on two threads at once must still make one call.
    std::lock_guard<std::mutex> guard(runtimeLock);
    if (runtimeDone)
        return;
    zplane::selectImplementation(kAutomaticChoice);
    runtimeDone = true;
}

void resetRuntimeInitForTesting()
{
    std::lock_guard<std::mutex> guard(runtimeLock);
    runtimeDone = false;
}

}  // namespace Merra
