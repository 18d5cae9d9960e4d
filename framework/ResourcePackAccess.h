#pragma once

namespace Merra {

// Opens the main built-in archive for the calling thread unless the thread already has one
// open (the editor keeps it open while it builds its views); calls nest.
void beginResourcePackAccess();
// Closes it again when the matching begin opened it.
void endResourcePackAccess();

}  // namespace Merra
