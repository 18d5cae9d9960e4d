#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "CORE/ThreadFunctions.h"
#include "source/online/CSimpleHTTPConnection.h"

namespace Tolva {

// Fetches one resource at a time over plain HTTP: a worker talks to the socket, a job thread
// reports to the callback, and the caller blocks until the job has ended.
class CSimpleHTTPDownloader {
public:
    // Results of the download operations.
    static constexpr int kResultOk = 0;
    static constexpr int kResultDownloadFailed = 1;
    static constexpr int kResultNotWritten = 2;

    CSimpleHTTPDownloader();
    virtual ~CSimpleHTTPDownloader();
    CSimpleHTTPDownloader(const CSimpleHTTPDownloader&) = delete;
    CSimpleHTTPDownloader& operator=(const CSimpleHTTPDownloader&) = delete;

    // 0 or 1. On success with a body, replyOut gets it (NUL-terminated when its length was
    // announced; free it with free) and lengthOut its length; otherwise null and 0.
    int download(const char* host, int port, const char* pathFormat, uint8_t** replyOut, int* lengthOut,
                 DownloadCallback callback, void* user, ...) __attribute__((format(printf, 4, 9)));
    // Writes a non-empty body to targetFile through "<targetFile>.part", so that a failed
    // write never leaves a cut file behind. 0, 1 (download failed) or 2 (not written).
    int downloadToFile(const char* host, int port, const char* pathFormat, const char* targetFile,
                       DownloadCallback callback, void* user, ...) __attribute__((format(printf, 4, 8)));
    // Aborts a running request and returns once its worker and every job thread have ended.
    void stop();

    CSimpleHTTPConnection& getConnection() { return connection_; }

private:
    int downloadPath(const char* host, int port, const char* path, uint8_t** replyOut, int* lengthOut,
                     DownloadCallback callback, void* user);
    static uint32_t jobMain(void* job);

    std::mutex jobThreadsLock_;
    std::vector<Core::Threads::ThreadHandle> jobThreads_;
    CSimpleHTTPConnection connection_;
};

}  // namespace Tolva
