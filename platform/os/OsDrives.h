#pragma once

#include <cstdint>
#include <string>

namespace os {

// Drive types, numbered as the system's drive-type query numbers them.
enum DriveType : int32_t {
    kDriveUnknown = 0,
    kDriveNoRootFolder = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveOptical = 5,
    kDriveRamDisk = 6,
};

// Where the drive list comes from. Drives are addressed by letter index (0 for 'A').
class IDriveProvider {
public:
    virtual ~IDriveProvider() = default;
    // Bit n set: the drive of letter 'A' + n is present.
    virtual uint32_t presentDrives() = 0;
    // The text that names the drive's root folder to the rest of the program.
    virtual std::string rootText(uint32_t letter) = 0;
    virtual DriveType driveType(uint32_t letter) = 0;
    // False when the label cannot be read; an unlabelled volume gives true and an empty text.
    virtual bool volumeLabel(uint32_t letter, std::string& label) = 0;
    // False without a medium or when the drive cannot be reached.
    virtual bool freeSpace(uint32_t letter, uint64_t& freeToCaller, uint64_t& total) = 0;
};

// The installed provider, or the default one: a single fixed drive C whose root is "/", no
// label, and the sizes of the root file system.
IDriveProvider& driveProvider();

// Replaces where drives come from; null restores the default. The provider must outlive its
// installation.
void installDriveProvider(IDriveProvider* provider);

}  // namespace os
