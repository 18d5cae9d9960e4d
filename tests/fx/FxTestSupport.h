#pragma once

// Streams and WAV images for the tests of the effect engines.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libFX/CReference.h"
#include "libFX/IDataStream.h"

namespace fxtest {

using Bytes = std::vector<uint8_t>;

// A read-only stream over a copy of some bytes, counting its references like the library's own.
class MemoryStream : public libFX::IDataStream, public libFX::CReference {
public:
    explicit MemoryStream(Bytes bytes) : data(std::move(bytes)) {}

    void addRef() override { CReference::addRef(); }
    int32_t release() override { return CReference::release(); }
    int32_t read(void* buffer, int32_t n) override
    {
        const int32_t count = std::max(0, std::min(n, size() - position));
        if (count > 0)
            std::memcpy(buffer, data.data() + position, size_t(count));
        position += count;
        return count;
    }
    int32_t seek(int32_t offset, int32_t origin) override
    {
        int64_t target;
        switch (origin) {
        case kFromStart:
            target = offset;
            break;
        case kFromCurrent:
            target = int64_t(position) + offset;
            break;
        case kFromEnd:
            target = int64_t(size()) - offset;
            break;
        default:
            return -1;
        }
        position = int32_t(std::clamp<int64_t>(target, 0, size()));
        return position;
    }
    bool atEnd() override { return position == size(); }

    int32_t size() const { return int32_t(data.size()); }
    int32_t getPosition() const { return position; }

private:
    Bytes data;
    int32_t position = 0;
};

inline void put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A chunk with its pad byte when the size is odd; `declared` overrides the stored size.
inline Bytes chunk(const char* id, const Bytes& body, int64_t declared = -1)
{
    Bytes out(id, id + 4);
    put32(out, uint32_t(declared >= 0 ? declared : int64_t(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
    return out;
}

inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align = 0)
{
    if (align == 0)
        align = uint16_t(channels * bits / 8);
    Bytes out;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * align);
    put16(out, align);
    put16(out, bits);
    return out;
}

// A "smpl" body with one loop record from start to end (the stored end is the last frame played).
inline Bytes smplBody(uint32_t loops, int32_t start, int32_t end)
{
    Bytes out(36, 0);
    out[28] = uint8_t(loops);
    Bytes record(24, 0);
    out.insert(out.end(), record.begin(), record.end());
    std::memcpy(out.data() + 36 + 8, &start, 4);
    std::memcpy(out.data() + 36 + 12, &end, 4);
    return out;
}

inline Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes pcm16(const std::vector<int16_t>& samples)
{
    Bytes out;
    for (int16_t s : samples)
        put16(out, uint16_t(s));
    return out;
}

}  // namespace fxtest
