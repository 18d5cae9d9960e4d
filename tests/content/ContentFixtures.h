#pragma once

// Containers and expansion folders built byte by byte for the content tests, in a temporary
// folder that goes with the fixture.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

namespace contenttest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void putU32(Bytes& bytes, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// One chunk with its fields as given (a sound chunk by default).
struct Chunk {
    std::string name;
    Bytes data;
    int64_t chunkLength = -1;  // -1: the sound value
    int64_t nameLength = -1;
    int64_t dataOffset = -1;
    int64_t dataSize = -1;
};

inline Bytes chunkBytes(const Chunk& chunk)
{
    const uint32_t nameLength = static_cast<uint32_t>(chunk.name.size());
    const uint32_t offset = 24 + nameLength + 1;
    Bytes bytes = bytesOf("ZCNK");
    putU32(bytes, chunk.chunkLength >= 0 ? uint32_t(chunk.chunkLength) : offset + uint32_t(chunk.data.size()));
    putU32(bytes, chunk.nameLength >= 0 ? uint32_t(chunk.nameLength) : nameLength);
    putU32(bytes, chunk.dataOffset >= 0 ? uint32_t(chunk.dataOffset) : offset);
    const uint32_t size = chunk.dataSize >= 0 ? uint32_t(chunk.dataSize) : uint32_t(chunk.data.size());
    putU32(bytes, size);
    putU32(bytes, size);
    bytes.insert(bytes.end(), chunk.name.begin(), chunk.name.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.end());
    return bytes;
}

// The header (chunk total as the chunks' bytes) followed by the chunks.
inline Bytes containerBytes(const std::vector<Chunk>& chunks, const char* magic = "QVCT")
{
    Bytes body;
    for (const Chunk& chunk : chunks) {
        const Bytes one = chunkBytes(chunk);
        body.insert(body.end(), one.begin(), one.end());
    }
    Bytes bytes(magic, magic + 4);
    putU32(bytes, 0);
    putU32(bytes, static_cast<uint32_t>(body.size()));
    putU32(bytes, 0);
    putU32(bytes, 24);
    putU32(bytes, 24);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

using FileSizeLimit = testsupport::FileSizeLimit;

class ContentFolder {
public:
    ContentFolder() : root_(testsupport::makeTemporaryFolder("qv-content")) {}
    ~ContentFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    std::string path(const std::string& relative) const { return (root_ / relative).string(); }
    std::string write(const std::string& relative, const Bytes& bytes) const
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        testsupport::writeFileBytes(file, bytes);
        return file.string();
    }
    std::string writeText(const std::string& relative, const std::string& text) const
    {
        return write(relative, bytesOf(text));
    }
    Bytes read(const std::string& relative) const { return testsupport::readFileBytes(root_ / relative); }

private:
    std::filesystem::path root_;
};

}  // namespace contenttest
