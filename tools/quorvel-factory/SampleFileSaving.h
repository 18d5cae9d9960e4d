#pragma once

// Our own sample formats (granular, resampler) are written the way the instrument converts a WAV
// file into them: the samples go into a WAV file first, which the format's object imports and
// saves, so the files are exactly what the instrument itself would make.

#include <string>
#include <vector>

class CSampleFileBase;

namespace factory {

// Saves the mono samples (44.1 kHz) through a WAV file beside path, which is removed again; false
// with the reason in error when no file came out.
bool saveThroughWav(CSampleFileBase& file, const std::vector<float>& samples, const std::string& path,
                    std::string& error);

}  // namespace factory
