#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "platform/os/OsLoadedModule.h"
#include "tools/quorvel-host/VstHost.h"

namespace {

using quorvelhost::BlockMidiEvent;
using quorvelhost::VstHost;

constexpr float kMarker = -123.0f;

struct VstHostTest : testing::Test {
    std::string module = hosttest::modulePath();
    VstHost host;

    void SetUp() override
    {
        ASSERT_FALSE(module.empty()) << "QUORVEL_TEST_BUILD_DIR is not set";
        ASSERT_TRUE(std::filesystem::exists(module)) << module;
        ASSERT_TRUE(host.load(module)) << host.getError();
    }

    // Marks every output sample, so that a frame the plug-in leaves alone shows.
    void markOutputs(int32_t frames)
    {
        for (int32_t channel = 0; channel < host.outputCount(); ++channel)
            for (int32_t frame = 0; frame < frames; ++frame)
                host.outputs()[channel][frame] = kMarker;
    }

    // The first frames of every output were written, finite and silent: below -200 dBFS, since
    // the DC stage's anti-denormal offset leaves values near 1e-16 on the main pair.
    ::testing::AssertionResult allOutputsSilent(int32_t frames)
    {
        for (int32_t channel = 0; channel < host.outputCount(); ++channel)
            for (int32_t frame = 0; frame < frames; ++frame) {
                const float sample = host.outputs()[channel][frame];
                if (!(std::fabs(sample) < 1e-10f))
                    return ::testing::AssertionFailure()
                           << "channel " << channel << ", frame " << frame << " holds " << sample;
            }
        return ::testing::AssertionSuccess();
    }

    // Channels [first, last) hold finite samples in every frame of [from, to), the largest of
    // which is returned; a marker left behind fails.
    ::testing::AssertionResult peakOf(int32_t first, int32_t last, int32_t from, int32_t to, float& peak)
    {
        peak = 0.0f;
        for (int32_t channel = first; channel < last; ++channel)
            for (int32_t frame = from; frame < to; ++frame) {
                const float sample = host.outputs()[channel][frame];
                if (!std::isfinite(sample) || sample == kMarker)
                    return ::testing::AssertionFailure()
                           << "channel " << channel << ", frame " << frame << " holds " << sample;
                peak = std::max(peak, std::fabs(sample));
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(VstHostTest, TheModuleIsAVst2InstrumentThatOnlyShowsItsEntryPoints)
{
    AEffect* effect = host.getEffect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, ('Q' << 24) | ('r' << 16) | ('v' << 8) | 'l');
    EXPECT_EQ(effect->numOutputs, 34);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_NE(effect->flags & effFlagsIsSynth, 0);
    EXPECT_NE(effect->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ(host.dispatchText(effGetEffectName), "KDR Quorvel");
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.canDo("Bypass"), 0);

    os::LoadedModule second;
    ASSERT_TRUE(second.load(module)) << second.getError();
    EXPECT_NE(second.findSymbol("VSTPluginMain"), nullptr);
    EXPECT_NE(second.findSymbol("MAIN"), nullptr);
    for (const char* acf : {"ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow",
                            "ACFStartup", "ACFShutdown", "ACFGetSDKVersion"})
        EXPECT_NE(second.findSymbol(acf), nullptr) << acf;
    // Everything else stays inside: the factory, a wrapper method, the core.
    EXPECT_EQ(second.findSymbol("_ZN5Ostra20createPluginInstanceEPNS_13OstraCallbackEj"), nullptr);
    EXPECT_EQ(second.findSymbol("_ZN5Ostra8OstraVST16processReplacingEPPfS2_i"), nullptr);
    EXPECT_EQ(second.findSymbol("_ZN8CQuorvel7processEPN5Ostra15IProcessContextE"), nullptr);
    EXPECT_EQ(second.findSymbol("_Z21GetEffectDescriptionsP15AAX_ICollection"), nullptr);
    EXPECT_EQ(second.findSymbol("_ZN5Ostra17Ostra_AAX_Wrapper8describeEP15AAX_ICollection"), nullptr);
}

TEST_F(VstHostTest, SeventeenPairsRenderAtCommonRatesAndBlockSizes)
{
    const std::vector<BlockMidiEvent> chord = {{0, {0x90, 60, 100}}, {5, {0x90, 64, 100}}, {9, {0xB0, 1, 64}}};
    for (double rate : {44100.0, 48000.0}) {
        for (int32_t block : {32, 64, 333, 512, 4096}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, block " + std::to_string(block));
            host.start(rate, block);
            ASSERT_EQ(host.outputCount(), 34);
            float mainPeak = 0.0f;
            for (int32_t i = 0; i < 3; ++i) {
                markOutputs(block);
                host.processBlock(i == 0 ? chord : std::vector<BlockMidiEvent>{}, block);
                float peak = 0.0f;
                EXPECT_TRUE(peakOf(0, 2, 0, block, peak));
                mainPeak = std::max(mainPeak, peak);
                EXPECT_TRUE(peakOf(2, 34, 0, block, peak));
                EXPECT_LT(peak, 1e-10f) << "the pairs no route names stay silent";
            }
            EXPECT_GT(mainPeak, 1e-3f) << "the chord sounds on the main pair";
            host.stop();
        }
    }
    EXPECT_TRUE(host.wantsMidi()) << "the instrument asked for MIDI on resume";
}

TEST_F(VstHostTest, ABlockLongerThanAnnouncedIsRenderedWhole)
{
    host.start(44100.0, 256);
    host.processBlock({}, 1024);
    markOutputs(1024);
    host.processBlock({{1000, {0x90, 72, 90}}}, 1024);
    float peak = 0.0f;
    EXPECT_TRUE(peakOf(0, 34, 0, 1000, peak));
    EXPECT_LT(peak, 1e-10f) << "silent until the note";
    EXPECT_TRUE(peakOf(0, 2, 1000, 1024, peak));
    EXPECT_GT(peak, 0.0f) << "the note starts in the last frames";
    host.stop();
}

TEST_F(VstHostTest, AChunkSavedThroughTheOpcodesLoadsIntoANewInstanceByteForByte)
{
    std::vector<uint8_t> fresh;
    ASSERT_TRUE(host.saveChunk(fresh)) << host.getError();
    EXPECT_FALSE(fresh.empty());
    // The first load settles what a fresh instance leaves to its modules' readers.
    ASSERT_TRUE(host.loadChunk(fresh));
    std::vector<uint8_t> session;
    ASSERT_TRUE(host.saveChunk(session));

    VstHost other;
    ASSERT_TRUE(other.load(module)) << other.getError();
    ASSERT_TRUE(other.loadChunk(session));
    std::vector<uint8_t> restored;
    ASSERT_TRUE(other.saveChunk(restored));
    EXPECT_EQ(restored, session);

    // Bytes that are not a state tree change nothing.
    std::vector<uint8_t> noise(3000);
    uint32_t seed = 12345;
    for (uint8_t& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    ASSERT_TRUE(other.loadChunk(noise));
    ASSERT_TRUE(other.saveChunk(restored));
    EXPECT_EQ(restored, session);
}

// The host sees the instrument's automatable parameters by name, and a host write of an
// amplifier's volume changes the level of a held note.
TEST_F(VstHostTest, TheHostSeesTheNamedParametersAndItsWritesReachTheEngine)
{
    AEffect* effect = host.getEffect();
    ASSERT_EQ(effect->numParams, 1511);
    for (int32_t index : {0, 727, 728, 1172, 1510})
        EXPECT_FALSE(host.dispatchText(effGetParamName, index).empty()) << index;
    EXPECT_EQ(host.dispatchText(effGetParamName, 728), "AMP1 Volume");
    EXPECT_EQ(host.dispatchText(effGetParamName, 1172), "Shuffle");

    constexpr int32_t kBlock = 512;
    host.start(44100.0, kBlock);
    // RMS of the main pair's left channel over a block.
    auto blockLevel = [&](const std::vector<BlockMidiEvent>& events) {
        host.processBlock(events, kBlock);
        double sum = 0.0;
        for (int32_t i = 0; i < kBlock; ++i)
            sum += double(host.outputs()[0][i]) * host.outputs()[0][i];
        return std::sqrt(sum / kBlock);
    };
    // The level over 16 blocks: single blocks beat by some 10 % against each other.
    auto level = [&] {
        double sum = 0.0;
        for (int32_t b = 0; b < 16; ++b) {
            const double l = blockLevel({});
            sum += l * l;
        }
        return std::sqrt(sum / 16.0);
    };
    blockLevel({{0, {0x90, 57, 100}}});
    const double before = level();
    ASSERT_GT(before, 1e-3) << "the note sounds";
    // AMP_ 0_Volume: normalised 0.25 is a gain of 0.5, half of the initial 1.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 728), 0.5f);
    effect->setParameter(effect, 728, 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 728), 0.25f);
    for (int32_t b = 0; b < 12; ++b)  // the volume glides at 0.05 per 64 frames
        blockLevel({});
    EXPECT_NEAR(level() / before, 0.5, 0.05);
    host.stop();
}

TEST(VstHostLoadTest, MissingModulesAndEntryPointsAreClearFailures)
{
    VstHost host;
    EXPECT_FALSE(host.load("/nonexistent/quorvel.so"));
    EXPECT_NE(host.getError().find("cannot load the module '/nonexistent/quorvel.so'"), std::string::npos)
        << host.getError();

    // zlib is a shared object without a VST2 entry.
    os::LoadedModule zlib;
    ASSERT_TRUE(zlib.load("libz.so.1")) << zlib.getError();
    EXPECT_FALSE(host.load("libz.so.1"));
    EXPECT_NE(host.getError().find("exports neither VSTPluginMain nor MAIN"), std::string::npos) << host.getError();
    EXPECT_EQ(host.getEffect(), nullptr);
}

}  // namespace
