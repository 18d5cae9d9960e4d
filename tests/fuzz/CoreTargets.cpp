// Fuzz targets of the core: the data store's forms, compressed blobs, the settings blob, zips.
#include <cstdlib>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/CSettingStore.h"
#include "CORE/CompressedBlob.h"
#include "fuzz/FuzzTargets.h"

QV_FUZZ_TARGET(dataStore, "data-store")
{
    Core::CDataStore store;
    store.load_from_memory(data, static_cast<uint32_t>(size));
    std::string text;
    store.get_string("name", &text);
    // What was read must save again.
    void* saved = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&saved, &length);
}

QV_FUZZ_TARGET(compressedBlob, "compressed-blob")
{
    if (size < Core::kBlobHeaderBytes)
        return;
    // Expanded into a buffer of at most 1 MiB, as callers size it from the header.
    uint32_t wanted = Core::blob_uncompressed_size(data);
    if (wanted > (1u << 20))
        return;
    std::vector<uint8_t> out(wanted ? wanted : 1);
    uint32_t produced = wanted;
    (void)Core::expand_blob(data, static_cast<uint32_t>(size - Core::kBlobHeaderBytes), out.data(), produced);
}

QV_FUZZ_TARGET(settingsBlob, "settings-blob")
{
    CSettingStore store;
    store.deserialize(data, static_cast<int32_t>(size));
    void* found = nullptr;
    int32_t length = 0;
    store.findData("name", &found, &length);
    (void)store.getFloat("value");
    void* saved = nullptr;
    store.serialize(&saved, &length);
}

namespace {

void readEveryEntry(Core::CFastFile& file)
{
    for (const Core::CFastFile::ZipEntry* entry = file.get_entries(); entry; entry = entry->next) {
        uint64_t length = 0;
        std::free(file.read_entry_data(entry, &length));
    }
    std::vector<std::string> names;
    file.list_entries_matching(names, "");
}

}  // namespace

QV_FUZZ_TARGET(zip, "zip")
{
    std::vector<uint8_t> bytes = fuzz::copyOf(data, size);
    // The record walk, and minizip's directory reader, both over the same bytes.
    Core::CFastFile walked;
    walked.open_zip_memory(bytes.data(), bytes.size());
    readEveryEntry(walked);
    Core::CFastFile listed;
    listed.open_memory(bytes.data(), bytes.size());
    listed.read_zip_directory_fallback();
    readEveryEntry(listed);
}
