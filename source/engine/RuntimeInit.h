#pragma once

#include <mutex>

namespace Merra {

// A start-up step that runs once however many callers ask, on whatever threads: the first call
// runs it, calls meanwhile wait for it, later calls do nothing.
class OneTimeStartUp {
public:
    using Step = void (*)();
    explicit OneTimeStartUp(Step step) : step_(step) {}
    OneTimeStartUp(const OneTimeStartUp&) = delete;
    OneTimeStartUp& operator=(const OneTimeStartUp&) = delete;

    void run();
    bool hasRun();

private:
    Step step_;
    std::mutex lock_;
    bool done_ = false;
};

// The process's one-time start-up of the outside kits: the FFT kit picks the routines that suit
// the processor. The plug-in core calls it on construction; later calls do nothing.
void initRuntimeOnce();
bool isRuntimeInitialised();

}  // namespace Merra
