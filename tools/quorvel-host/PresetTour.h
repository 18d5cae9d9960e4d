#pragma once

// The factory tour: one preset of each filled preset folder, loaded as a state chunk
// (a preset file is the state the instrument saves), each playing a held chord and a short
// run for 4 s, one after the other into one WAV file; each preset's name and peak are printed.

#include <iosfwd>
#include <string>

#include "tools/quorvel-host/HostOptions.h"
#include "tools/quorvel-host/VstHost.h"

namespace quorvelhost {

// The host is started; false with the reason when a preset cannot be read or loaded, or the
// file cannot be written.
bool renderPresetTour(VstHost& host, const HostOptions& options, std::ostream& out, std::string& error);

}  // namespace quorvelhost
