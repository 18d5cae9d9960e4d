#pragma once

#include <cstdint>
#include <string>

#include "CORE/CString.h"

namespace Core {

// Where a walk over the drives stands; owned by the caller, one per walk.
struct DriveCursor {
    uint32_t remaining = 0;  // bit n: drive 'A' + n present and not yet returned
    uint32_t next = 0;       // letter index where the search resumes
};

// Kinds that next_drive_info returns.
enum DriveKind : int32_t {
    kDriveKindNone = 0,  // no drive left
    kDriveKindOther = 1, // any other type, and every drive of the short form
    kDriveKindRemovable = 3,
    kDriveKindFixed = 4,
    kDriveKindNetwork = 5,
    kDriveKindOptical = 6,
};

// Starts a walk over the present drives.
DriveCursor& get_logical_drives(DriveCursor& cursor);

// The next drive in letter order: its kind, its label ("Data (D:)", or the kind's default
// label such as "Local Drive (C:)") and, when asked, its root text and "<free> free of <total>"
// ("No media" when the sizes cannot be read). Without a space output only the root is filled,
// the label stays empty and the result is 1 (the cheap form for listing roots). 0 when no
// drive is left.
int32_t next_drive_info(DriveCursor& cursor, CString& label, CString* root, CString* space);

// "999 b", "1.0 kB", "100 kB", "4.7 GB": binary units, one decimal below 100.
std::string drive_size_text(uint64_t bytes);

}  // namespace Core
