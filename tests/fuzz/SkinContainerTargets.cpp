// Fuzz target of the skin containers: the input as an archive in memory, as a zip file on disk
// and as a product skin file (scrambled as the program stores it, and through the writer),
// every entry of it read by name through each.
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "fuzz/FuzzTargets.h"
#include "source/skin/CSkinFileContainers.h"
#include "source/skin/SkinFileWriter.h"

namespace {

// The input's own entry names, and names a pattern or format reader would treat specially.
std::vector<std::string> entryNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names = {"editor/skin.txt", "#x(", "#.*", "100%s%n.png", ""};
    Core::CFastFile file;
    file.open_zip_memory(data, size);
    for (const Core::CFastFile::ZipEntry* entry = file.get_entries(); entry; entry = entry->next)
        names.emplace_back(entry->name);
    return names;
}

void readEveryEntry(Merra::ISkinFileContainer* container, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        void* buffer = nullptr;
        int32_t length = 0;
        container->readFile(name.c_str(), &buffer, &length);
        container->freeBuffer(buffer);
    }
    (void)container->getName();
    container->release();
}

}  // namespace

QV_FUZZ_TARGET(skinContainer, "skin-container")
{
    const std::vector<std::string> names = entryNames(data, size);
    readEveryEntry(Merra::CSkinFileContainer_RESOURCE_ZIP::create("fuzz", data, int32_t(size)), names);

    const std::string zipPath = fuzz::scratchFile("zip", data, size);
    readEveryEntry(Merra::CSkinFileContainer_ZIPFile::create(zipPath.c_str()), names);

    std::vector<uint8_t> scrambled = fuzz::copyOf(data, size);
    Core::CFastFile writer;
    writer.set_xor_seed(Merra::kSkinFileXorSeed);
    const std::string skinPath = fuzz::scratchFile("qv_skin", nullptr, 0);
    writer.write_all_path(skinPath.c_str(), scrambled.data(), scrambled.size(), 0);
    readEveryEntry(Merra::CSkinFileContainer_QuorvelSkinFile::create(skinPath.c_str()), names);

    const std::string convertedPath = fuzz::scratchFile("converted.qv_skin", nullptr, 0);
    (void)Merra::ConvertZipToSkinFile(zipPath.c_str(), convertedPath.c_str());
    readEveryEntry(Merra::CSkinFileContainer_QuorvelSkinFile::create(convertedPath.c_str()), names);
}
