// What loading the module and rendering leave unstarted: a fresh process loads the module, renders
// the demo through the test host and must not have started OpenSSL, which says so on standard
// error when it starts.

#include <gtest/gtest.h>

#include <string>

#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

TEST(PlainRenderStarts, NoOnlineService)
{
    testsupport::EnvironmentOverride environment;
    // The shard of the outer run would otherwise pick from the one case.
    environment.set("GTEST_TOTAL_SHARDS", nullptr);
    environment.set("GTEST_SHARD_INDEX", nullptr);
    const std::string render = "HostRunnerTest.RendersTheDemoToAWavFileWithTheMainPairSounding";
    const testsupport::ProgramRun run = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=" + render});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    ASSERT_NE(run.output.find("[       OK ] " + render), std::string::npos) << run.output;
    EXPECT_EQ(run.errors.find("Warning: thread locking is not implemented"), std::string::npos) << run.errors;
}

}  // namespace
