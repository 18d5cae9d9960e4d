#pragma once

// Content packages for the importer and content-manager tests, written by the container
// writer, and a record of the importer's callbacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "source/content/CExpansionContainerFile.h"

namespace importtest {

struct PackageEntry {
    std::string name;
    std::string data;
};

// Writes a container ("TCVQ" when encoded) with the entries in order.
inline void writePackage(const std::string& path, const std::vector<PackageEntry>& entries, bool encoded = false)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CExpansionContainerFile writer;
    ASSERT_TRUE(writer.create(path.c_str(), encoded)) << path;
    for (const PackageEntry& entry : entries)
        ASSERT_TRUE(writer.addEntry(entry.name.c_str(), entry.data.data(), entry.data.size())) << entry.name;
    ASSERT_TRUE(writer.finish());
}

// Every regular file under the folder, relative and sorted.
inline std::vector<std::string> filesUnder(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file())
            files.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The importer's callbacks in the order they came.
struct CallRecord {
    std::vector<float> progress;
    std::vector<std::string> events;  // "progress", "target:<path>", "done"
    int done = 0;

    std::function<void(float)> progressCallback()
    {
        return [this](float fraction) {
            progress.push_back(fraction);
            events.push_back("progress");
        };
    }
    std::function<void()> doneCallback()
    {
        return [this] {
            ++done;
            events.push_back("done");
        };
    }
    std::function<void(const std::string&)> targetCallback()
    {
        return [this](const std::string& path) { events.push_back("target:" + path); };
    }
};

}  // namespace importtest
