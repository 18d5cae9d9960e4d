#pragma once

// The messages the core passes to its editor. A message is identified by the address of its
// shared text, never by its characters.
namespace Notify {
extern const char ConfigChanged[];
extern const char HostTempoChanged[];
extern const char MidiStateChanged[];
extern const char BeginSetPreset[];
extern const char EndSetPreset[];
extern const char ModMatrixModified[];
extern const char NextPreset[];
extern const char PreviousPreset[];
}  // namespace Notify
