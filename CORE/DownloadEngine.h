#pragma once

// The engine of the resumable download managers: one worker thread per download fetches the
// resource in ranged pieces into a ".download" part file, which loses its suffix once the last
// byte is in. A policy gives the piece size, the progress report and the few places where the
// managers differ.
//
// Policy members:
//   ProgressCallback                     the caller's progress function type
//   ProgressState                        per-worker state of the progress report
//   kPieceBytes                          bytes of every request after the two-byte probe
//   kSeekBeforeEveryWrite                count from the file's end (true) or from the request
//   kCreateFolders                       create the part file's folders before opening it
//   kRetryUnavailable                    a 503 repeats the range after a back-off
//   report(record, position)             called from inside every GET

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/HttpClient.h"
#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "CORE/ThreadFunctions.h"

namespace Core::http {

// The waits of an engine, in milliseconds.
struct DownloadPauses {
    int32_t before_rename = 0;
    // A 503 waits this long first, then twice as long each time up to the longest.
    int32_t first_back_off = 1000;
    int32_t longest_back_off = 30000;
};

template <class Policy>
class DownloadEngine {
public:
    using ProgressCallback = typename Policy::ProgressCallback;
    using CompletionCallback = std::function<void()>;

    // One download. Its counters and part file belong to its own worker.
    struct download_info {
        uint64_t id = 0;
        std::unique_ptr<httplib::ClientImpl> client;
        std::string url;
        std::string request_path;
        std::string part_file;
        uint64_t received = 0;  // bytes in the part file
        uint64_t total = 0;     // size of the resource, 0 while unknown
        uint64_t position = 0;  // received plus the current piece's bytes so far
        std::thread thread;
        const std::atomic<bool>* running = nullptr;
        ProgressCallback on_progress;
        CompletionCallback on_complete;
        typename Policy::ProgressState progress_state{};
        bool secure = false;  // fetched over TLS; a redirect may not leave it
    };

    explicit DownloadEngine(DownloadPauses pauses) : pauses_(pauses) { Threads::create_lock(lock); }

    // Waits for every worker to finish its current request (a back-off ends at once), then frees
    // every record. No worker starts once this has begun.
    ~DownloadEngine()
    {
        std::list<std::unique_ptr<download_info>> records;
        {
            Threads::ScopedLock hold(&lock);
            closing = true;
            {
                std::lock_guard<std::mutex> wake(pauseMutex);
                running = false;
            }
            pauseWake.notify_all();
            records.splice(records.end(), downloads);
            records.splice(records.end(), finished);
        }
        // Joined outside the lock: a worker that ends takes it to retire its record.
        for (auto& record : records) {
            if (record->thread.joinable())
                record->thread.join();
        }
        records.clear();
        Threads::destroy_lock(lock);
    }

    DownloadEngine(const DownloadEngine&) = delete;
    DownloadEngine& operator=(const DownloadEngine&) = delete;

    // False, starting nothing, for a listed id, a URL without "http://" or "https://" or an
    // engine being destroyed.
    bool append(uint64_t id, const std::string& url, const std::string& part_file, ProgressCallback on_progress,
                CompletionCallback on_complete)
    {
        Threads::ScopedLock hold(&lock);
        if (is_listed(id))
            return false;
        return start(id, url, part_file, std::move(on_progress), std::move(on_complete));
    }

    // Before the first add: the workers read the pauses unguarded.
    void set_pauses(DownloadPauses pauses) { pauses_ = pauses; }

private:
    enum class Step { kNextPass, kForwarded, kEnd };

    bool is_listed(uint64_t id) const
    {
        return std::any_of(downloads.begin(), downloads.end(), [id](const auto& record) { return record->id == id; });
    }

    // Under the lock.
    bool start(uint64_t id, const std::string& url, const std::string& part_file, ProgressCallback on_progress,
               CompletionCallback on_complete)
    {
        if (closing)
            return false;
        join_finished();
        auto client = create_client(url.c_str());
        if (!client)
            return false;
        auto record = std::make_unique<download_info>();
        record->id = id;
        record->client = std::move(client);
        record->url = url;
        record->request_path = get_request_path(url.c_str());
        record->part_file = part_file;
        record->running = &running;
        record->on_progress = std::move(on_progress);
        record->on_complete = std::move(on_complete);
        record->secure = is_secure_url(url);
        download_info* started = record.get();
        downloads.push_back(std::move(record));
        running = true;
        try {
            started->thread = std::thread([this, started] { download_thread(started); });
        } catch (...) {
            downloads.pop_back();
            throw;
        }
        return true;
    }

    // Under the lock: the workers that retired have left it and only return.
    void join_finished()
    {
        for (auto& record : finished) {
            if (record->thread.joinable())
                record->thread.join();
        }
        finished.clear();
    }

    bool forward_download(const download_info& from, const std::string& url)
    {
        Threads::ScopedLock hold(&lock);
        return start(from.id, url, from.part_file, from.on_progress, from.on_complete);
    }

    void download_thread(download_info* record)
    {
        run(*record);
        remove_download(record);
    }

    // A worker's last act: its record waits in `finished` for the next add or the destructor to
    // join its thread. Once destruction has begun the destructor owns the record.
    void remove_download(download_info* record)
    {
        Threads::ScopedLock hold(&lock);
        if (closing)
            return;
        for (auto it = downloads.begin(); it != downloads.end(); ++it) {
            if (it->get() == record) {
                finished.splice(finished.end(), downloads, it);
                return;
            }
        }
    }

    void run(download_info& record)
    {
        if (file_exists(record.part_file.c_str()))
            record.received = get_file_size(record.part_file.c_str());
        CFastFile file;
        int32_t back_off = pauses_.first_back_off;
        while (*record.running) {
            if (record.total == 0 || record.received < record.total) {
                const Step step = request_piece(record, file, back_off);
                if (step != Step::kNextPass)
                    return;
            }
            if (record.total != 0 && record.received >= record.total) {
                finish(record, file);
                return;
            }
        }
    }

    Step request_piece(download_info& record, CFastFile& file, int32_t& back_off)
    {
        const uint64_t first = record.received;
        const uint64_t last = first == 0 ? 1 : first + Policy::kPieceBytes - 1;
        const httplib::Headers headers{
            httplib::make_range_header({{static_cast<ssize_t>(first), static_cast<ssize_t>(last)}})};
        auto result = record.client->Get(record.request_path.c_str(), headers, [&record, first](uint64_t count, uint64_t) {
            Policy::report(record, first + count);
            return true;
        });
        if (!result)
            return Step::kEnd;
        switch (result->status) {
        case 206:
            if (!store_piece(record, file, result->body, last - first + 1, result->get_header_value("Content-Range")))
                return Step::kEnd;
            back_off = pauses_.first_back_off;
            return Step::kNextPass;
        case 301:
            return redirect(record, result->get_header_value("Location"));
        case 416:
            return accept_whole_part_file(record, result->get_header_value("Content-Range")) ? Step::kNextPass : Step::kEnd;
        case 503:
            if (!Policy::kRetryUnavailable || record.total == 0)
                return Step::kEnd;
            wait_back_off(back_off);
            back_off = std::min(back_off * 2, pauses_.longest_back_off);
            return Step::kNextPass;
        default:
            return Step::kEnd;
        }
    }

    // The digits after the '/' of a "Content-Range" value; 0 when there are none.
    static uint64_t size_of_content_range(const std::string& value)
    {
        const size_t slash = value.find('/');
        return slash == std::string::npos ? 0 : static_cast<uint64_t>(parse_uint_prefix(value.c_str() + slash + 1));
    }

    bool store_piece(download_info& record, CFastFile& file, std::string& body, uint64_t asked, const std::string& range)
    {
        // More than asked, or nothing while bytes are missing, cannot be placed.
        if (body.size() > asked || body.empty())
            return false;
        if (record.total == 0)
            record.total = size_of_content_range(range);
        if (!file.is_open() && !open_part_file(record, file))
            return false;
        uint64_t start = record.received;
        if constexpr (Policy::kSeekBeforeEveryWrite) {
            const int64_t end = file.seek(0, 2);
            if (end < 0)
                return false;
            start = static_cast<uint64_t>(end);
        }
        if (file.write(body.data(), body.size()) != body.size())
            return false;
        record.received = start + body.size();
        return true;
    }

    static bool open_part_file(const download_info& record, CFastFile& file)
    {
        if constexpr (Policy::kCreateFolders) {
            const std::string folder = get_file_directory_str(record.part_file.c_str());
            if (!folder.empty() && !create_directories(folder.c_str()))
                return false;
        }
        if (!file.open("%s", CFastFile::kWrite | CFastFile::kKeepContents, record.part_file.c_str()))
            return false;
        if constexpr (!Policy::kSeekBeforeEveryWrite)
            return file.seek(0, 2) >= 0;
        return true;
    }

    Step redirect(download_info& record, const std::string& location)
    {
        // A download that began over TLS never goes on in the clear.
        if (record.secure && !is_secure_url(location))
            return Step::kEnd;
        return forward_download(record, location) ? Step::kForwarded : Step::kEnd;
    }

    // A refused range past the end finishes a part file that already holds exactly the size the
    // server names.
    static bool accept_whole_part_file(download_info& record, const std::string& range)
    {
        const uint64_t size = size_of_content_range(range);
        if (size == 0 || record.received != size || get_file_size(record.part_file.c_str()) != size)
            return false;
        record.total = size;
        return true;
    }

    void wait_back_off(int32_t milliseconds)
    {
        std::unique_lock<std::mutex> wait(pauseMutex);
        pauseWake.wait_for(wait, std::chrono::milliseconds(milliseconds), [this] { return !running; });
    }

    void finish(download_info& record, CFastFile& file)
    {
        file.close();
        if (pauses_.before_rename > 0)
            Threads::sleep_ms(pauses_.before_rename);
        const size_t suffix = record.part_file.find(".download");
        if (suffix != std::string::npos && !move_file(record.part_file, record.part_file.substr(0, suffix), true))
            return;
        if (record.on_complete)
            record.on_complete();
    }

    std::list<std::unique_ptr<download_info>> downloads;  // listed, in the order added
    std::atomic<bool> running{false};
    Threads::Lock lock;  // guards downloads, finished and closing
    std::list<std::unique_ptr<download_info>> finished;  // retired, thread not yet joined
    bool closing = false;
    DownloadPauses pauses_;
    std::mutex pauseMutex;
    std::condition_variable pauseWake;
};

}  // namespace Core::http
