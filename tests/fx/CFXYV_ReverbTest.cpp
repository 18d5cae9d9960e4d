/*
 * Checks a reverb effect from the outside: values go in through its properties and are read back
 * from the engine adapter, from rendered audio or from saved chunks. The fixture makes a fresh
 * effect for each test, and tests that compare two effects take the second from the same harness.
 * Send mode matters to most of the later tests, because switching it on creates the side chain,
 * adds its mix parameter and fixes the levels at fully wet. The chunk tests save from one effect
 * and load into another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "source/fx/CYVR_ReFx.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/fx/effects/CFXYV_Reverb.h"

namespace {

using fxtest::EffectHarness;
using fxtest::EffectRef;

constexpr uint32_t kReverbId = 5;

class CFXYV_ReverbTest : public ::testing::Test {
protected:
    CFXYV_ReverbTest() : reverb(harness.make<CFXYV_Reverb>(kReverbId)) {}

    void set(int32_t id, float value) { property(reverb.get(), id)->setValue(value); }
    float adapter(int32_t number) { return reverb->getAdapter()->getParameter(number); }
    static Ostra::ParameterProperty* property(CFXYV_Reverb* effect, int32_t id) { return effect->getProperty(id); }

    // Repeatable noise from a 32-bit generator that relies on unsigned wrap-around. The top 24
    // bits are centred on zero and divided by 2^24, so values run from -0.5 to just below 0.5. The
    // first state is 87628868, which gives (342300 - 8388608) / 16777216, about -0.48.
    static std::vector<float> noise(size_t frames)
    {
        std::vector<float> x(frames);
        uint32_t state = 12345;
        for (float& v : x) {
            state = state * 1664525u + 1013904223u;
            v = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 24);
        }
        return x;
    }

    // Must stay declared before the effect: members are built in declaration order, and the
    // constructor already uses the harness to make the reverb.
    EffectHarness harness;
    EffectRef<CFXYV_Reverb> reverb;
};

TEST_F(CFXYV_ReverbTest, FactoryRowsAndName)
{
    ASSERT_NE(reverb.get(), nullptr);
    ASSERT_NE(reverb->getAdapter(), nullptr);
    fxtest::expectRows(reverb.get(), {
                                         {"ReverbMix", "Revb. Mix", "RevMix", 0, 1, 0.2f, 0, 1},
                                         {"ReverbDCy", "Reverb Decay", "RevTime", 0, 1, 0.8f, 0, 1},
                                         {"Rev.PreDLy", "Revb. PreDelay", "PreDly", 0, 1000, 0.8f, 8, 0},
                                         {"ReverbDamp", "Revb. Damp", "RevDamp", 0, 1, 0.5f, 0, 1},
                                         {"ReverbModD", "Revb. Mod", "RevMod", 0, 1, 0.3f, 0, 1},
                                         {"ReverbLowEQ", "Revb. Low EQ", "Rev Low EQ", 5, 10000, 5, 10, 5},
                                         {"ReverbHighEQ", "Revb. High EQ", "Rev High EQ", 200, 22050, 16000, 10, 5},
                                         {"ReverbRoomType", "Revb. Type", "Rev type", 0, 2, 1, 0, 13},
                                     });
    EXPECT_STREQ(reverb->getName(), "YVReverb");
    EXPECT_TRUE(reverb->usesSideChain());
    EXPECT_NEAR(adapter(CYVR_ReFx::kSize), 42.0f, 0.01f);
    EXPECT_EQ(adapter(CYVR_ReFx::kRoomType), 1.0f);
}

TEST_F(CFXYV_ReverbTest, DecayDampingAndTypeLaws)
{
    set(CFXYV_Reverb::kDecay, 0.0f);
    // The decay follows 0.2 + 13.8 * value squared, so 0 gives 0.2, 0.25 gives 1.0625 and 1 gives
    // 14.
    EXPECT_NEAR(adapter(CYVR_ReFx::kDecay), 0.2f, 1e-5f);
    set(CFXYV_Reverb::kDecay, 1.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kDecay), 14.0f, 1e-4f);
    // Type 0 holds the decay at its maximum; type 2 gives the user's value back.
    set(CFXYV_Reverb::kRoomType, 0.0f);
    // The decay property is still 1 here, so 4.5 comes from the type alone. The return to 14 below
    // shows that the property was not overwritten.
    EXPECT_NEAR(adapter(CYVR_ReFx::kDecay), 4.5f, 1e-4f);
    set(CFXYV_Reverb::kRoomType, 2.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kDecay), 14.0f, 1e-4f);

    set(CFXYV_Reverb::kDamping, 0.0f);
    // The two end points are squares, 0.4 * 0.4 = 0.16 and 0.95 * 0.95 = 0.9025, scaled by 16001.
    EXPECT_NEAR(adapter(CYVR_ReFx::kDamping), 0.16f * 16001.0f, 0.5f);
    set(CFXYV_Reverb::kDamping, 1.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kDamping), 0.9025f * 16001.0f, 0.5f);

    // The type is neither rounded nor plainly truncated: rounding would turn 0.97 into 1, and
    // truncation would turn 1.99 into 1. A value has to come within about 0.02 of the next whole
    // number to count as it.
    struct TypeCase {
        float value;
        float type;
    } const types[] = {{1.99f, 2.0f}, {0.97f, 0.0f}, {1.0f, 1.0f}, {1.98f, 2.0f}};
    for (const TypeCase& c : types) {
        set(CFXYV_Reverb::kRoomType, c.value);
        EXPECT_EQ(adapter(CYVR_ReFx::kRoomType), c.type) << c.value;
    }

    set(CFXYV_Reverb::kPreDelay, 120.0f);
    set(CFXYV_Reverb::kModulation, 0.6f);
    set(CFXYV_Reverb::kLowEq, 300.0f);
    set(CFXYV_Reverb::kHighEq, 6000.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kPreDelay), 120.0f, 0.01f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kModulation), 0.6f, 1e-6f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kLowCut), 300.0f, 0.5f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kHighCut), 6000.0f, 0.5f);
}

TEST_F(CFXYV_ReverbTest, SendModeBuildsOneSideChainAndGivesAFullyWetMix)
{
    set(CFXYV_Reverb::kMix, 0.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kDry), 1.0f, 1e-6f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kWet), 0.0f, 1e-6f);
    EXPECT_EQ(reverb->getParameterCount(), 8);
    EXPECT_EQ(reverb->getParameter(CFXYV_Reverb::kSideChainMix), nullptr);

    reverb->setSendMode(true);
    // The repeated call must change nothing: the count goes from 8 to 9, not to 10.
    reverb->setSendMode(true);
    ASSERT_TRUE(reverb->sideChain().exists());
    EXPECT_EQ(reverb->getParameterCount(), 9);
    Ostra::ParameterProperty* scMix = reverb->getProperty(CFXYV_Reverb::kSideChainMix);
    ASSERT_NE(scMix, nullptr);
    EXPECT_STREQ(scMix->getShortName(), "SC MIX");
    EXPECT_EQ(scMix->getValue(), 0.0f);
    // Both lookups return the same object, so the effect exposes the chain's own parameter and
    // there is no second copy to keep in step.
    EXPECT_EQ(reverb->getParameter(CFXYV_Reverb::kSideChainMix),
              reverb->sideChain().chain()->getParameter(CFXMiniChain::kMix));
    EXPECT_FALSE(reverb->getProperty(CFXYV_Reverb::kMix)->isAutomatable());
    for (float mix : {0.0f, 0.4f, 1.0f}) {
        set(CFXYV_Reverb::kMix, mix);
        EXPECT_NEAR(adapter(CYVR_ReFx::kDry), 0.0f, 1e-6f);
        EXPECT_NEAR(adapter(CYVR_ReFx::kWet), 1.0f, 1e-6f);
    }
}

// At "SC MIX" 0 the chain passes the reverb's output on, only late by its own delay.
TEST_F(CFXYV_ReverbTest, SideChainAtMixZeroLeavesTheOutputUnchanged)
{
    reverb->setSendMode(true);
    reverb->reset();
    EffectRef<CFXYV_Reverb> plain = harness.make<CFXYV_Reverb>(kReverbId);
    // Mix 1 matches the fully wet levels that send mode forces on the other effect.
    property(plain.get(), CFXYV_Reverb::kMix)->setValue(1.0f);
    plain->reset();

    const std::vector<float> x = noise(6000);
    const auto chained = harness.run(reverb.get(), x);
    // Sets the transport explicitly, so that nothing the first run left in it can make the two
    // renders differ.
    harness.transport = FXTransport{0.0, 0.0, 120.0f, 1};
    const auto direct = harness.run(plain.get(), x);
    EXPECT_EQ(chained.allocations, 0);
    EXPECT_EQ(direct.allocations, 0);

    // The chain's own look-ahead delay.
    const size_t lag = 66;
    double energy = 0.0;
    // Skips the first 1000 frames and stops where the delayed index would leave the buffer, so n
    // runs from 1000 to 5933.
    for (size_t n = 1000; n + lag < x.size(); ++n) {
        ASSERT_NEAR(chained.left[n + lag], direct.left[n], 1e-5f) << n;
        ASSERT_NEAR(chained.right[n + lag], direct.right[n], 1e-5f) << n;
        energy += double(direct.left[n]) * direct.left[n];
    }
    // Two silent outputs would also agree; this makes sure a real signal was compared.
    EXPECT_GT(energy, 1e-3);
}

TEST_F(CFXYV_ReverbTest, BarePropertyChunkLoads)
{
    set(CFXYV_Reverb::kDecay, 0.25f);
    set(CFXYV_Reverb::kPreDelay, 300.0f);
    void* bare = nullptr;
    const int32_t size = reverb->getPropertyManager().getChunk(&bare);
    ASSERT_GE(size, 4);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(bare), static_cast<uint8_t*>(bare) + size);
    ASSERT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "ppCh");

    EffectRef<CFXYV_Reverb> loaded = harness.make<CFXYV_Reverb>(kReverbId);
    loaded->setSendMode(true);
    // Moves the sync mode off kFirstNote first, so the last check can show that loading a bare
    // property chunk sets it back.
    loaded->sideChain().chain()->setSyncMode(CFXMiniChain::kSeqBD);
    loaded->setChunk(chunk.data(), int32_t(chunk.size()));
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXYV_Reverb::kDecay)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXYV_Reverb::kPreDelay)->getValue(), 300.0f);
    EXPECT_NEAR(loaded->getAdapter()->getParameter(CYVR_ReFx::kDecay), 0.25f * 0.25f * 13.8f + 0.2f, 1e-4f);
    EXPECT_EQ(loaded->sideChain().chain()->getSyncMode(), CFXMiniChain::kFirstNote);
}

TEST_F(CFXYV_ReverbTest, ChunkKeepsParametersAndSideChainWithTheBuiltInEnvelope)
{
    reverb->setSendMode(true);
    set(CFXYV_Reverb::kDamping, 0.75f);
    set(CFXYV_Reverb::kSideChainMix, 0.5f);
    CFXMiniChain* chain = reverb->sideChain().chain();
    chain->setSyncMode(CFXMiniChain::kSeqBD);
    MiniChainEnvelope* envelope = chain->getEnvelope();
    const size_t builtInPoints = size_t(envelope->numPoints);
    // Empties the envelope before saving. If the points travelled in the chunk, the loaded chain
    // would have none; finding the original count again shows that the built-in envelope is used.
    // The count therefore has to be read before this call.
    envelope->clearPoints();
    const std::vector<uint8_t> state = fxtest::chunkOf(reverb.get());
    ASSERT_FALSE(state.empty());

    EffectRef<CFXYV_Reverb> loaded = harness.make<CFXYV_Reverb>(kReverbId);
    loaded->setSendMode(true);
    loaded->setChunk(state.data(), int32_t(state.size()));
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXYV_Reverb::kDamping)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXYV_Reverb::kSideChainMix)->getValue(), 0.5f);
    CFXMiniChain* restored = loaded->sideChain().chain();
    EXPECT_FLOAT_EQ(restored->getMix(), 0.5f);
    EXPECT_EQ(restored->getSyncMode(), CFXMiniChain::kSeqBD);
    EXPECT_EQ(size_t(restored->getEnvelope()->numPoints), builtInPoints);
    EXPECT_GT(builtInPoints, 0u);

    // A store without the chain's record leaves the chain as it is.
    EffectRef<CFXYV_Reverb> noChain = harness.make<CFXYV_Reverb>(kReverbId);
    // This effect never enters send mode, so it has no chain to save. Its untouched damping of 0.5
    // replaces the loaded 0.75, while the chain keeps its sync mode.
    const std::vector<uint8_t> withoutChain = fxtest::chunkOf(noChain.get());
    loaded->setChunk(withoutChain.data(), int32_t(withoutChain.size()));
    EXPECT_EQ(restored->getSyncMode(), CFXMiniChain::kSeqBD);
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXYV_Reverb::kDamping)->getValue(), 0.5f);
}

}  // namespace
