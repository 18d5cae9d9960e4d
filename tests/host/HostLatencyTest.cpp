// The latency both host formats read: a state whose main bus holds an effect with latency adds
// that effect's delay, in host frames, and the host is told to read it again.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/VstHost.h"

namespace {

using quorvelhost::Vst3Host;
using quorvelhost::VstHost;

// The limiter looks 110 engine frames (44.1 kHz) ahead.
constexpr int32_t kLimiter = 16;
constexpr int32_t kLimiterFrames = 110;

// The state of a fresh instance, with the limiter in the main bus's first slot or without.
std::vector<uint8_t> stateWithLimiter(bool withLimiter)
{
    CQuorvel core(nullptr);
    if (withLimiter)
        core.getDispatcher()->getFXManager()->assignEffect(0, 0, kLimiter);
    void* blob = nullptr;
    const int32_t size = core.getChunk(&blob);
    const auto* bytes = static_cast<const uint8_t*>(blob);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// The VST3 framing: the blob's length and a zero word before it.
std::vector<uint8_t> vst3Framed(const std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> framed(8 + blob.size(), 0);
    const auto size = uint32_t(blob.size());
    std::memcpy(framed.data(), &size, 4);
    std::memcpy(framed.data() + 8, blob.data(), blob.size());
    return framed;
}

struct HostLatency : testing::Test {
    std::vector<uint8_t> withLimiter = stateWithLimiter(true);
    std::vector<uint8_t> without = stateWithLimiter(false);
};

TEST_F(HostLatency, Vst2ReadsTheEffectsDelayInItsInitialDelay)
{
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        VstHost host;
        ASSERT_TRUE(host.load(hosttest::modulePath())) << host.getError();
        host.start(rate, 256);
        AEffect* effect = host.getEffect();
        const int32_t plain = effect->initialDelay;
        const int32_t notices = host.ioChangedCount();
        ASSERT_TRUE(host.loadChunk(withLimiter));
        EXPECT_EQ(effect->initialDelay - plain, int32_t(std::lround(kLimiterFrames * rate / 44100.0)));
        EXPECT_GT(host.ioChangedCount(), notices) << "the host hears that the delay changed";
        ASSERT_TRUE(host.loadChunk(without));
        EXPECT_EQ(effect->initialDelay, plain);
        host.stop();
    }
}

TEST_F(HostLatency, Vst3ReadsTheEffectsDelayAndIsAskedToReadItAgain)
{
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        Vst3Host host;
        ASSERT_TRUE(host.load(hosttest::bundlePath())) << host.getError();
        ASSERT_TRUE(host.start(rate, 256));
        const auto plain = int32_t(host.latencySamples());
        ASSERT_TRUE(host.loadState(vst3Framed(withLimiter)));
        EXPECT_EQ(int32_t(host.latencySamples()) - plain, int32_t(std::lround(kLimiterFrames * rate / 44100.0)));
        bool reread = false;
        for (int32_t flags : host.componentHandler().restartFlags)
            reread = reread || (flags & vst3::kLatencyChanged) != 0;
        EXPECT_TRUE(reread) << "the host is asked to read the latency again";
        ASSERT_TRUE(host.loadState(vst3Framed(without)));
        EXPECT_EQ(int32_t(host.latencySamples()), plain);
        host.stop();
    }
}

}  // namespace
