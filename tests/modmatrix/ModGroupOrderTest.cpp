/*
 * Checks the order in which the groups of modulation sources and targets are listed. A name's rank
 * is the position of the list entry it begins with, and unlisted names get -1 and so come first.
 * Oscillator and drum targets are ranked further by the part after the bar.
 */
#include "source/modmatrix/ModGroupOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sorts a copy. The comparisons only tell whether one name goes strictly before another, so names
// of equal rank keep their input order.
std::vector<std::string> sorted(std::vector<std::string> names, bool targets)
{
    stableInsertionSort(names, [targets](const std::string& a, const std::string& b) {
        return targets ? targetGroupGoesBefore(a, b) : sourceGroupGoesBefore(a, b);
    });
    return names;
}

}  // namespace

TEST(ModGroupOrder, SourceGroupsRankByTheirUpperCasePrefix)
{
    EXPECT_EQ(sorted({"MIDI", "Math", "ModEnvelope", "LFO's", "Pitch Module", "Amp/Filter Envelope", "Macro",
                      "Step Sequencer"},
                     false),
              (std::vector<std::string>{"Step Sequencer", "Macro", "Amp/Filter Envelope", "Pitch Module", "LFO's",
                                        "ModEnvelope", "Math", "MIDI"}));
}

TEST(ModGroupOrder, TargetGroupsRankByPrefixWithUnrankedFirst)
{
    // Send FX Rack and Master FX contain FX but do not begin with it, so they follow FX 1 instead
    // of tying with it.
    EXPECT_EQ(sorted({"Mod Matrix Slot", "Send FX Rack", "Master FX", "FX 1", "Global/Macro", "NO_GROUP", "OSC 1|General",
                      "Drums|Crash"},
                     true),
              (std::vector<std::string>{"NO_GROUP", "Global/Macro", "OSC 1|General", "Drums|Crash", "FX 1",
                                        "Send FX Rack", "Master FX", "Mod Matrix Slot"}));
}

TEST(ModGroupOrder, OscillatorPagesDecideBeforeTheOscillatorNumber)
{
    // The two General pages tie, so OSC 2 stays ahead of OSC 1 as in the input.
    EXPECT_EQ(sorted({"OSC 1|Send", "OSC 2|Sample", "OSC 2|General", "OSC 1|General"}, true),
              (std::vector<std::string>{"OSC 2|General", "OSC 1|General", "OSC 2|Sample", "OSC 1|Send"}));
    // A renamed group has the oscillator's name after the sixth character: unranked.
    EXPECT_TRUE(targetGroupGoesBefore("OSC 1-Bass|Sample", "OSC 2|General"));
    EXPECT_FALSE(targetGroupGoesBefore("OSC 1|General", "OSC 2|General"));
}

TEST(ModGroupOrder, DrumGroupsFollowTheKitAndTheSequencerComesLast)
{
    EXPECT_EQ(sorted({"Drums|DrumSQ", "Drums|Bassdrum", "Drums|ALL", "Drums|Crash", "Drums|Snare 1"}, true),
              (std::vector<std::string>{"Drums|ALL", "Drums|Crash", "Drums|Snare 1", "Drums|Bassdrum", "Drums|DrumSQ"}));
    EXPECT_FALSE(targetGroupGoesBefore("Drums|Crash", "OSC 1|General")) << "OSC ranks before DRUMS";
    EXPECT_TRUE(targetGroupGoesBefore("Drums", "Drums|ALL")) << "short names rank -1";
    // The group word in any case, the part as written.
    EXPECT_TRUE(targetGroupGoesBefore("dRUMS|Ride", "Drums|Bassdrum"));
    EXPECT_TRUE(targetGroupGoesBefore("Drums|crash", "DRUMS|Crash")) << "an unknown part ranks -1";
    EXPECT_FALSE(targetGroupGoesBefore("DRUMS|Crash", "Drums|crash"));
}

TEST(ModGroupOrder, RankNeedsTheWholeEntry)
{
    const char* const list[] = {"STEP SQ", "MOD"};
    // The seventh character already differs from STEP SQ, so sharing the first six is not enough;
    // MO below fails because it ends before MOD does.
    EXPECT_EQ(rankByPrefix("STEP SEQUENCER", list, 2), -1);
    EXPECT_EQ(rankByPrefix("STEP SQ 1", list, 2), 0);
    EXPECT_EQ(rankByPrefix("MO", list, 2), -1);
    EXPECT_EQ(rankByPrefix("MODENVELOPE", list, 2), 1);
}
