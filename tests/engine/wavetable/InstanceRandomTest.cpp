// An instance's random generators: what one instance draws does not depend on what other
// instances, or other work on the same thread, drew before.
#include "source/engine/wavetable/InstanceRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Draws come from the instance bound on the calling thread, or from the thread's own state when
// none is bound, so one helper measures both.
std::vector<int32_t> crtDraws(int32_t count)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(crtRand());
    return values;
}

// A round draws once from all four generators in this order, so the result holds 4 x count values
// and index 0 is the first pitch draw.
std::vector<uint32_t> grainDraws(int32_t count)
{
    std::vector<uint32_t> values;
    for (int32_t i = 0; i < count; ++i)
        for (GrainRandom generator : {GrainRandom::kPitch, GrainRandom::kPosition, GrainRandom::kPan, GrainRandom::kDirection})
            values.push_back(drawGrainRandom(generator));
    return values;
}

TEST(InstanceRandomTest, TwoInstancesTakingTurnsOnOneThreadEachDrawAsIfAlone)
{
    // State 1 is also where a new instance starts, which makes these draws the reference. Eight
    // values cover the four turns of two below.
    crtSeedRand(1);
    const std::vector<int32_t> freshCrt = crtDraws(8);
    EXPECT_EQ(freshCrt[0], 41) << "the C runtime's first value";
    resetGrainRandom();
    const std::vector<uint32_t> freshGrains = grainDraws(4);
    EXPECT_EQ(freshGrains[0], 0xcfa2f9d9u >> 16) << "the pitch generator's starting state";

    // The reference draws moved both states on; putting them back lets the checks after the loop
    // count only the loop's own draws.
    crtSeedRand(1);
    resetGrainRandom();
    InstanceRandom first, second;
    std::vector<int32_t> crtFirst, crtSecond;
    std::vector<uint32_t> grainsFirst, grainsSecond;
    // Between the turns the thread and the process's generators draw for themselves.
    for (int32_t turn = 0; turn < 4; ++turn) {
        {
            // The binding ends with its block, so the draws after the brace come from the thread
            // and the process again.
            const InstanceRandomBinding bound(first);
            for (int32_t v : crtDraws(2))
                crtFirst.push_back(v);
            for (uint32_t v : grainDraws(1))
                grainsFirst.push_back(v);
        }
        crtRand();
        drawGrainRandom(GrainRandom::kPan);
        {
            const InstanceRandomBinding bound(second);
            for (int32_t v : crtDraws(2))
                crtSecond.push_back(v);
            for (uint32_t v : grainDraws(1))
                grainsSecond.push_back(v);
        }
    }
    EXPECT_EQ(crtFirst, freshCrt);
    EXPECT_EQ(crtSecond, freshCrt);
    EXPECT_EQ(grainsFirst, freshGrains);
    EXPECT_EQ(grainsSecond, freshGrains);
    // The loop drew four times unbound, so the next value is index 4; a bound draw leaking into
    // this state would shift it.
    EXPECT_EQ(crtRand(), freshCrt[4]) << "the thread's own state went on only with its own draws";
    // A draw returns the upper 16 bits of the state and then steps it, so the fifth draw shows the
    // starting state after four steps.
    uint32_t pan = 0xabf8423au;
    for (int32_t i = 0; i < 4; ++i)
        pan = 0x892d9483u * pan + 1u;
    EXPECT_EQ(drawGrainRandom(GrainRandom::kPan), pan >> 16)
        << "the process's pan generator went on only with the process's four draws";
}

TEST(InstanceRandomTest, RestartGivesTheSameDrawsAgainAndBindingsNest)
{
    InstanceRandom outer, inner;
    std::vector<int32_t> crtBefore;
    std::vector<uint32_t> grainsBefore;
    {
        const InstanceRandomBinding bound(outer);
        crtBefore = crtDraws(3);
        grainsBefore = grainDraws(2);
        {
            const InstanceRandomBinding nested(inner);
            EXPECT_EQ(crtDraws(3), crtBefore) << "the inner instance draws";
            EXPECT_EQ(grainDraws(2), grainsBefore);
        }
        EXPECT_NE(crtDraws(3), crtBefore) << "back to the outer instance, which goes on";
        EXPECT_NE(grainDraws(2), grainsBefore);
        // Restarting works while the instance is bound: the binding stays, and the next draw is
        // the first one again.
        outer.restart();
        EXPECT_EQ(crtDraws(3), crtBefore);
        EXPECT_EQ(grainDraws(2), grainsBefore);
    }
}

TEST(InstanceRandomTest, ABindingHoldsOnlyOnItsOwnThread)
{
    InstanceRandom generators;
    const InstanceRandomBinding bound(generators);
    const std::vector<int32_t> bindingsDraws = crtDraws(2);
    std::vector<int32_t> otherThread;
    // Starts non-null, so the null seen after the join must have been written by the other thread.
    InstanceRandom* boundThere = &generators;
    std::thread other([&] {
        otherThread = crtDraws(2);
        boundThere = boundInstanceRandom();
    });
    other.join();
    EXPECT_EQ(boundThere, nullptr);
    EXPECT_EQ(otherThread, bindingsDraws) << "a fresh thread starts from state 1 as the instance did";
}

}  // namespace
