#pragma once

#include <cstdint>

namespace Core {

// Writes the {left, right} float pair as a 16-bit stereo PCM WAV file (samples * 32767, limited
// and truncated), followed by the extra bytes as given: they get no chunk header of their own
// but count in the RIFF size. The path is literal text. Nothing is written for a frame count
// below 1, a missing channel, a size the RIFF header cannot count, or a file that cannot be
// created.
void writeWavStereo16(const char* path, float* const* channels, int32_t frames, float sampleRate,
                      const void* extraBytes, uint32_t extraByteCount);

}  // namespace Core
