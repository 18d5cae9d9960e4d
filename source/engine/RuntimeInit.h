#pragma once

namespace Merra {

// The one-time start-up of the outside kits: the FFT kit picks the routines that suit the
// processor. The plug-in core calls it on construction; later calls do nothing.
void initRuntimeOnce();

// Lets the next initRuntimeOnce run again, so a test can watch a core make the first call.
void resetRuntimeInitForTesting();

}  // namespace Merra
