#pragma once

// The content browser's model of every installed preset: its content reference, tags and
// artist, the artists with their counts and every preset reference. A background update reads
// every preset file and writes the preset index file, which the next run loads first.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_GuiHandOver.h"

class ExpansionFile;

namespace Merra {

class CTagDatabase {
public:
    // Fixed fields, always zero-terminated inside their width; longer texts are cut.
    struct preset_entry_t {
        char path[1024];
        char tags[2048];
        char artist[128];
    };
    struct artist_entry_t {
        std::string name;  // upper-cased, never empty
        int32_t count = 0;
    };
    // What the database holds at one moment. A commit swaps in a new one; readers keep theirs.
    struct Snapshot {
        std::vector<preset_entry_t> entries;
        std::vector<std::string> presetPaths;
        std::vector<artist_entry_t> artists;
    };
    using Callback = std::function<void()>;

    CTagDatabase();
    // Stops a running update at its next preset and waits for it to end.
    ~CTagDatabase();
    CTagDatabase(const CTagDatabase&) = delete;
    CTagDatabase& operator=(const CTagDatabase&) = delete;

    // Starts one update thread; nothing while one runs.
    void fire_update_thread();
    // Empties the callback (waiting only for a call in progress) and stops a running update at
    // its next preset.
    void resetCallbackAndFlag();
    // Waits only while an update commits; a scan notices the cleared run flag by itself.
    void stopUpdateThread();
    // The callback is told, on the GUI loop, after each completed update. GUI thread.
    void setCallback(Callback callback);
    // The same, remembering who installed it: only that owner's removeCallback clears it, so a
    // panel going after its successor installed one leaves the successor's alone.
    void setCallback(Callback callback, const void* owner);
    void removeCallback(const void* owner);

    void read_preset_index();
    void write_preset_index();
    // The update thread's body; a test may run it on its own thread.
    void run_update();

    // The index file's form; false, and the file untouched, without entries or a path.
    static bool writeIndexFile(const std::string& path, const std::vector<preset_entry_t>& entries);
    // A missing or damaged file gives no entries.
    static std::shared_ptr<Snapshot> readIndexFile(const std::string& path);
    // Tags and artist of one preset file; an unreadable file leaves both empty.
    static void read_preset_meta(ExpansionFile* file, preset_entry_t& entry);
    // One occurrence of an artist: an exact match counts up, a new name is appended.
    static void add_artist(std::vector<artist_entry_t>& list, const std::string& text);
    // Artist texts containing the first text (upper case) become the second. Empty by default.
    static std::vector<std::pair<std::string, std::string>>& artistAliases();
    // "<content folder of kind 0>/preset_index.qvdb"; empty without a content location.
    static std::string indexFilePath();
    // A zeroed entry with the three texts cut to their fields.
    static preset_entry_t makeEntry(const std::string& path, const std::string& tags, const std::string& artist);

    // Any thread; never waits for an update.
    std::shared_ptr<const Snapshot> snapshot() const;
    bool needsUpdate() const { return needsUpdate_.load(); }
    bool isUpdateThreadRunning() const;
    bool isBusy() const { return busy_.load() != 0; }
    int32_t getRunFlag() const { return runFlag_.load(); }

    // A watcher of the scan's progress, told on the update thread before each preset with its
    // index; none by default.
    std::function<void(size_t index)> onScanStep;

private:
    // Shared with the update thread, so that a waiter never touches a freed task record.
    struct UpdateState {
        std::mutex lock;
        std::condition_variable changed;
        bool ended = false;
    };

    void commit(std::shared_ptr<const Snapshot> next);
    void notifyCallback();
    void waitForUpdate(const std::shared_ptr<UpdateState>& state);

    mutable std::mutex callbackLock_;  // held only around a call or a change of the callback
    Callback callback_;
    const void* callbackOwner_ = nullptr;
    std::atomic<int32_t> runFlag_{1};
    std::atomic<int32_t> busy_{0};
    std::atomic<bool> needsUpdate_{true};
    Core::Threads::Lock lock_;  // the database lock, recursive
    mutable std::mutex snapshotLock_;  // held only to copy or swap the pointer
    std::shared_ptr<const Snapshot> snapshot_;
    mutable std::mutex updateLock_;
    std::shared_ptr<UpdateState> update_;
    GuiHandOver handOver_;
};

}  // namespace Merra
