#include "CORE/DriveList.h"

#include <cstdio>

#include "platform/os/OsDrives.h"

namespace Core {

namespace {

constexpr uint32_t kLetterCount = 32;

int32_t kind_of_type(os::DriveType type)
{
    switch (type) {
    case os::kDriveRemovable: return kDriveKindRemovable;
    case os::kDriveFixed: return kDriveKindFixed;
    case os::kDriveRemote: return kDriveKindNetwork;
    case os::kDriveOptical: return kDriveKindOptical;
    default: return kDriveKindOther;
    }
}

const char* default_label(int32_t kind)
{
    switch (kind) {
    case kDriveKindRemovable: return "Removable Disk";
    case kDriveKindFixed: return "Local Drive";
    case kDriveKindNetwork: return "Network Drive";
    case kDriveKindOptical: return "CD/DVD Drive";
    default: return "";
    }
}

// Moves next to the first remaining drive at or after it and takes it out; false when there
// is none (drives below next that a caller put back are not revisited).
bool take_next_drive(DriveCursor& cursor)
{
    while (cursor.next < kLetterCount && !(cursor.remaining & (1u << cursor.next)))
        ++cursor.next;
    if (cursor.next >= kLetterCount) {
        cursor.remaining = 0;
        return false;
    }
    cursor.remaining &= ~(1u << cursor.next);
    return true;
}

}  // namespace

DriveCursor& get_logical_drives(DriveCursor& cursor)
{
    cursor.remaining = os::driveProvider().presentDrives();
    cursor.next = 0;
    return cursor;
}

std::string drive_size_text(uint64_t bytes)
{
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    char text[64];
    if (bytes <= 999) {
        std::snprintf(text, sizeof text, "%lld b", static_cast<long long>(bytes));
        return text;
    }
    int unit = 0;
    while (bytes >= 1048576) {
        bytes /= 1024;
        ++unit;
    }
    const double value = static_cast<double>(bytes) / 1024.0;
    std::snprintf(text, sizeof text, value >= 100.0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
    return text;
}

int32_t next_drive_info(DriveCursor& cursor, CString& label, CString* root, CString* space)
{
    if (cursor.remaining == 0 || !take_next_drive(cursor))
        return kDriveKindNone;
    os::IDriveProvider& provider = os::driveProvider();
    const uint32_t letterIndex = cursor.next;
    const char letter = static_cast<char>('A' + letterIndex);
    const os::DriveType type = provider.driveType(letterIndex);
    label.set("");
    if (space)
        space->set("");
    if (root)
        root->set(provider.rootText(letterIndex).c_str());
    ++cursor.next;
    if (!space)
        return kDriveKindOther;

    std::string volume;
    if (!provider.volumeLabel(letterIndex, volume))
        volume.clear();
    const int32_t kind = kind_of_type(type);
    if (volume.empty())
        volume = default_label(kind);
    label.set(volume.c_str());
    label.append_format(" (%c:)", letter);

    space->set("No media");
    uint64_t freeToCaller = 0;
    uint64_t total = 0;
    if (provider.freeSpace(letterIndex, freeToCaller, total))
        space->set((drive_size_text(freeToCaller) + " free of " + drive_size_text(total)).c_str());
    return kind;
}

}  // namespace Core
