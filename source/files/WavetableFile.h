#pragma once

// The ".wt" wavetable file: a 28-byte header (magic "qvwt", version 1, transpose, reserved,
// start, sample count, length) followed by 32-bit float samples, all little-endian, the whole
// file scrambled by the file object's position-keyed XOR.

#include <cstdint>

#include "source/files/sample_tune_t.h"

class IContentFile;

// The scrambling seed of every ".wt" file, the factory package's included. It is part of the
// file format (files written with another seed do not read back), not a secret.
constexpr uint32_t kWavetableFileSeed = 0x71767774;

constexpr uint32_t kWavetableFileHeaderBytes = 28;

// Writes the record as a ".wt" file (created or emptied) and remembers the path; failures are
// not reported.
void writeWavetableFile(sample_tune_t& tune, const char* path);

// Reads the file (from the factory package when its name is there) and then its tune text.
// Start, length and sample count are held to the samples the file really holds.
void readWavetableFile(sample_tune_t& tune, IContentFile* file);
