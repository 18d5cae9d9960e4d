#pragma once

// Content containers for the seeds of the content targets, written by the system's own writer.

#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "source/content/CExpansionContainerFile.h"

namespace fuzz {

struct ContainerSeedEntry {
    std::string name;
    std::string data;  // none: an entry without bytes, as a folder chunk
};

// The container's bytes, written to the path first.
inline std::vector<uint8_t> containerSeedBytes(const std::string& path, bool reversed,
                                               const std::vector<ContainerSeedEntry>& entries)
{
    CExpansionContainerFile writer;
    writer.create(path.c_str(), reversed);
    for (const ContainerSeedEntry& entry : entries)
        writer.addEntry(entry.name.c_str(), entry.data.empty() ? nullptr : entry.data.data(), entry.data.size());
    writer.finish();
    return fileBytes(path);
}

}  // namespace fuzz
