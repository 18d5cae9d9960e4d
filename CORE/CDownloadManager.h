#pragma once

// Downloads large files over HTTP or HTTPS into resumable ".download" part files, one worker
// per download, in ranged pieces of 25 MiB.

#include <cstdint>
#include <functional>
#include <string>

#include "CORE/DownloadEngine.h"

namespace Core::http {

struct CoreDownloadPolicy {
    using ProgressCallback = std::function<void(float)>;
    struct ProgressState {};
    static constexpr uint64_t kPieceBytes = 26214400;
    static constexpr bool kSeekBeforeEveryWrite = true;
    static constexpr bool kCreateFolders = false;
    static constexpr bool kRetryUnavailable = false;

    template <class Record>
    static void report(Record& record, uint64_t position)
    {
        record.position = position;
        if (record.total != 0 && record.on_progress)
            record.on_progress(static_cast<float>(position) / static_cast<float>(record.total));
    }
};

class CDownloadManager {
public:
    using download_info = DownloadEngine<CoreDownloadPolicy>::download_info;

    CDownloadManager();
    // Waits until every worker has finished its current request.
    ~CDownloadManager();
    CDownloadManager(const CDownloadManager&) = delete;
    CDownloadManager& operator=(const CDownloadManager&) = delete;

    // The part file is the folder's file named after the URL's last path component, with
    // ".download". False, and nothing started, for a listed id or a URL that is neither
    // "http://" nor "https://". Progress and completion run on the worker.
    bool append_download(uint64_t id, const std::string& url, const std::string& folder,
                         std::function<void(float)> on_progress, std::function<void()> on_complete);

    // The part file's path for a target folder and a URL.
    static std::string part_file_path(const std::string& folder, const std::string& url);

private:
    DownloadEngine<CoreDownloadPolicy> engine;
};

}  // namespace Core::http
