/*
 * Unpacks a zip held in memory into heap records and looks them up by name. A static object starts
 * the load while the module initialises: the built-in archive is opened, the package resource
 * fetched and its bytes passed to the zip reader, which frees the old records before it adds new
 * ones. The list is shared and has no lock, so a pointer to a record is valid until the next load.
 */
#include "source/files/FactoryWavetablePackage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CORE/CFastFile.h"
#include "CORE/StringUtils.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"

namespace {

constexpr const char* kPackageResource = "#wavetables/wt.package";

// A local static is built on first use, so the list exists even when another file's static
// initialiser asks for it first.
std::vector<factory_wavetable_entry_t*>& entries() {
    static std::vector<factory_wavetable_entry_t*> list;
    return list;
}

void freeEntries() {
    for (factory_wavetable_entry_t* entry : entries()) {
        std::free(entry);
    }
    entries().clear();
}

// One heap block holding the record and the bytes; null when it cannot be had.
factory_wavetable_entry_t* makeEntry(const std::string& name, const void* data, uint64_t size) {
    void* block = std::malloc(sizeof(factory_wavetable_entry_t) + size);
    if (block == nullptr) {
        return nullptr;
    }
    // The braces zero the name, so the copy below, at most 127 characters, still ends in a 0.
    auto* entry = new (block) factory_wavetable_entry_t{};
    std::memcpy(entry + 1, data, size);
    entry->size = static_cast<int32_t>(size);
    // Longer names could never equal a file name the readers ask for; they are shortened.
    std::strncpy(entry->name, name.c_str(), sizeof(entry->name) - 1);
    return entry;
}

struct PackageLoader {
    PackageLoader() {
        loadFactoryWavetablePackage();
        // Registered after the load has built the list, so at exit the records are freed before
        // the list itself is destroyed.
        std::atexit(freeEntries);
    }
};

const PackageLoader loadAtStart;

}  // namespace

const std::vector<factory_wavetable_entry_t*>& factoryWavetablePackage() { return entries(); }

void loadFactoryWavetablePackageFromZip(const void* zip, size_t size) {
    freeEntries();
    if (zip == nullptr || size == 0) {
        return;
    }
    Core::CFastFile file;
    // Walking the records directly, in listing order: a name beginning with '#' would be taken
    // as a pattern by the by-name read.
    for (const Core::CFastFile::ZipEntry* zipEntry = file.open_zip_memory(zip, size); zipEntry != nullptr;
         zipEntry = zipEntry->next) {
        if (zipEntry->uncompressed_size == 0) {
            continue;
        }
        uint64_t bytes = 0;
        void* data = file.read_entry_data(zipEntry, &bytes);
        // Entry sizes are counted in 32 bits.
        if (data != nullptr && bytes > 0 && bytes <= INT32_MAX) {
            if (factory_wavetable_entry_t* entry = makeEntry(zipEntry->name, data, bytes)) {
                entries().push_back(entry);
            }
        }
        // makeEntry has copied the bytes, so the read buffer is released on each pass, kept entry
        // or not.
        std::free(data);
    }
    file.close();
}

void loadFactoryWavetablePackage() {
    const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
    Ostra::ResourceStore::openArchive(archive.data, archive.size);
    int32_t size = 0;
    void* zip = Ostra::ResourceStore::getResource(kPackageResource, &size);
    // A missing or empty resource is passed on as size 0, which leaves the list empty.
    loadFactoryWavetablePackageFromZip(zip, zip != nullptr && size > 0 ? static_cast<size_t>(size) : 0);
    Ostra::ResourceStore::releaseResource(zip);
    Ostra::ResourceStore::closeArchive();
}

const factory_wavetable_entry_t* findFactoryWavetable(const char* fileName) {
    if (fileName == nullptr) {
        return nullptr;
    }
    for (const factory_wavetable_entry_t* entry : entries()) {
        if (Core::equals_nocase(entry->name, fileName)) {
            return entry;
        }
    }
    return nullptr;
}
