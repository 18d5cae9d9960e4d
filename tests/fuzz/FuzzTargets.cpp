/*
 * Keeps the process-wide list of fuzz targets and the byte and file helpers their bodies use. Each
 * QV_FUZZ_TARGET defines a static Registration, whose constructor adds the target during static
 * initialisation; lookups by name and the sorted listing read that list afterwards. Readers that
 * need a path get their input through a single scratch file, overwritten on each call.
 */
#include "fuzz/FuzzTargets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

std::filesystem::path scratchBase()
{
    std::error_code ignored;
    return std::filesystem::is_directory("/dev/shm", ignored) ? std::filesystem::path("/dev/shm")
                                                               : std::filesystem::temp_directory_path();
}

namespace {

// This process's folder of scratch files, removed at exit. In memory where the system has such a
// folder: a disk's file system flushes a file that is cut and written again, which would cost
// more than most readers.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        std::error_code ignored;
        // The process id keeps fuzzers running side by side out of each other's files.
        path = scratchBase() / ("quorvel-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path, ignored);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::vector<Target>& registry()
{
    // Built on first use, so registrations from other source files work in whatever order they are
    // initialised.
    static std::vector<Target> all;
    return all;
}

}  // namespace

Registration::Registration(const char* name, EntryFunction run) { registry().push_back({name, run}); }

std::vector<Target> targets()
{
    std::vector<Target> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const Target& a, const Target& b) { return std::string_view(a.name) < b.name; });
    return sorted;
}

const Target* findTarget(std::string_view name)
{
    // The result points into the registry and stays valid only until another target registers.
    for (const Target& target : registry())
        if (name == target.name)
            return &target;
    return nullptr;
}

std::string scratchFile(const char* extension, const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    const std::string path = (folder.path / (std::string("input.") + extension)).string();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        // Opening has already cut the file, so an empty input leaves it empty.
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

std::vector<uint8_t> copyOf(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t block[4096];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(file);
    }
    return bytes;
}

}  // namespace fuzz
