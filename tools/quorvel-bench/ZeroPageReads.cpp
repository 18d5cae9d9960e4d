#include "tools/quorvel-bench/ZeroPageReads.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace quorvelbench {

namespace {

constexpr uint64_t kPresent = uint64_t(1) << 63;
constexpr uint64_t kFrameMask = (uint64_t(1) << 55) - 1;
constexpr long kPageBytes = 4096;

class Pagemap {
public:
    Pagemap() : fd_(open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC)) {}
    ~Pagemap()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Pagemap(const Pagemap&) = delete;
    Pagemap& operator=(const Pagemap&) = delete;

    bool entry(uintptr_t page, uint64_t& value) const
    {
        return fd_ >= 0 && pread(fd_, &value, sizeof(value), off_t(page / kPageBytes * sizeof(value))) ==
                               ssize_t(sizeof(value));
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// The zero page's frame, found by reading a fresh page; 0 when frames are hidden.
uint64_t zeroPageFrame(const Pagemap& pagemap)
{
    void* block = mmap(nullptr, kPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return 0;
    const volatile unsigned char read = *static_cast<volatile unsigned char*>(block);
    (void)read;
    uint64_t value = 0;
    const bool known = pagemap.entry(reinterpret_cast<uintptr_t>(block), value);
    munmap(block, kPageBytes);
    return known && (value & kPresent) ? value & kFrameMask : 0;
}

}  // namespace

int64_t zeroPageMappedKiB()
{
    const Pagemap pagemap;
    const uint64_t zeroFrame = zeroPageFrame(pagemap);
    if (zeroFrame == 0)
        return -1;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int64_t pages = 0;
    uint64_t entries[512];
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device;
        long inode = -1;
        fields >> range >> permissions >> offset >> device >> inode;
        if (inode != 0 || permissions.size() < 4 || permissions[1] != 'w' || permissions[3] != 'p')
            continue;
        const size_t dash = range.find('-');
        uintptr_t at = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        while (at < end) {
            const size_t count = std::min<size_t>(512, (end - at) / kPageBytes);
            const ssize_t got = pread(pagemap.fd(), entries, count * sizeof(uint64_t),
                                      off_t(at / kPageBytes * sizeof(uint64_t)));
            if (got <= 0)
                break;
            for (size_t i = 0; i < size_t(got) / sizeof(uint64_t); ++i)
                if ((entries[i] & kPresent) && (entries[i] & kFrameMask) == zeroFrame)
                    ++pages;
            at += count * kPageBytes;
        }
    }
    return pages * kPageBytes / 1024;
}

}  // namespace quorvelbench
