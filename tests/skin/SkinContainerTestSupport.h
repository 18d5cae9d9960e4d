#pragma once

// Skin archives for the container tests: the entries every kind is read against, archive files
// written by minizip into scratch folders, and a file's bytes read through a container.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ZipFixtures.h"
#include "source/skin/ISkinFileContainer.h"
#include "support/TestSupport.h"

namespace skinarchivetest {

// A skin text, a second file larger than the 128-byte key stream, an empty file, and names
// that mean something to a pattern or a format reader.
inline std::vector<ziptest::Entry> skinEntries()
{
    std::string large;
    for (int i = 0; i < 700; ++i)
        large.push_back(char('a' + (i * 7) % 26));
    return {
        {"editor/skin.txt", "a.pos=(1,2),(3,4)\nb=7\n"},
        {"editor/large.txt", large, false},
        {"editor/empty.txt", ""},
        {"#x(", "hash and open bracket"},
        {"100%s.png", "percent"},
    };
}

inline std::string fileBytes(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    testsupport::writeFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The archive's bytes as minizip writes them.
inline std::string zipBytes(const std::filesystem::path& folder, const std::vector<ziptest::Entry>& entries)
{
    const std::filesystem::path path = folder / "built.zip";
    ziptest::writeZip(path.string(), entries);
    std::string bytes = fileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

struct ReadResult {
    bool found = false;
    bool bufferSet = false;
    int32_t length = -1;
    std::string bytes;
};

// Reads through readFile and hands the buffer back through the same container.
inline ReadResult readThrough(Merra::ISkinFileContainer& container, const char* name)
{
    void* buffer = nullptr;
    int32_t length = 0;
    ReadResult result;
    result.found = container.readFile(name, &buffer, &length);
    result.bufferSet = buffer != nullptr;
    result.length = length;
    if (buffer && length > 0)
        result.bytes.assign(static_cast<const char*>(buffer), size_t(length));
    container.freeBuffer(buffer);
    return result;
}

// A fresh folder, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder() : path_(testsupport::makeTemporaryFolder("qv-skin")) {}
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace skinarchivetest
