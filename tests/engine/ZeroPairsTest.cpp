#include "source/engine/dsp/ZeroPairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zeropairstest {

using ZeroForm = void (*)(float* const*, uint32_t, int32_t);

constexpr int32_t kPairs = 17;
constexpr int32_t kGuard = 9;  // frames past the block that must stay as they were

// Each form zeros the named pairs' first frames and nothing else: no frame past the block, no
// channel of another pair, no null channel.
TEST(ZeroPairs, EveryFormZerosExactlyTheNamedPairsFrames)
{
    std::vector<std::pair<const char*, ZeroForm>> forms = {{"narrow", zeroPairsNarrow}, {"dispatch", zeroPairs}};
    if (wideLanesAvailable())
        forms.emplace_back("wide", zeroPairsWide);
    const uint32_t masks[] = {0u, 1u, 1u << 16, 0x1fffeu, 0x1ffffu, 0x0a5a4u};
    for (const auto& [name, form] : forms)
        for (const int32_t frames : {0, 1, 7, 8, 13, 31, 64, 256, 257})
            for (const uint32_t mask : masks) {
                SCOPED_TRACE(testing::Message() << name << " frames " << frames << " mask " << mask);
                std::vector<std::vector<float>> buffers(2 * kPairs, std::vector<float>(size_t(frames + kGuard)));
                std::vector<float*> channels;
                for (size_t c = 0; c < buffers.size(); ++c) {
                    for (size_t i = 0; i < buffers[c].size(); ++i)
                        buffers[c][i] = 1.0f + float(c) + 0.5f * float(i);
                    channels.push_back(buffers[c].data());
                }
                channels[5] = nullptr;  // pair 2's right channel: left out
                form(channels.data(), mask, frames);
                for (size_t c = 0; c < buffers.size(); ++c) {
                    const bool named = ((mask >> (c / 2)) & 1u) != 0 && c != 5;
                    for (size_t i = 0; i < buffers[c].size(); ++i) {
                        const float before = 1.0f + float(c) + 0.5f * float(i);
                        const float expected = named && int32_t(i) < frames ? 0.0f : before;
                        ASSERT_EQ(buffers[c][i], expected) << "channel " << c << " frame " << i;
                    }
                }
            }
}

}  // namespace zeropairstest
