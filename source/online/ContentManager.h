#pragma once

// The content side of the content manager: which expansions are installed in the content
// location, the unpacking of downloaded expansion archives and the import of content packages.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace BManager {

class ContentManager {
public:
    using ProgressCallback = std::function<void(float)>;
    using UnpackedCallback = std::function<void(const std::string&)>;  // path of the unpacked package
    using DoneCallback = std::function<void()>;

    ContentManager();
    // Waits for the unpack workers that still run; none calls back once this has begun.
    virtual ~ContentManager();
    ContentManager(const ContentManager&) = delete;
    ContentManager& operator=(const ContentManager&) = delete;

    // Empties the id list; the path is kept as given.
    void set_content_path(const char* path);
    // Appends one UID per installed expansion (0 when it cannot be read); does not empty the list.
    void scan_installed_expansions();
    bool is_expansion_installed(uint64_t uid) const;
    // Unpacks the archive's content packages next to it on a thread of its own and returns at
    // once: progress per package, then done at most once, with the last package's path when that
    // one was written. False only when no thread could be started.
    bool unzip_expansions(const char* archivePath, ProgressCallback progress, UnpackedCallback done);
    // Blocks until the unpack workers started so far have ended, their callbacks made; for
    // shutdown paths and tests, never for the GUI thread.
    void wait_for_unpacking();
    // Imports a downloaded package (consuming it) on the caller's thread.
    bool import_expansion(const char* file, const ProgressCallback& progress, const DoneCallback& done);

    const std::vector<uint64_t>& get_installed_ids() const { return installed_ids; }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> take_workers();
    // Joins the workers that have ended, so that a long session does not keep their threads.
    void reap_finished_workers();
    uint64_t read_folder_uid(const std::string& folder) const;
    uint64_t read_container_uid(const std::string& path) const;

    std::string content_path;
    std::vector<uint64_t> installed_ids;

    std::mutex workers_lock;
    std::vector<Worker> workers;
    // Set when destruction begins; the workers share it so it outlives none of them.
    std::shared_ptr<std::atomic<bool>> closing;
};

}  // namespace BManager
