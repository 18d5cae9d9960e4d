// Solo and mute of the eight oscillators and twelve drum slots, seen on the dispatcher's flags.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreProcessTestSupport.h"

namespace {

using enginetest::HostBlocks;
using enginetest::midi;

constexpr int32_t kOsc = 3;
constexpr int32_t kDrum = 4;

class SoloMute : public ::testing::Test {
protected:
    CQuorvel& core() { return engine.core(); }
    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }

    // "o" per oscillator, "d" per drum slot: 1 where the dispatcher mutes the channel.
    std::string mutes()
    {
        std::string s;
        for (int32_t i = 0; i < 8; ++i)
            s += dispatcher().isGeneratorMuted(i) ? '1' : '0';
        s += '|';
        for (int32_t i = 0; i < 12; ++i)
            s += dispatcher().isDrumSlotMuted(i) ? '1' : '0';
        return s;
    }
    std::string solos()
    {
        std::string s;
        for (int32_t i = 0; i < 8; ++i)
            s += core().oscSoloMute[i].solo ? '1' : '0';
        s += '|';
        for (int32_t i = 0; i < 12; ++i)
            s += core().drumSoloMute[i].solo ? '1' : '0';
        return s;
    }

    enginetest::EngineTestHarness engine;
};

TEST_F(SoloMute, TheRulesOfSoloAndMute)
{
    struct Case {
        const char* name;
        std::function<void(CQuorvel&)> steps;
        const char* mutes;
        const char* solos;
    };
    const std::vector<Case> cases = {
        {"first solo mutes every other channel",
         [](CQuorvel& c) { c.setSoloMute(kOsc, 2, -1, 1); },
         "11011111|111111111111", "00100000|000000000000"},
        {"a second solo of the other kind plays too",
         [](CQuorvel& c) {
             c.setSoloMute(kOsc, 2, -1, 1);
             c.setSoloMute(kDrum, 5, -1, 1);
         },
         "11011111|111110111111", "00100000|000001000000"},
        {"releasing one of two solos mutes it",
         [](CQuorvel& c) {
             c.setSoloMute(kOsc, 2, -1, 1);
             c.setSoloMute(kDrum, 5, -1, 1);
             c.setSoloMute(kOsc, 2, -1, 0);
         },
         "11111111|111110111111", "00000000|000001000000"},
        {"releasing the last solo restores the mutes from before",
         [](CQuorvel& c) {
             c.setSoloMute(kOsc, 6, 1, -1);
             c.setSoloMute(kDrum, 0, 1, -1);
             c.setSoloMute(kDrum, 5, -1, 1);
             c.setSoloMute(kDrum, 5, -1, 0);
         },
         "00000010|100000000000", "00000000|000000000000"},
        {"unmuting a channel during a solo makes it soloed",
         [](CQuorvel& c) {
             c.setSoloMute(kOsc, 2, -1, 1);
             c.setSoloMute(kOsc, 4, 0, -1);
         },
         "11010111|111111111111", "00101000|000000000000"},
        {"muting the only soloed channel restores the mutes and keeps it muted",
         [](CQuorvel& c) {
             c.setSoloMute(kDrum, 3, 1, -1);
             c.setSoloMute(kOsc, 2, -1, 1);
             c.setSoloMute(kOsc, 2, 1, -1);
         },
         "00100000|000100000000", "00000000|000000000000"},
        {"index -1 mutes the whole kind in one call",
         [](CQuorvel& c) { c.setSoloMute(kDrum, -1, 1, -1); },
         "00000000|111111111111", "00000000|000000000000"},
        {"removing oscillator slot 3 moves the flags above it down",
         [](CQuorvel& c) {
             c.setSoloMute(kOsc, 4, 1, -1);
             c.setSoloMute(kOsc, 7, 1, -1);
             c.removeOscSoloMuteSlot(3);
         },
         "00010011|000000000000", "00000000|000000000000"},
    };
    for (const Case& c : cases) {
        core().clearSoloMute();
        c.steps(core());
        EXPECT_EQ(mutes(), c.mutes) << c.name;
        EXPECT_EQ(solos(), c.solos) << c.name;
    }
}

TEST_F(SoloMute, ReadingAWholeKindNeedsEveryChannel)
{
    int32_t mute = -1;
    int32_t solo = -1;
    core().setSoloMute(kOsc, 0, 1, -1);
    core().getSoloMute(kOsc, 0, &mute, &solo);
    EXPECT_EQ(mute, 1);
    EXPECT_EQ(solo, 0);
    for (int32_t i = 0; i < 7; ++i)
        core().setSoloMute(kOsc, i, 1, -1);
    core().getSoloMute(kOsc, -1, &mute, &solo);
    EXPECT_EQ(mute, 0) << "oscillator 7 still plays";
    core().setSoloMute(kOsc, 7, 1, -1);
    core().getSoloMute(kOsc, -1, &mute, &solo);
    EXPECT_EQ(mute, 1);
    core().setSoloMute(kDrum, -1, -1, 1);
    core().getSoloMute(kDrum, -1, &mute, &solo);
    EXPECT_EQ(solo, 1);
    core().getSoloMute(5, 0, &mute, &solo);
    EXPECT_EQ(mute + solo, 0) << "another kind reads 0, 0";
}

TEST_F(SoloMute, ClearingKeepsTheSavedMutesAndUnmutesEverything)
{
    core().setSoloMute(kOsc, 1, 1, -1);
    core().setSoloMute(kDrum, 2, -1, 1);
    core().clearSoloMute();
    EXPECT_EQ(mutes(), "00000000|000000000000");
    EXPECT_EQ(solos(), "00000000|000000000000");
    EXPECT_TRUE(core().oscSoloMute[1].savedMute) << "the saved mutes stay";
}

TEST_F(SoloMute, IndexesOutsideTheChannelsChangeNothing)
{
    core().setSoloMute(kOsc, 5, 1, -1);
    const std::string before = mutes();
    const std::vector<std::pair<int32_t, int32_t>> outside = {{kOsc, -2}, {kOsc, 8}, {kOsc, 12}, {kOsc, 99},
                                                              {kDrum, -2}, {kDrum, 12}, {kDrum, 99}};
    for (auto [kind, index] : outside) {
        {
            core().setSoloMute(kind, index, 1, 1);
            int32_t mute = 7;
            int32_t solo = 7;
            core().getSoloMute(kind, index, &mute, &solo);
            EXPECT_EQ(mute, 0) << kind << " " << index;
            EXPECT_EQ(solo, 0) << kind << " " << index;
        }
        core().removeOscSoloMuteSlot(index);
    }
    core().setSoloMute(kDrum, 12, 1, 1);
    core().setSoloMute(7, 0, 1, 1);
    EXPECT_EQ(mutes(), before);
    EXPECT_EQ(solos(), "00000000|000000000000");
}

TEST_F(SoloMute, AMutedGeneratorRendersSilence)
{
    core().setSampleRate(44100.0);
    core().setBlockSize(256);
    Ostra::MidiList note{midi(0, 0x90, 60, 100)};
    core().processMidi(note);
    HostBlocks host(256);
    auto energy = [&](int32_t blocks) {
        double e = 0.0;
        for (int32_t b = 0; b < blocks; ++b) {
            host.process(core(), 256);
            for (int32_t c = 0; c < 2; ++c)
                for (float x : host.channel(c))
                    e += double(x) * x;
        }
        return e;
    };
    const double sounding = energy(4);
    ASSERT_GT(sounding, 1e-3) << "oscillator 0 sounds";
    core().setSoloMute(kDrum, 0, -1, 1);  // soloing a drum slot mutes every oscillator
    energy(2);
    EXPECT_LT(energy(4), sounding * 1e-5) << "more than 50 dB down: only the output stage's tail";
    core().setSoloMute(kDrum, 0, -1, 0);
    EXPECT_GT(energy(4), 1e-3) << "the solo released, it sounds again";
}

}  // namespace
