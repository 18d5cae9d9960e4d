#pragma once

// Runs one case of this test program in a fresh process, where no earlier case has started or
// loaded anything. The case registers itself only when the variable is set, so that the shared
// run never runs it.

#include <gtest/gtest.h>

#include <string>

#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace testsupport {

// The fresh process's run of the case, in this process's environment.
inline ProgramRun runInAFreshProcess(const char* variable, const std::string& caseName)
{
    EnvironmentOverride environment;
    environment.set(variable, "1");
    // The shard of the outer run would otherwise pick from the one case.
    environment.set("GTEST_TOTAL_SHARDS", nullptr);
    environment.set("GTEST_SHARD_INDEX", nullptr);
    return runProgram({"/proc/self/exe", "--gtest_filter=" + caseName});
}

// Passes when the case ran and passed there; its output comes with a failure.
inline ::testing::AssertionResult passesInAFreshProcess(const char* variable, const std::string& caseName)
{
    const ProgramRun run = runInAFreshProcess(variable, caseName);
    if (run.status == 0 && run.output.find("[       OK ] " + caseName) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << caseName << " exited with " << run.status << "\n"
                                         << run.output << run.errors;
}

}  // namespace testsupport
