#pragma once

// The content manager's download manager: resumable ".download" part files fetched in ranged
// pieces of 2 MiB, one worker per download, with transfer statistics in every progress report
// and a pause before the finished file is renamed.

#include <cstdint>
#include <functional>
#include <string>

#include "CORE/DownloadEngine.h"
#include "CORE/TickCount.h"

namespace BManager::www {

// One progress report's transfer figures; valid only during the call.
struct statistic_info_t {
    uint32_t bytes;         // body bytes since the previous call of the progress function
    uint32_t milliseconds;  // since the previous report (the first: since tick 0)
};

struct ContentDownloadPolicy {
    using ProgressCallback = std::function<void(float, const statistic_info_t*)>;
    struct ProgressState {
        uint32_t last_report = 0;
    };
    static constexpr uint64_t kPieceBytes = 2097152;
    static constexpr bool kSeekBeforeEveryWrite = false;
    static constexpr bool kCreateFolders = true;
    static constexpr bool kRetryUnavailable = true;

    template <class Record>
    static void report(Record& record, uint64_t position)
    {
        const uint32_t bytes = static_cast<uint32_t>(position) - static_cast<uint32_t>(record.position);
        record.position = position;
        if (record.total == 0 || !record.on_progress)
            return;
        const uint32_t now = Merra::getTickCount();
        const statistic_info_t statistics{bytes, now - record.progress_state.last_report};
        record.progress_state.last_report = now;
        record.on_progress(static_cast<float>(position) / static_cast<float>(record.total), &statistics);
    }
};

class CDownloadManager {
public:
    using ProgressCallback = ContentDownloadPolicy::ProgressCallback;
    using download_info = Core::http::DownloadEngine<ContentDownloadPolicy>::download_info;

    // Waits 1 s before a finished file is renamed; a 503 backs off from 1 s doubling to 30 s.
    CDownloadManager();
    // Waits until every worker has finished its current request, or its pause and rename; a
    // back-off ends at once.
    ~CDownloadManager();
    CDownloadManager(const CDownloadManager&) = delete;
    CDownloadManager& operator=(const CDownloadManager&) = delete;

    // A non-empty name replaces the URL's last path component; the name is percent-decoded.
    // False, and nothing started, for a listed id or a URL that is neither "http://" nor
    // "https://". Progress and completion run on the worker.
    bool append_download_with_new_name(uint64_t id, const std::string& url, const std::string& folder,
                                       const std::string& name, ProgressCallback on_progress,
                                       std::function<void()> on_complete);
    bool append_download(uint64_t id, const std::string& url, const std::string& folder, ProgressCallback on_progress,
                         std::function<void()> on_complete);

    // The part file's path: folder as given, the decoded name cut after its last separator.
    static std::string part_file_path(const std::string& folder, const std::string& url, const std::string& name);
    // Where the finished file lands: the part file's path without its suffix.
    static std::string final_file_path(const std::string& folder, const std::string& url, const std::string& name);

    // Tests shorten the waits; call before the first add.
    void set_pauses(Core::http::DownloadPauses pauses);

private:
    Core::http::DownloadEngine<ContentDownloadPolicy> engine;
};

}  // namespace BManager::www
