/*
 * Loops over a stream whose single reads may come up short. readStreamBytes grows its vector step
 * by step and leaves the repeated reads within a step to readStreamFully, while skipStreamBytes
 * moves by relative seeks.
 */
#include "source/files/StreamReading.h"

#include <algorithm>
#include <limits>

namespace Core {

namespace {

constexpr uint64_t kReadStep = 1 << 20;

}  // namespace

bool readStreamBytes(IStreamInterface& stream, uint64_t count, std::vector<uint8_t>& out)
{
    out.clear();
    while (out.size() < count) {
        const size_t before = out.size();
        const uint64_t step = std::min<uint64_t>(count - before, kReadStep);
        out.resize(before + step);
        const int32_t delivered = readStreamFully(stream, out.data() + before, int32_t(step));
        // If a step of 1048576 bytes delivers 100, the vector is cut back to those 100, so on
        // false out still holds what came.
        out.resize(before + size_t(std::max(delivered, 0)));
        if (uint64_t(std::max(delivered, 0)) < step)
            return false;
    }
    return true;
}

int32_t readStreamFully(IStreamInterface& stream, void* buffer, int32_t count)
{
    int32_t total = 0;
    while (total < count) {
        const int32_t delivered = stream.read(static_cast<uint8_t*>(buffer) + total, count - total);
        if (delivered <= 0)
            break;
        total += delivered;
    }
    return total;
}

bool skipStreamBytes(IStreamInterface& stream, uint64_t count)
{
    while (count > 0) {
        // The seek offset is a signed 32-bit number: 3000000000 bytes go as 2147483647 and then
        // 852516353.
        const uint64_t step = std::min<uint64_t>(count, uint64_t(std::numeric_limits<int32_t>::max()));
        if (stream.seek(int32_t(step), 1) < 0)
            return false;
        count -= step;
    }
    return true;
}

}  // namespace Core
