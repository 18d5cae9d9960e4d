// libFuzzer's entry points: QUORVEL_FUZZ_TARGET names the target a run fuzzes.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

namespace {

// Set once by LLVMFuzzerInitialize, before libFuzzer sends the first input.
fuzz::EntryFunction chosen = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* name = std::getenv("QUORVEL_FUZZ_TARGET");
    const fuzz::Target* target = name ? fuzz::findTarget(name) : nullptr;
    // An unset variable and an unknown name end alike: the known names are listed and the process
    // exits with status 2, so no run goes on without a target.
    if (!target) {
        std::fprintf(stderr, "set QUORVEL_FUZZ_TARGET to one of:");
        for (const fuzz::Target& each : fuzz::targets())
            std::fprintf(stderr, " %s", each.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    chosen = target->run;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (chosen)
        chosen(data, size);
    return 0;
}
