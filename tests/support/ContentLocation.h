#pragma once

// A content location of its own for one test: the setting "ContentLocation" points at a fresh
// folder whose "expansions" the test fills with folder and container expansions before it
// scans. The manager's deferred pass waits on a clock that never moves, so it never visits and
// stops at once; the manager is left empty afterwards.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "source/content/CExpansion.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/DeferredPassClock.h"
#include "source/editor/CQuorvelContentUpdater.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace testsupport {

// The files whose absence makes an opening editor ask about a content update, written into the
// current content location (or removed): a test editor opens without that question.
inline void writeUpdateCheckFiles()
{
    for (const CQuorvelContentUpdater::UpdateCheckEntry& entry : CQuorvelContentUpdater::kUpdateCheckTable) {
        const std::filesystem::path file = std::filesystem::path(CQuorvel::getContentPath(entry.kind)) / entry.relativePath;
        std::filesystem::create_directories(file.parent_path());
        writeFileBytes(file, {'x'});
    }
}

inline void removeUpdateCheckFiles()
{
    std::error_code ignored;
    for (const CQuorvelContentUpdater::UpdateCheckEntry& entry : CQuorvelContentUpdater::kUpdateCheckTable)
        std::filesystem::remove(std::filesystem::path(CQuorvel::getContentPath(entry.kind)) / entry.relativePath, ignored);
}

// Time stands still: sleeps return after a moment of real time.
class StillClock : public DeferredPassClock {
public:
    uint64_t nowMs() override { return 0; }
    void sleepMs(int32_t) override { std::this_thread::sleep_for(std::chrono::microseconds(200)); }
};

class ContentLocation {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    ContentLocation() : expansions_(config_.root() / "content" / "expansions")
    {
        CConfigStore::registerSetting("ContentLocation", (config_.root().string() + "/content/").c_str(), "", 0,
                                      nullptr);
        std::filesystem::create_directories(expansions_);
        CExpansionManager::getInstance().setDeferredPassClock(&clock_);
    }
    ~ContentLocation()
    {
        CExpansionManager& manager = CExpansionManager::getInstance();
        manager.stopDeferredPass();
        manager.setDeferredPassClock(&clock_);
        std::error_code ignored;
        std::filesystem::remove_all(expansions_, ignored);
        manager.rescan();
        manager.stopDeferredPass();
        manager.setDeferredPassClock(nullptr);
    }
    ContentLocation(const ContentLocation&) = delete;
    ContentLocation& operator=(const ContentLocation&) = delete;

    const std::filesystem::path& expansions() const { return expansions_; }
    const ScratchConfig& config() const { return config_; }
    // The factory library installed with its module presets up to date, scanned: an editor
    // opens on its pages with no installation guide and no update question.
    void installFactoryLibrary() const
    {
        folderExpansion("Factory.qvxp", "Name=Factory\r\nUID=763165\r\n");
        scan();
        writeUpdateCheckFiles();
    }

    // The ".info" of an expansion with the id and name; an id below 0 is written as the
    // unsigned number the reader wraps back to it.
    static std::string expansionInfo(int64_t id, const std::string& name)
    {
        return "Name=" + name + "\r\nUID=" + std::to_string(static_cast<uint64_t>(id)) + "\r\n";
    }

    // A file below the expansions folder; its folders are made.
    std::string writeFile(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path file = expansions_ / relative;
        std::filesystem::create_directories(file.parent_path());
        writeFileBytes(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return file.string();
    }

    // A folder expansion: its ".info" and files (paths relative to its root, without '/').
    std::string folderExpansion(const std::string& folder, const std::string& info, const Entries& files = {}) const
    {
        writeFile(folder + "/.info", info);
        for (const auto& [name, bytes] : files)
            writeFile(folder + "/" + name, bytes);
        return (expansions_ / folder).string();
    }

    // A container expansion with its ".info" as the first entry.
    std::string containerExpansion(const std::string& file, const std::string& info, const Entries& entries = {},
                                   bool masked = false) const
    {
        const std::string path = (expansions_ / file).string();
        CExpansionContainerFile writer;
        bool written = writer.create(path.c_str(), masked) && writer.addEntry(".info", info.data(), info.size());
        for (const auto& [name, bytes] : entries)
            written = written && writer.addEntry(name.c_str(), bytes.data(), bytes.size());
        written = written && writer.finish();
        return written ? path : std::string();
    }

    // Scans the location again, as the editor does after an import.
    static void scan() { CExpansionManager::getInstance().rescan(); }

    static std::vector<CExpansion*> listed()
    {
        std::vector<CExpansion*> list;
        CExpansionManager::getInstance().getExpansionList(list);
        return list;
    }

private:
    ScratchConfig config_;
    std::filesystem::path expansions_;
    StillClock clock_;
};

}  // namespace testsupport
