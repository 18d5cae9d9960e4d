// The trace queue: texts kept as written, a full queue counted, the writer never holding up a
// producer even when standard output is a pipe that nobody reads.
#include "CORE/TraceLines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace Core::Trace;

size_t countOf(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST(TraceLines, FlushWritesTheLinesInOrderOnTheirStreams)
{
    flush();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    line("note on at: %.5f", 1.5);
    errorLine("assertion failed: %s", "m_NumChannels < kMaxChannels");
    push(Stream::kOut, "RACE!");
    EXPECT_EQ(flush(), 3u);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "note on at: 1.50000\nRACE!\n");
    EXPECT_EQ(err, "assertion failed: m_NumChannels < kMaxChannels\n");
}

TEST(TraceLines, AFullQueueCountsWhatItDropsInOneLine)
{
    flush();
    for (size_t i = 0; i < kQueueLines + 7; ++i)
        line("line %zu", i);
    testing::internal::CaptureStdout();
    EXPECT_EQ(flush(), kQueueLines + 1);
    EXPECT_EQ(flush(), 0u) << "the count is reported once";
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("line 0\n"), 0u);
    EXPECT_NE(out.find("\nline " + std::to_string(kQueueLines - 1) + "\n"), std::string::npos);
    EXPECT_EQ(out.find("line " + std::to_string(kQueueLines) + "\n"), std::string::npos);
    EXPECT_EQ(countOf(out, "\n"), kQueueLines + 1);
    const std::string last = "... 7 trace lines dropped\n";
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);

    // Room again once written.
    testing::internal::CaptureStdout();
    line("after");
    flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after\n");
}

TEST(TraceLines, ALongLineIsCutNotOverrun)
{
    flush();
    const std::string longText(400, 'x');
    testing::internal::CaptureStdout();
    push(Stream::kOut, longText.c_str());
    flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kLineBytes - 1, 'x') + "\n");
}

// Standard output on a pipe for one test, put back afterwards.
class StdoutPipe {
public:
    StdoutPipe()
    {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        EXPECT_EQ(pipe(ends_), 0);
        dup2(ends_[1], STDOUT_FILENO);
    }
    ~StdoutPipe()
    {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        close(ends_[0]);
        close(ends_[1]);
    }

    // Writes until the pipe takes no more, as a host that never reads would leave it.
    void fillUp()
    {
        const int flags = fcntl(ends_[1], F_GETFL);
        fcntl(ends_[1], F_SETFL, flags | O_NONBLOCK);
        const std::string junk(4096, '-');
        while (write(ends_[1], junk.data(), junk.size()) > 0) {
        }
        for (char c = '-'; write(ends_[1], &c, 1) == 1;) {
        }
        fcntl(ends_[1], F_SETFL, flags);
    }

    // Reads what arrives until the text holds the piece or a few seconds pass.
    std::string readUntil(const std::string& piece)
    {
        std::string text;
        char chunk[65536];
        for (int idle = 0; text.find(piece) == std::string::npos && idle < 500;) {
            pollfd ready{ends_[0], POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) {
                ++idle;
                continue;
            }
            const ssize_t got = read(ends_[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            text.append(chunk, size_t(got));
        }
        return text;
    }

private:
    int saved_ = -1;
    int ends_[2] = {-1, -1};
};

TEST(TraceLines, TheWriterDoesNotHoldUpProducersOnAPipeNobodyReadsAndDeliversOnceRead)
{
    flush();
    std::string arrived;
    int32_t runningWriter = 0;
    {
        // Nothing may print to standard output in here: it is the full pipe.
        StdoutPipe pipe;
        pipe.fillUp();
        acquireWriter();
        runningWriter = writerThreadId();
        // The writer blocks on the full pipe; a producer must still return at once, so this
        // loop ends (a blocking producer would hang here).
        for (size_t i = 0; i < 3 * kQueueLines; ++i)
            line("max delay exceed: delta %zu, max:3000", 3001 + i);
        std::thread reader([&] { arrived = pipe.readUntil("trace lines dropped\n"); });
        reader.join();
        releaseWriter();
    }
    EXPECT_NE(runningWriter, 0);
    EXPECT_EQ(writerThreadId(), 0);
    EXPECT_NE(arrived.find("max delay exceed: delta 3001, max:3000\n"), std::string::npos);
    EXPECT_NE(arrived.find(" trace lines dropped\n"), std::string::npos);
    EXPECT_GE(countOf(arrived, "max delay exceed: delta "), kQueueLines);
}

}  // namespace
