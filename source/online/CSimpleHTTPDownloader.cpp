#include "source/online/CSimpleHTTPDownloader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CORE/FileSystem.h"

namespace Tolva {
namespace {

// The job thread sleeps on the connection's change signal; these bound one sleep, so that a
// missed signal costs at most this long.
constexpr uint32_t kJobWaitMs = 100;
// How often a header-done query is repeated while the callback withholds the body.
constexpr uint32_t kHeaderDoneQueryMs = 20;

std::string formatPath(const char* pathFormat, va_list arguments)
{
    va_list counting;
    va_copy(counting, arguments);
    const int length = std::vsnprintf(nullptr, 0, pathFormat ? pathFormat : "", counting);
    va_end(counting);
    if (length <= 0)
        return {};
    std::string path(size_t(length) + 1, '\0');
    std::vsnprintf(path.data(), path.size(), pathFormat, arguments);
    path.resize(size_t(length));
    return path;
}

int report(const DownloadJob& job, int kind, float value)
{
    return job.callback ? job.callback(job.user, kind, value) : 0;
}

// The job thread's last touch of the job.
void release(DownloadJob& job)
{
    job.event->set();
    job.released.store(true);
}

}  // namespace

CSimpleHTTPDownloader::CSimpleHTTPDownloader() = default;

CSimpleHTTPDownloader::~CSimpleHTTPDownloader()
{
    stop();
    connection_.close();
}

int CSimpleHTTPDownloader::download(const char* host, int port, const char* pathFormat, uint8_t** replyOut,
                                    int* lengthOut, DownloadCallback callback, void* user, ...)
{
    va_list arguments;
    va_start(arguments, user);
    const std::string path = formatPath(pathFormat, arguments);
    va_end(arguments);
    return downloadPath(host, port, path.c_str(), replyOut, lengthOut, callback, user);
}

int CSimpleHTTPDownloader::downloadToFile(const char* host, int port, const char* pathFormat, const char* targetFile,
                                          DownloadCallback callback, void* user, ...)
{
    va_list arguments;
    va_start(arguments, user);
    const std::string path = formatPath(pathFormat, arguments);
    va_end(arguments);
    uint8_t* reply = nullptr;
    int length = 0;
    if (downloadPath(host, port, path.c_str(), &reply, &length, callback, user) != kResultOk)
        return kResultDownloadFailed;
    if (!reply)
        return kResultOk;
    const std::string target = targetFile ? targetFile : "";
    const std::string part = target + ".part";
    const bool written = !target.empty() && Core::write_file_bytes(part.c_str(), reply, uint32_t(length)) == 0 &&
                         Core::get_file_size(part.c_str()) == uint64_t(length) && Core::move_file(part, target, true);
    std::free(reply);
    if (!written)
        Core::remove_file(part.c_str());
    return written ? kResultOk : kResultNotWritten;
}

int CSimpleHTTPDownloader::downloadPath(const char* host, int port, const char* path, uint8_t** replyOut,
                                        int* lengthOut, DownloadCallback callback, void* user)
{
    if (replyOut)
        *replyOut = nullptr;
    if (lengthOut)
        *lengthOut = 0;
    Core::Threads::ThreadEvent completed;
    connection_.reset();
    DownloadJob job;
    job.host = host ? host : "";
    job.port = port;
    job.path = path;
    job.event = &completed;
    job.connection = &connection_;
    job.callback = callback;
    job.user = user;
    Core::Threads::ThreadHandle thread =
        Core::Threads::create_thread(&CSimpleHTTPDownloader::jobMain, &job, Core::Threads::kThreadPriorityBelowNormal);
    if (!thread) {
        connection_.close();
        report(job, kDownloadFailed, 0.0f);
        return kResultDownloadFailed;
    }
    {
        std::lock_guard<std::mutex> guard(jobThreadsLock_);
        jobThreads_.push_back(thread);
    }
    completed.wait();
    // The job lives on this stack: its thread must be done with it before the frame goes. The
    // handle may be closed by stop meanwhile, so the flag, not the handle, tells.
    while (!job.released.load())
        Core::Threads::sleep_ms(0);
    if (job.reply && job.replyLength > 0) {
        if (replyOut)
            *replyOut = job.reply;
        else
            std::free(job.reply);
        if (lengthOut)
            *lengthOut = job.replyLength;
    } else {
        std::free(job.reply);
    }
    return job.failed ? kResultDownloadFailed : kResultOk;
}

uint32_t CSimpleHTTPDownloader::jobMain(void* parameter)
{
    DownloadJob& job = *static_cast<DownloadJob*>(parameter);
    CSimpleHTTPConnection& connection = *job.connection;
    uint8_t continueFlag = job.callback ? 0 : 1;
    for (;;) {
        const int32_t state = connection.poll(job.host, uint16_t(job.port), &job.reply, &job.replyLength, continueFlag,
                                              job.path);
        const int32_t received = connection.getReceived();
        switch (state) {
        case kConnectionDone:
            report(job, kDownloadComplete, 1.0f);
            job.failed = 0;
            release(job);
            return 0;
        case kConnectionFailed:
        case kConnectionNoContent:
            job.failed = 1;
            report(job, kDownloadFailed, 0.0f);
            release(job);
            return 0;
        case kConnectionReadingBody: {
            // The percentage's rounding can pass 1 by an ulp at the end.
            const float expected = float(connection.getExpected());
            const float fraction = expected > 0.0f ? float(received) / (expected * 0.01f) / 100.0f : 0.0f;
            report(job, kDownloadProgress, std::min(fraction, 1.0f));
            connection.waitForChange(state, received, kJobWaitMs);
            break;
        }
        case kConnectionHeaderDone:
            if (!continueFlag && (!job.callback || report(job, kDownloadHeaderDone, 0.0f) == 1))
                continueFlag = 1;
            else
                connection.waitForChange(state, received, kHeaderDoneQueryMs);
            break;
        default:
            connection.waitForChange(state, received, kJobWaitMs);
            break;
        }
    }
}

void CSimpleHTTPDownloader::stop()
{
    connection_.waitForWorker();
    std::vector<Core::Threads::ThreadHandle> threads;
    {
        std::lock_guard<std::mutex> guard(jobThreadsLock_);
        threads.swap(jobThreads_);
    }
    for (Core::Threads::ThreadHandle thread : threads) {
        Core::Threads::wait_forever(thread);
        Core::Threads::close_handle(thread);
    }
}

}  // namespace Tolva
