#include "source/files/OggVorbisDecoder.h"

#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Core {

namespace {

// Enough for the set-up of common streams; a stream that needs more is opened again with a
// doubled arena, up to a limit no sane set-up reaches.
constexpr size_t kFirstArenaBytes = 512 * 1024;
constexpr size_t kLastArenaBytes = 64 * 1024 * 1024;
// The longest Vorbis block yields 4096 frames.
constexpr size_t kMaxFramesPerPacket = 4096;

void decodeFrames(stb_vorbis* decoder, DecodedVorbis& out)
{
    const size_t channels = size_t(out.channels);
    for (;;) {
        const size_t used = out.frames * channels;
        out.samples.resize(used + kMaxFramesPerPacket * channels);
        const int frames =
            stb_vorbis_get_frame_short_interleaved(decoder, out.channels, out.samples.data() + used, int(kMaxFramesPerPacket * channels));
        if (frames <= 0)
            break;
        out.frames += size_t(frames);
    }
    out.samples.resize(out.frames * channels);
}

}  // namespace

bool decodeOggVorbis(const unsigned char* data, int size, DecodedVorbis& out)
{
    out = DecodedVorbis();
    for (size_t arenaBytes = kFirstArenaBytes; arenaBytes <= kLastArenaBytes; arenaBytes *= 2) {
        const std::unique_ptr<char[]> arena(new char[arenaBytes]);
        stb_vorbis_alloc alloc = {arena.get(), int(arenaBytes)};
        int error = VORBIS__no_error;
        stb_vorbis* decoder = stb_vorbis_open_memory(data, size, &error, &alloc);
        if (!decoder) {
            if (error == VORBIS_outofmem)
                continue;
            return false;
        }
        const stb_vorbis_info info = stb_vorbis_get_info(decoder);
        out.channels = info.channels;
        out.sampleRate = int(info.sample_rate);
        if (out.channels > 0)
            decodeFrames(decoder, out);
        stb_vorbis_close(decoder);
        return true;
    }
    return false;
}

}  // namespace Core
