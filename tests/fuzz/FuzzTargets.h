#pragma once

// The fuzz targets: one entry function per reader of outside bytes. The fuzz build runs them
// under libFuzzer; the test build replays the seeds and the kept crash inputs through them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Reads the bytes as the target's format; must never crash, leak or touch memory outside.
using EntryFunction = void (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the folder of its seeds and kept inputs
    EntryFunction run;
};

// Every registered target, sorted by name.
std::vector<Target> targets();
const Target* findTarget(std::string_view name);

struct Registration {
    Registration(const char* name, EntryFunction run);
};

// Where scratch files go: a memory file system where the system has one, else the temporary
// folder. A disk's would make the targets that unpack or import wait on inodes, not read.
std::filesystem::path scratchBase();
// Writes the bytes to a file of this process with the extension, for readers that take a path;
// the same path on every call.
std::string scratchFile(const char* extension, const uint8_t* data, size_t size);
// The whole file; empty when it cannot be read.
std::vector<uint8_t> fileBytes(const std::string& path);
// A writable copy of the bytes: some readers work in place.
std::vector<uint8_t> copyOf(const uint8_t* data, size_t size);

}  // namespace fuzz

#define QV_FUZZ_TARGET(identifier, name)                                          \
    static void identifier(const uint8_t* data, size_t size);                     \
    static const fuzz::Registration identifier##Registration(name, identifier); \
    static void identifier(const uint8_t* data, size_t size)
