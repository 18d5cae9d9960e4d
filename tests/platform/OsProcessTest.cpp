#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/os/OsProcess.h"
#include "support/TestSupport.h"

namespace {

// Waits (in 2 ms steps, at most 2 s) for a file that a started program creates.
bool appears(const std::filesystem::path& file)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(OsProcessTest, StartsAProgramWithItsArgumentsTakenLiterally)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("os-process");
    // A shell would split this name at the blank and run what follows the semicolon.
    const std::filesystem::path file = folder / "a b;touch injected";
    ASSERT_TRUE(os::startProcess({"touch", file.string()}));
    EXPECT_TRUE(appears(file));
    EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
    EXPECT_FALSE(std::filesystem::exists("injected"));
    std::filesystem::remove_all(folder);
}

TEST(OsProcessTest, ReportsProgramsThatCannotStart)
{
    EXPECT_FALSE(os::startProcess({}));
    EXPECT_FALSE(os::startProcess({""}));
    EXPECT_FALSE(os::startProcess({"quorvel-no-such-program"}));
    EXPECT_FALSE(os::startProcess({"/nonexistent/folder/program"}));
    EXPECT_FALSE(os::startProcess({"/etc/hostname"})) << "not executable";
    EXPECT_TRUE(os::startProcess({"true"}));
}

TEST(OsProcessTest, InstalledStarterReplacesTheRealStart)
{
    std::vector<std::string> seen;
    os::installProcessStarter([&](const std::vector<std::string>& arguments) {
        seen = arguments;
        return false;
    });
    EXPECT_FALSE(os::startProcess({"true", "x"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"true", "x"}));
    os::installProcessStarter(nullptr);
    EXPECT_TRUE(os::startProcess({"true"}));
}

}  // namespace

TEST(OsProcessTest, RunForOutputWaitsReadsStandardOutputAndGivesTheExitCode)
{
    std::string output;
    int exitCode = -1;
    int pumps = 0;
    int child = 0, childAtFirstPump = 0;
    // Arguments reach the program as given: no shell expands them.
    ASSERT_TRUE(os::runProcessForOutput(
        {"printf", "%s|", "a b", "$(x);*"}, output, exitCode,
        [&] {
            if (++pumps == 1)
                childAtFirstPump = child;
        },
        &child));
    EXPECT_EQ(output, "a b|$(x);*|");
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(pumps, 1);
    EXPECT_GT(childAtFirstPump, 0) << "the program's process id, known to the pump";
    EXPECT_NE(childAtFirstPump, int(getpid()));
    ASSERT_TRUE(os::runProcessForOutput({"false"}, output, exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(output.empty());
    EXPECT_FALSE(os::runProcessForOutput({"no-such-program-here"}, output, exitCode));
    EXPECT_FALSE(os::runProcessForOutput({}, output, exitCode));
    EXPECT_TRUE(os::findProgram("printf"));
    EXPECT_FALSE(os::findProgram("no-such-program-here"));

    std::vector<std::string> recorded;
    os::installProcessRunner([&](const std::vector<std::string>& arguments, std::string& out, int& code) {
        recorded = arguments;
        out = "seam";
        code = 4;
        return true;
    });
    ASSERT_TRUE(os::runProcessForOutput({"zenity", "--title=x y"}, output, exitCode));
    os::installProcessRunner(nullptr);
    EXPECT_EQ(recorded, (std::vector<std::string>{"zenity", "--title=x y"}));
    EXPECT_EQ(output, "seam");
    EXPECT_EQ(exitCode, 4);
}
