#pragma once

// Helpers of the Core tests: a temporary folder that removes itself, small file makers, byte
// buffers of stored forms and exact-length copies for ASan.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/TestSupport.h"

namespace coretest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "quorvel-core")
        : root_(testsupport::makeTemporaryFolder(prefix))
    {
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return root_; }
    // The folder's path with '/' separators and no trailing '/'.
    std::string str() const { return root_.string(); }
    std::string operator/(const std::string& relative) const { return (root_ / relative).string(); }

    // Writes a file (creating its folders) and returns its path.
    std::string write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string makeFolder(const std::string& relative) const
    {
        std::filesystem::create_directories(root_ / relative);
        return (root_ / relative).string();
    }

private:
    std::filesystem::path root_;
};

inline std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int sign(int value) { return (value > 0) - (value < 0); }

using Bytes = std::vector<uint8_t>;

// Hands fn a heap copy of the first length bytes, allocated exactly that long, so that ASan
// reports any read past the input.
template <typename Fn>
void withExactCopy(const Bytes& bytes, size_t length, Fn&& fn)
{
    auto* exact = new uint8_t[length ? length : 1];
    std::memcpy(exact, bytes.data(), length);
    fn(exact, length);
    delete[] exact;
}

inline uint32_t wordAt(const uint8_t* p, size_t offset)
{
    uint32_t w;
    std::memcpy(&w, p + offset, 4);
    return w;
}

inline uint32_t wordAt(const Bytes& b, size_t offset) { return wordAt(b.data(), offset); }

inline void putWord(Bytes& b, size_t offset, uint32_t w) { std::memcpy(b.data() + offset, &w, 4); }

}  // namespace coretest
