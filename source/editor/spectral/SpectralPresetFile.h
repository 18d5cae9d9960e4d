#pragma once

#include <cstdint>

class CQuorvel;

namespace Merra::spectral {

// The ".qvsp" spectral-filter preset: a compressed, scrambled data store whose folder
// "spectralfilter" holds the filter's kind ("filter_type", a zero-ended "FREE", "HARMONIC" or
// "BINS"), its size ("filter_size", 2048 when written), its gains ("data") and eight parameters
// of the oscillator as plain values. GUI thread.

inline constexpr const char* kFilterKindNames[3] = {"FREE", "HARMONIC", "BINS"};

// The oscillator's filter, kind and parameters into a new file at the path; true only when the
// whole file was written.
bool saveSpectralPreset(CQuorvel* core, int32_t oscillator, const char* path);
// Reads such a file into the oscillator. Gains are taken only when the file holds a whole filter
// (min("filter_size", the bytes of "data" / 4) values, at least 2048; more are resampled); a
// kind it does not name keeps the oscillator's; a missing or odd-sized parameter gets its
// default. A file that cannot be read, or bytes that are no store, change nothing.
void loadSpectralPreset(CQuorvel* core, int32_t oscillator, const char* path);

}  // namespace Merra::spectral
