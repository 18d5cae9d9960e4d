/*
 * Tests a room effect that drives the same kind of engine adapter with its own mix law, a size
 * step chosen by type and a pre-delay that can follow the host tempo. Properties are set on the
 * effect and the result is read from the adapter or heard in rendered impulses. Tempo travels
 * through the harness transport and reaches the effect when a block is run. Several tests render a
 * second effect as a reference, so both must get the same settings and input up to the point under
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/CYVR_ReFx.h"
#include "source/fx/effects/CFXYV_Room.h"

namespace {

using fxtest::EffectHarness;
using fxtest::EffectRef;

constexpr uint32_t kRoomId = 8;

class CFXYV_RoomTest : public ::testing::Test {
protected:
    CFXYV_RoomTest() : room(harness.make<CFXYV_Room>(kRoomId)) {}

    void set(int32_t id, float value) { room->getProperty(id)->setValue(value); }
    float adapter(int32_t number) { return room->getAdapter()->getParameter(number); }

    static std::vector<float> impulse(size_t frames)
    {
        // Needs at least one frame, since the first sample is written without a check.
        std::vector<float> x(frames, 0.0f);
        x[0] = 1.0f;
        return x;
    }

    EffectHarness harness;
    EffectRef<CFXYV_Room> room;
};

// First frame whose output leaves the noise floor.
size_t onset(const std::vector<float>& x, float threshold = 1e-6f)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (std::fabs(x[n]) > threshold)
            return n;
    // A signal that never crosses the threshold gives its length, so callers check the result
    // against the size before using it as a position.
    return x.size();
}

TEST_F(CFXYV_RoomTest, FactoryRowsNamesAndFixedEngineSettings)
{
    ASSERT_NE(room.get(), nullptr);
    ASSERT_NE(room->getAdapter(), nullptr);
    fxtest::expectRows(room.get(), {
                                       {"RoomMix", "DIM/EXP Mix", "DIM/EXP Mix", 0, 1, 0.2f, 0, 1},
                                       {"RoomRoomType", "DIM/EXP Type", "DIM/EXP TYPE", 0, 2, 0, 0, 13},
                                       {"Rev.PreDLy", "DIM/EXP PreDelay", "DIM/EXP PreDly", 0, 1000, 0.8f, 8, 0},
                                       {"RoomSyncPDLY", "DIM/EXP Sync", "DIM/EXP Sync", 0, 1, 0, 0, 8, false},
                                       {"RoomDamp", "DIM/EXP Damp", "DIM/EXP Damp", 0, 1, 0.1f, 0, 1},
                                       {"RoomLowEQ", "DIM/EXP HPF", "DIM/EXP HPF", 5, 10000, 5, 10, 1},
                                       {"RoomHighEQ", "DIM/EXP LPF", "DIM/EXP LPF", 200, 22050, 16000, 10, 1},
                                   });
    EXPECT_STREQ(room->getName(), "Dim-Expander");
    EXPECT_TRUE(room->matchesName("Dim-Expander"));
    EXPECT_TRUE(room->matchesName("RoomSim"));
    EXPECT_FALSE(room->matchesName("Reverb"));
    EXPECT_FALSE(room->matchesName(nullptr));
    // Decay and modulation have no row in the list above; the effect itself gives the engine these
    // values.
    EXPECT_NEAR(adapter(CYVR_ReFx::kDecay), 0.01f, 1e-6f);
    EXPECT_EQ(adapter(CYVR_ReFx::kRoomType), 0.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kModulation), 0.25f, 1e-6f);
    EXPECT_EQ(room->getSizeStep(), 2);
}

TEST_F(CFXYV_RoomTest, MixLawAndSendMode)
{
    // Wet rises four times as fast as the mix and stays at 2 from the middle on, while dry holds
    // at 1 up to the middle and is gone at the end. Mix 0.25 gives wet 1 and mix 0.5 gives wet 2,
    // both with dry still at 1.
    struct Case {
        float mix;
        float dry;
        float wet;
    } const cases[] = {{0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 1.0f}, {0.5f, 1.0f, 2.0f}, {1.0f, 0.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        set(CFXYV_Room::kMix, c.mix);
        EXPECT_NEAR(adapter(CYVR_ReFx::kDry), c.dry, 1e-6f);
        EXPECT_NEAR(adapter(CYVR_ReFx::kWet), c.wet, 1e-6f);
    }
    set(CFXYV_Room::kMix, 0.0f);
    room->setSendMode(true);
    EXPECT_FALSE(room->getProperty(CFXYV_Room::kMix)->isAutomatable());
    for (float mix : {0.0f, 0.3f, 1.0f}) {
        set(CFXYV_Room::kMix, mix);
        // Send mode pins the levels to those of mix 1, whatever the property says.
        EXPECT_NEAR(adapter(CYVR_ReFx::kDry), 0.0f, 1e-6f);
        EXPECT_NEAR(adapter(CYVR_ReFx::kWet), 2.0f, 1e-6f);
    }
}

TEST_F(CFXYV_RoomTest, FilterAndDampingReachTheAdapter)
{
    set(CFXYV_Room::kDamping, 0.5f);
    // Damping is squared before scaling: 0.5 gives 0.25 * 16001, about 4000.
    EXPECT_NEAR(adapter(CYVR_ReFx::kDamping), 16001.0f * 0.25f, 0.5f);
    set(CFXYV_Room::kHighPass, 300.0f);
    set(CFXYV_Room::kLowPass, 5000.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kLowCut), 300.0f, 0.5f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kHighCut), 5000.0f, 0.5f);
}

// A size change clears the reverb; a type that keeps the step leaves the running tail alone.
TEST_F(CFXYV_RoomTest, TypeSelectsSizeStepAndResetsOnlyOnChange)
{
    set(CFXYV_Room::kMix, 1.0f);
    set(CFXYV_Room::kType, 1.0f);
    EXPECT_EQ(room->getSizeStep(), 41);
    EXPECT_NEAR(adapter(CYVR_ReFx::kSize), 41.0f, 0.01f);
    EffectRef<CFXYV_Room> reference = harness.make<CFXYV_Room>(kRoomId);
    reference->getProperty(CFXYV_Room::kMix)->setValue(1.0f);
    reference->getProperty(CFXYV_Room::kType)->setValue(1.0f);

    const std::vector<float> hit = impulse(2048);
    const std::vector<float> quiet(2048, 0.0f);
    harness.run(room.get(), hit);
    // Both effects now carry the same tail. Only the first is switched to type 2, so any clearing
    // or disturbance by that switch would show up as a difference from the reference.
    harness.run(reference.get(), hit);

    set(CFXYV_Room::kType, 2.0f);
    EXPECT_EQ(room->getSizeStep(), 41);
    const auto kept = harness.run(room.get(), quiet);
    const auto expected = harness.run(reference.get(), quiet);
    double energy = 0.0;
    for (size_t n = 0; n < kept.left.size(); ++n) {
        ASSERT_FLOAT_EQ(kept.left[n], expected.left[n]) << n;
        energy += double(kept.left[n]) * kept.left[n];
    }
    EXPECT_GT(energy, 1e-8);

    set(CFXYV_Room::kType, 0.0f);
    // Going from step 41 to step 2 is a real size change, so the tail that was still sounding has
    // to be gone in the next run.
    EXPECT_EQ(room->getSizeStep(), 2);
    const auto cleared = harness.run(room.get(), quiet);
    for (size_t n = 0; n < cleared.left.size(); ++n)
        ASSERT_LT(std::fabs(cleared.left[n]) + std::fabs(cleared.right[n]), 1e-9f) << n;
}

TEST_F(CFXYV_RoomTest, PreDelayTextFollowsSync)
{
    Ostra::ParameterProperty* preDelay = room->getProperty(CFXYV_Room::kPreDelay);
    EXPECT_EQ(fxtest::textOf(preDelay, 0.5f, Ostra::kTextWithUnit), "0.500ms");
    EXPECT_EQ(fxtest::textOf(preDelay, 250.0f, Ostra::kTextWithUnit), "250.00ms");
    EXPECT_EQ(fxtest::textOf(preDelay, 250.0f), "250.00");
    set(CFXYV_Room::kSync, 1.0f);
    // With sync on, the same 0 to 1000 range selects note lengths instead of milliseconds, from
    // 1/32 at the bottom to 1/4T at the top.
    EXPECT_EQ(fxtest::textOf(preDelay, 1000.0f, Ostra::kTextWithUnit), "1/4T");
    EXPECT_EQ(fxtest::textOf(preDelay, 0.0f, Ostra::kTextWithUnit), "1/32");
    // The text depends on this pointer, and without it the result is a fixed word rather than a
    // number.
    preDelay->userData = nullptr;
    EXPECT_EQ(fxtest::textOf(preDelay, 10.0f), "Error");
}

TEST_F(CFXYV_RoomTest, SyncedPreDelayFollowsTheHostTempo)
{
    set(CFXYV_Room::kPreDelay, 1000.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kPreDelay), 1000.0f, 0.01f);
    set(CFXYV_Room::kSync, 1.0f);
    // A quarter-note triplet at 120 BPM.
    EXPECT_NEAR(adapter(CYVR_ReFx::kPreDelay), 1000.0f / 3.0f, 0.05f);
    harness.transport.tempo = 90.0f;
    // A changed tempo takes effect only when a block is processed, so a short silent run is needed
    // before reading the adapter. At 90 BPM a quarter note lasts 666.7 ms and its triplet two
    // thirds of that, 444.4 ms.
    harness.run(room.get(), std::vector<float>(64, 0.0f));
    EXPECT_NEAR(adapter(CYVR_ReFx::kPreDelay), 4000.0f / 9.0f, 0.05f);

    set(CFXYV_Room::kSync, 0.0f);
    set(CFXYV_Room::kPreDelay, 250.0f);
    harness.transport.tempo = 140.0f;
    harness.run(room.get(), std::vector<float>(64, 0.0f));
    // The tempo is still tracked with sync off, but the pre-delay stays at the 250 ms that was
    // set.
    EXPECT_EQ(room->getLastTempo(), 140.0f);
    EXPECT_NEAR(adapter(CYVR_ReFx::kPreDelay), 250.0f, 0.01f);
}

// The wet onset moves by the synced pre-delay: a quarter-note triplet at 90 BPM is 444.4 ms.
TEST_F(CFXYV_RoomTest, SyncedPreDelayDelaysTheWetSignal)
{
    harness.transport.tempo = 90.0f;
    set(CFXYV_Room::kMix, 1.0f);
    set(CFXYV_Room::kPreDelay, 0.0f);
    // Without the diffusers' modulation the two responses differ by the shift alone; the reset
    // makes the levels jump to their targets, so that no gliding dry share hides the onset.
    room->getAdapter()->setParameter(CYVR_ReFx::kModulation, 0.0f);
    room->reset();
    // The shift to be measured is 19600 frames, so 21000 leaves 1400 frames for the reverb's own
    // onset before the delayed one would fall off the end.
    const std::vector<float> hit = impulse(21000);
    const auto direct = harness.run(room.get(), hit);
    EXPECT_EQ(direct.allocations, 0);

    EffectRef<CFXYV_Room> synced = harness.make<CFXYV_Room>(kRoomId);
    synced->getProperty(CFXYV_Room::kMix)->setValue(1.0f);
    synced->getProperty(CFXYV_Room::kPreDelay)->setValue(1000.0f);
    synced->getProperty(CFXYV_Room::kSync)->setValue(1.0f);
    synced->getAdapter()->setParameter(CYVR_ReFx::kModulation, 0.0f);
    synced->reset();
    const auto delayed = harness.run(synced.get(), hit);

    const size_t first = onset(direct.left);
    const size_t later = onset(delayed.left);
    ASSERT_LT(first, direct.left.size());
    ASSERT_LT(later, delayed.left.size());
    // At 44.1 frames per millisecond, 444.4 ms is 19600 frames.
    const double expected = 4000.0 / 9.0 * 44.1;
    EXPECT_NEAR(double(later - first), expected, 3.0);
}

// The host keeps running the effect while the reverb still sounds, not only while bypassed.
TEST_F(CFXYV_RoomTest, TailFollowsTheReverbUnlessBypassed)
{
    set(CFXYV_Room::kMix, 1.0f);
    harness.run(room.get(), impulse(512));
    ASSERT_TRUE(room->getAdapter()->isTailRunning());
    EXPECT_TRUE(room->isTailActive());
    // The engine's tail is still running at this point; bypass alone makes the effect report none.
    room->setBypass(true);
    EXPECT_FALSE(room->isTailActive());
    const std::vector<float> x(128, 0.25f);
    const auto passed = harness.run(room.get(), x);
    // Bypass must hand the input through bit for bit, with no tail mixed in.
    EXPECT_EQ(passed.left, x);
    room->setBypass(false);
    room->resetTail();
    // Clears what the engine held before the bypass, so silence in must now give silence out.
    room->reset();
    const auto silent = harness.run(room.get(), std::vector<float>(256, 0.0f));
    for (float v : silent.left)
        ASSERT_LT(std::fabs(v), 1e-9f);
}

}  // namespace
