#include "source/engine/RuntimeInit.h"

#include "platform/zplane/FFTKitSelector.h"

namespace Merra {

namespace {

constexpr int kAutomaticChoice = -1;

void selectFFTKitRoutines() { zplane::selectImplementation(kAutomaticChoice); }

OneTimeStartUp& processStartUp()
{
    static OneTimeStartUp startUp(&selectFFTKitRoutines);
    return startUp;
}

}  // namespace

void OneTimeStartUp::run()
{
    // Two cores built on two threads at once must still make one call.
    std::lock_guard<std::mutex> guard(lock_);
    if (done_)
        return;
    step_();
    done_ = true;
}

bool OneTimeStartUp::hasRun()
{
    std::lock_guard<std::mutex> guard(lock_);
    return done_;
}

void initRuntimeOnce() { processStartUp().run(); }

bool isRuntimeInitialised() { return processStartUp().hasRun(); }

}  // namespace Merra
