#pragma once

// Helpers of the resource archive tests: archives packed from files by the archive writer,
// hand-built chunk containers, and seeded bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CORE/CResult.h"
#include "core/CoreTestSupport.h"
#include "framework/CResourceArchive.h"

namespace resourcetest {

using Files = std::vector<std::pair<std::string, std::string>>;  // entry name, content

// Bytes that zlib cannot shrink.
inline std::string randomBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    uint32_t state = seed ? seed : 1;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Writes each file under the folder, adds it under its entry name and writes the archive.
inline std::string packFiles(const coretest::TemporaryFolder& folder, const Files& files, bool asHeader = false,
                             const std::string& archiveName = "packed.res")
{
    Ostra::CResourceArchive packer;
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string path = folder.write("input/" + std::to_string(k) + ".bin", files[k].second);
        EXPECT_TRUE(packer.addFile(path.c_str(), files[k].first.c_str())) << files[k].first;
    }
    const std::string archive = folder / archiveName;
    const Core::CResult result = packer.WriteResourceArchive(archive.c_str(), asHeader);
    EXPECT_EQ(result.code, 0) << result.message;
    return coretest::readWholeFile(archive);
}

inline void putInt32(std::string& bytes, size_t offset, int32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * k));
}

inline int32_t getInt32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int k = 0; k < 4; ++k)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + k])) << (8 * k);
    return static_cast<int32_t>(value);
}

// One "Rcnk" chunk of the older container.
inline std::string chunk(const std::string& name, const std::string& data, int32_t version = 4096,
                         int32_t headerLength = 280)
{
    std::string bytes(280, '\0');
    bytes.replace(0, 4, "Rcnk");
    bytes.replace(5, name.size(), name);
    putInt32(bytes, 264, headerLength);
    putInt32(bytes, 268, version);
    putInt32(bytes, 272, static_cast<int32_t>(data.size()));
    return bytes + data;
}

// The bytes of a C-header archive: every array item parsed back.
inline std::string parseHeaderItems(const std::string& text)
{
    std::string bytes;
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    size_t position = open + 1;
    while (position < close) {
        const size_t comma = text.find(',', position);
        if (comma == std::string::npos || comma > close)
            break;
        bytes += static_cast<char>(std::stoul(text.substr(position, comma - position), nullptr, 0));
        position = comma + 1;
    }
    return bytes;
}

}  // namespace resourcetest
