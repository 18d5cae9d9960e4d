#pragma once

// A record of what each module dispatcher did, from its construction on: every test program
// that links this installs the recording listener before its first test. The record holds the
// parameter setters ("setAmpParam" with instance and row, "setShuffle" in millionths, ...),
// "rebuildRoutingTable", the module activations, "finishVoice" (pool position), "setSustain"
// and "releaseGlobalNotes".

#include "support/CallRecord.h"

class CModuleDispatcher;

namespace testsupport {

// The dispatcher's record; the test fails when no record is left for it.
CallRecord& dispatcherCalls(const CModuleDispatcher& dispatcher);

}  // namespace testsupport
