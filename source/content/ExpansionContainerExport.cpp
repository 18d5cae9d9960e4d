// The publishing of an expansion folder as one container file.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/ContentMask.h"

namespace {

constexpr const char* kWriteFailedText = "some error occoured!";

// The seed file "encode" in the root: its leading digits; a missing file or no digits give 0.
uint64_t readMaskSeed(const std::string& root)
{
    Core::CFastFile reader;
    uint64_t size = 0;
    char* text = static_cast<char*>(reader.read_all_path((root + "encode").c_str(), &size));
    if (!text)
        return 0;
    const uint64_t seed = static_cast<uint64_t>(Core::parse_uint_prefix(text));
    std::free(text);
    return seed;
}

}  // namespace

void exportExpansionToContainer(const CExpansion& expansion, const char* targetPath,
                                const std::function<void(const char*, int, int)>& progress)
{
    const auto report = [&](const char* text, int index, int count) {
        if (progress)
            progress(text, index, count);
    };
    if (targetPath == nullptr)
        return;
    if (Core::file_exists(targetPath))
        Core::remove_file(targetPath);

    std::string root = expansion.rootPath;
    Core::add_trailing_slash(root);
    std::vector<std::string> names;
    Core::list_files_recursive(root.c_str(), names, -1);

    const bool masked = readMaskSeed(root) != 0;
    uint8_t mask[kContentMaskLength];
    fillContentMask(mask);

    CExpansionContainerFile container;
    // A container that cannot be created fails every entry below, which the callback reports.
    (void)container.create(targetPath, masked);
    const int count = static_cast<int>(names.size());
    for (int index = 0; index < count; ++index) {
        const std::string& listed = names[static_cast<size_t>(index)];
        if (listed == "encode")
            continue;
        const char* entryName = listed.c_str() + (listed[0] == '/' ? 1 : 0);
        Core::CFastFile reader;
        uint64_t size = 0;
        auto* data = static_cast<uint8_t*>(reader.read_all_path((root + entryName).c_str(), &size));
        if (!data)
            continue;
        if (masked && isMaskedEntryName(entryName))
            xorWithContentMask(mask, data, size, 0);
        if (!container.addEntry(entryName, data, size))
            report(kWriteFailedText, index, count);
        std::free(data);
        report(entryName, index, count);
    }
    // Without its final header the file reads as incomplete: the caller is told.
    if (!container.finish())
        report(kWriteFailedText, count, count);
}
