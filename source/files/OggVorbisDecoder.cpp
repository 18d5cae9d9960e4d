#include "source/files/OggVorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>

namespace Core {

namespace {

// The bytes being decoded, read through libvorbisfile's callbacks.
struct MemorySource {
    const unsigned char* data;
    size_t size;
    size_t position;
};

size_t readSource(void* buffer, size_t size, size_t count, void* opaque)
{
    MemorySource& source = *static_cast<MemorySource*>(opaque);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (source.size - source.position) / size);
    if (items)
        std::memcpy(buffer, source.data + source.position, items * size);
    source.position += items * size;
    return items;
}

int seekSource(void* opaque, ogg_int64_t offset, int origin)
{
    MemorySource& source = *static_cast<MemorySource*>(opaque);
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? int64_t(source.position) : int64_t(source.size);
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)
        return -1;
    if (offset < -base || offset > int64_t(source.size) - base)
        return -1;
    source.position = size_t(base + offset);
    return 0;
}

long tellSource(void* opaque) { return long(static_cast<MemorySource*>(opaque)->position); }

// 16-bit signed, little-endian words: the interleaved layout callers get, on this platform's order.
constexpr int kBigEndian = 0;
constexpr int kWordBytes = 2;
constexpr int kSigned = 1;
// One read hands out at most this many bytes; the decoder's longest block is 4096 frames.
constexpr size_t kReadBytes = 4096 * 2 * 8;

void decodeFrames(OggVorbis_File& file, DecodedVorbis& out)
{
    const size_t frameBytes = size_t(out.channels) * sizeof(short);
    size_t usedBytes = 0;
    int firstLink = -1;
    for (;;) {
        out.samples.resize((usedBytes + kReadBytes) / sizeof(short) + 1);
        int link = 0;
        const long got = ov_read(&file, reinterpret_cast<char*>(out.samples.data()) + usedBytes, int(kReadBytes),
                                 kBigEndian, kWordBytes, kSigned, &link);
        if (got == OV_HOLE)
            continue;  // a gap in the pages: decoding goes on after it
        if (got <= 0)
            break;
        if (firstLink < 0) {
            firstLink = link;
        } else if (link != firstLink) {
            const vorbis_info* info = ov_info(&file, link);
            if (!info || info->channels != out.channels || info->rate != out.sampleRate)
                break;
        }
        usedBytes += size_t(got);
    }
    out.frames = usedBytes / frameBytes;
    out.samples.resize(out.frames * size_t(out.channels));
    out.samples.shrink_to_fit();
}

}  // namespace

bool decodeOggVorbis(const unsigned char* data, int size, DecodedVorbis& out)
{
    out = DecodedVorbis();
    if (!data || size <= 0)
        return false;
    MemorySource source{data, size_t(size), 0};
    const ov_callbacks callbacks = {readSource, seekSource, nullptr, tellSource};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
        return false;  // the decoder has released what it took
    // No stream information: the decoder library could not be opened (its calls return zero).
    const vorbis_info* info = ov_info(&file, -1);
    if (!info) {
        ov_clear(&file);
        return false;
    }
    if (info->channels > 0 && info->rate > 0 && info->rate <= INT32_MAX) {
        out.channels = info->channels;
        out.sampleRate = int(info->rate);
        decodeFrames(file, out);
    }
    ov_clear(&file);
    return true;
}

}  // namespace Core
