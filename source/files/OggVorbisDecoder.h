#pragma once

#include <cstddef>
#include <vector>

namespace Core {

// A whole Ogg Vorbis stream decoded to interleaved 16-bit samples.
struct DecodedVorbis {
    std::vector<short> samples;  // frames * channels
    size_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
};

// Decodes the stream in memory with libvorbisfile, the reference decoder. False when the data is
// no Vorbis stream it can open; a stream that fails later keeps the frames decoded up to there,
// and a chained stream ends where a link changes the channel count or the rate.
bool decodeOggVorbis(const unsigned char* data, int size, DecodedVorbis& out);

}  // namespace Core
