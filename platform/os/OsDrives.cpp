#include "platform/os/OsDrives.h"

#include <sys/statvfs.h>

#include <atomic>

namespace os {

namespace {

constexpr uint32_t kRootLetter = 'C' - 'A';

// Linux has one tree: it is shown as one fixed drive.
class RootFileSystemDrive : public IDriveProvider {
public:
    uint32_t presentDrives() override { return 1u << kRootLetter; }
    std::string rootText(uint32_t) override { return "/"; }
    DriveType driveType(uint32_t letter) override { return letter == kRootLetter ? kDriveFixed : kDriveNoRootFolder; }
    bool volumeLabel(uint32_t, std::string& label) override
    {
        label.clear();
        return true;
    }
    bool freeSpace(uint32_t letter, uint64_t& freeToCaller, uint64_t& total) override
    {
        struct statvfs info {};
        if (letter != kRootLetter || statvfs("/", &info) != 0)
            return false;
        freeToCaller = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
        total = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
        return true;
    }
};

std::atomic<IDriveProvider*> installed{nullptr};

}  // namespace

IDriveProvider& driveProvider()
{
    static RootFileSystemDrive defaultProvider;
    IDriveProvider* provider = installed.load();
    return provider ? *provider : defaultProvider;
}

void installDriveProvider(IDriveProvider* provider) { installed.store(provider); }

}  // namespace os
