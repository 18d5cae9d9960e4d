#pragma once

// Entries of the built-in resource archives, read the way the system reads them.

#include <string>

#include "framework/BuiltinArchives.h"

namespace testsupport {

// The entry's bytes, empty when the archive has none of that name. Uses the calling thread's
// archive slot of the resource store and leaves it closed.
std::string builtinResource(Ostra::BuiltinArchive archive, const char* name);

}  // namespace testsupport
