// Test entry: every test process gets its own data and registry folders and its own OpenGL
// error log under /tmp.
//
// With --together-then-alone (how ctest runs the executables) the selected cases first run
// together in one child forked from this process, paying the start-up of a sanitizer build once
// per shard instead of once per case. Each case that does not pass there (failed, skipped, or
// never finished because the process died) runs again alone in a fresh child, as it did when
// ctest started a process per case: its result there is its result, and a failing case is shown
// by name with its own output. A leak found when the shared process ends fails the shard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "source/presets/CConfigStore.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kTogetherFlag = "--together-then-alone";
// The limit ctest gave each case when it ran one case per process.
constexpr unsigned kCaseTimeoutSeconds = 300;

size_t threadCount()
{
    std::error_code error;
    size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

// A thread a case left to end by itself (a request's worker after its reply) may still be tearing
// down its thread-local storage when the leak checker scans at exit, which crashes the checker.
// The process waits until no more threads run than before the cases (two seconds at most).
void letEndingThreadsFinish(size_t threadsBefore)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
    while (threadCount() > threadsBefore && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (const size_t left = threadCount(); left > threadsBefore)
        std::fprintf(stderr, "[   NOTE   ] %zu threads still running at exit\n", left - threadsBefore);
}

int runInTemporaryFolders()
{
    const std::filesystem::path root = testsupport::makeTemporaryFolder("quorvel-test");
    setenv("QUORVEL_DATA_ROOT", (root / "data").c_str(), 1);
    setenv("QUORVEL_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    setenv("QUORVEL_GL_ERROR_LOG", (root / "QuorvelErrorLog.txt").c_str(), 1);
    const size_t threadsBefore = threadCount();
    const int result = RUN_ALL_TESTS();
    letEndingThreadsFinish(threadsBefore);
    // The settings would be saved at exit, recreating the folder removed here.
    CConfigStore::staticInit();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}

// The cases the filter and the shard (GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX) select, as GoogleTest
// itself chooses them: a listing run sets each case's should_run().
std::vector<std::string> selectedCases()
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    GTEST_FLAG_SET(list_tests, true);
    [[maybe_unused]] const int listing = RUN_ALL_TESTS();
    GTEST_FLAG_SET(list_tests, false);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    std::vector<std::string> names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            if (info.should_run())
                names.push_back(std::string(info.test_suite_name()) + "." + info.name());
        }
    }
    return names;
}

// In the shared child: each case that passes is written down at once, so that what a crash
// cut short is known; the timer restarts per case.
class PassRecorder : public testing::EmptyTestEventListener {
public:
    explicit PassRecorder(int fd)
        : fd_(fd)
    {
    }
    void OnTestStart(const testing::TestInfo&) override { alarm(kCaseTimeoutSeconds); }
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (!info.result()->Passed() || info.result()->Skipped())
            return;
        const std::string line = std::string(info.test_suite_name()) + "." + info.name() + "\n";
        [[maybe_unused]] const ssize_t written = write(fd_, line.data(), line.size());
    }

private:
    int fd_;
};

std::string readAll(FILE* file)
{
    std::string text;
    char buffer[65536];
    std::rewind(file);
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    return text;
}

std::string describeEnd(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "timed out after " + std::to_string(kCaseTimeoutSeconds) + " s";
    if (WIFSIGNALED(status))
        return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

struct ChildEnd {
    int status = 0;
    std::string output;
};

// Runs body in a forked child whose output is captured; body's result is the child's exit code,
// and the exit runs the leak check as a process of its own would.
template <typename Body>
ChildEnd inChild(Body body)
{
    FILE* capture = std::tmpfile();
    if (!capture) {
        std::perror("tmpfile");
        std::exit(1);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        dup2(fileno(capture), STDOUT_FILENO);
        dup2(fileno(capture), STDERR_FILENO);
        std::exit(body());
    }
    ChildEnd end;
    while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
    }
    end.output = readAll(capture);
    std::fclose(capture);
    return end;
}

bool passed(const ChildEnd& end) { return WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0; }

int runTogetherThenAlone()
{
    const std::vector<std::string> names = selectedCases();

    FILE* record = std::tmpfile();
    if (!record) {
        std::perror("tmpfile");
        return 1;
    }
    const ChildEnd together = inChild([&] {
        testing::UnitTest::GetInstance()->listeners().Append(new PassRecorder(fileno(record)));
        return runInTemporaryFolders();
    });
    std::set<std::string> passedTogether;
    {
        std::istringstream lines(readAll(record));
        for (std::string line; std::getline(lines, line);)
            passedTogether.insert(line);
    }
    std::fclose(record);
    // A sanitizer report from the shared process is a fault even when no case reproduces it
    // alone, and so is a failed end after every case passed (the leak check at exit). Running
    // each case alone then names the ones that reproduce it.
    size_t report = std::string::npos;
    for (const char* marker :
         {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: ", "WARNING: ThreadSanitizer"})
        report = std::min(report, together.output.find(marker));
    const bool endFailed = report != std::string::npos || (!passed(together) && passedTogether.size() == names.size());
    if (endFailed) {
        // From the case that was running when the report began, or the whole output.
        size_t from = 0;
        if (report != std::string::npos) {
            const size_t running = together.output.rfind("[ RUN      ]", report);
            from = running != std::string::npos ? running : together.output.rfind('\n', report) + 1;
        }
        std::printf("[  FAILED  ] the shared process of %zu cases ended with %s%s; its output%s:\n%s\n",
                    names.size(), describeEnd(together.status).c_str(),
                    report != std::string::npos ? " and a sanitizer report" : "", from ? " from the report" : "",
                    together.output.c_str() + from);
    }

    // Alone, each case runs one named case; the shard is already chosen.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    std::vector<std::string> failed;
    std::vector<std::string> passedOnlyAlone;
    size_t skipped = 0;
    for (const std::string& name : names) {
        if (!endFailed && passedTogether.count(name))
            continue;
        const ChildEnd alone = inChild([&] {
            alarm(kCaseTimeoutSeconds);
            GTEST_FLAG_SET(filter, name);
            return runInTemporaryFolders();
        });
        if (!passed(alone)) {
            failed.push_back(name + " (" + describeEnd(alone.status) + ")");
            std::printf("[  FAILED  ] %s: %s in a process of its own; its output:\n%s\n", name.c_str(),
                        describeEnd(alone.status).c_str(), alone.output.c_str());
        } else if (alone.output.find("[  SKIPPED ] " + name) != std::string::npos) {
            ++skipped;
        } else if (!passedTogether.count(name)) {
            passedOnlyAlone.push_back(name);
        }
    }
    for (const std::string& name : passedOnlyAlone)
        std::printf("[   NOTE   ] %s passed only in a process of its own\n", name.c_str());
    std::printf("[==========] %zu cases: %zu passed, %zu skipped, %zu failed\n", names.size(),
                names.size() - failed.size() - skipped, skipped, failed.size());
    for (const std::string& line : failed)
        std::printf("[  FAILED  ] %s\n", line.c_str());
    return failed.empty() && !endFailed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    bool together = false;
    for (int i = 1; i < argc; ++i)
        together = together || std::strcmp(argv[i], kTogetherFlag) == 0;
    return together ? runTogetherThenAlone() : runInTemporaryFolders();
}
