/*
 * Plays notes into the module dispatcher and checks which slots and arpeggiators they reach. Zone
 * limits set per slot decide in getZoneGain whether a key and velocity are inside and how loud
 * they are. The same noteOn and noteOff calls also feed the held key list, the range tracker, the
 * key display and the arpeggiator clocks, so tests that need a clean start call reset in between.
 * The module doubles supply the arpeggiator flags and ranges and log the keys handed on.
 */
#include <gtest/gtest.h>

#include "VoiceModuleDoubles.h"

using namespace enginetest;

namespace {

// The test framework builds a new fixture object for each test, so zones and held keys do not
// carry over from one test to the next.
class KeyZones : public testing::Test {
protected:
    VoiceEngine voices;
    CModuleDispatcher& dispatcher() { return voices.dispatcher(); }

    void setZone(int32_t slot, int32_t low, int32_t fadeLow, int32_t high, int32_t fadeHigh)
    {
        dispatcher().setKeyZoneLow(slot, low);
        dispatcher().setKeyZoneFadeLow(slot, fadeLow);
        dispatcher().setKeyZoneHigh(slot, high);
        dispatcher().setKeyZoneFadeHigh(slot, fadeHigh);
    }
};

// Both fades are limited to 1: the first key of the upper fade (84) is no louder than the zone.
TEST_F(KeyZones, KeyFadesAtBothEnds)
{
    setZone(0, 36, 48, 96, 84);
    // The fades count the edge key as one step: key 36 gives (36 - 36 + 1) / 12 = 1/12, and key 47
    // already gives 12/12. From the top, key 90 gives (96 - 90 + 1) / 12 = 7/12, while key 84
    // would give 13/12 and is held at 1.
    struct Row {
        int32_t key;
        bool inside;
        float gain;
    } const rows[] = {{35, false, 0.0f}, {36, true, 1.0f / 12.0f}, {42, true, 7.0f / 12.0f}, {47, true, 1.0f},
                      {60, true, 1.0f},  {83, true, 1.0f},         {84, true, 1.0f},        {85, true, 1.0f},
                      {90, true, 7.0f / 12.0f},  {96, true, 1.0f / 12.0f}, {97, false, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        float gain = 1.0f;
        EXPECT_EQ(dispatcher().getZoneGain(0, row.key, &gain), row.inside);
        // For a key outside, only the return value counts; the gain is not looked at.
        if (row.inside) {
            EXPECT_NEAR(gain, row.gain, 1e-6);
        }
    }
}

TEST_F(KeyZones, VelocityFadesAndTheStoredScale)
{
    dispatcher().setVelocityZoneLow(0, 64);
    // The setter takes MIDI steps and the slot keeps a fraction of 127, so reading back has to
    // return the same whole step.
    EXPECT_EQ(dispatcher().getVelocityZoneLow(0), 64);
    EXPECT_FLOAT_EQ(voices.slot(0).velocityLow, 64.0f / 127.0f);
    dispatcher().setVelocityZoneLow(0, 20);
    dispatcher().setVelocityZoneFadeLow(0, 40);
    // The float carries the velocity in and the zone's gain out: velocity 30 in a fade from 20 to
    // 40 returns (30 - 20) / (40 - 20) = 0.5.
    float v = 30.0f / 127.0f;
    EXPECT_TRUE(dispatcher().getZoneGain(0, 60, &v));
    EXPECT_NEAR(v, 0.5f, 1e-5);
    v = 10.0f / 127.0f;
    EXPECT_FALSE(dispatcher().getZoneGain(0, 60, &v));
    dispatcher().setVelocityZoneFadeHigh(0, 100);
    // The velocity fade runs down to 0 at its end, yet the note still counts as inside; the key
    // fade above ends at 1/12 instead.
    v = 1.0f;
    EXPECT_TRUE(dispatcher().getZoneGain(0, 60, &v));
    EXPECT_NEAR(v, 0.0f, 1e-6);
}

TEST_F(KeyZones, AModulationSourceIsNeverInZone)
{
    voices.modules.modulationSource[0] = true;
    float v = 0.8f;
    EXPECT_FALSE(dispatcher().getZoneGain(0, 60, &v));
    // The refusal leaves the caller's velocity as it was.
    EXPECT_FLOAT_EQ(v, 0.8f);
}

TEST_F(KeyZones, TheDrumKitsZoneIsTheSequencersKeyRange)
{
    dispatcher().setDrumKeyLow(36);
    dispatcher().setDrumKeyHigh(47);
    EXPECT_EQ(dispatcher().getDrumKeyLow(), 36);
    float v = 1.0f;
    // Slot 8 takes its zone from the drum key range: 40 lies within 36..47, and 48 is the first
    // key above it.
    EXPECT_TRUE(dispatcher().getZoneGain(8, 40, &v));
    EXPECT_FALSE(dispatcher().getZoneGain(8, 48, &v));
}

TEST_F(KeyZones, HeldKeysKeepArrivalOrderAndAFullListDropsTheNewEntry)
{
    dispatcher().noteOn(60, 1.0f, 0, 0);
    dispatcher().noteOn(64, 1.0f, 0, 0);
    dispatcher().noteOn(60, 1.0f, 0, 0);  // pressed again: to the end, with a new number
    EXPECT_EQ(dispatcher().getHeldKeyCount(), 2);
    EXPECT_EQ(dispatcher().getHeldKey(0), 64);
    EXPECT_EQ(dispatcher().getHeldKey(1), 60);
    // Arrival numbers count presses, not held keys: the second press of 60 is the third press
    // overall, although two keys are held.
    EXPECT_EQ(dispatcher().getHeldKeyArrival(1), 3);
    dispatcher().reset();

    // Keys are 0..127, so a 129th held key comes from a repeated press only when 128 are held.
    for (int32_t k = 0; k < 128; ++k)
        dispatcher().noteOn(k, 0.5f, 0, 0);
    EXPECT_EQ(dispatcher().getHeldKeyCount(), 128);
    EXPECT_EQ(dispatcher().getKeyRangeTracker().getHeldCount(), 128);
    dispatcher().noteOff(5, 0, 0);
    EXPECT_EQ(dispatcher().getHeldKeyCount(), 127);
    // The release closes the gap: entries before it stay, and key 6 moves down into the place of
    // key 5.
    EXPECT_EQ(dispatcher().getHeldKey(4), 4);
    EXPECT_EQ(dispatcher().getHeldKey(5), 6);
}

TEST_F(KeyZones, KeysOutsideTheMidiRangeAreIgnored)
{
    for (int32_t key : {-1, 128, 300}) {
        dispatcher().noteOn(key, 1.0f, 0, 0);
        dispatcher().noteOff(key, 0, 0);
    }
    EXPECT_EQ(dispatcher().getHeldKeyCount(), 0);
    EXPECT_EQ(voices.activeVoices(), 0);
}

TEST_F(KeyZones, TrackerCountsStayWithinTheHeldKeys)
{
    // The tracker counts keys in an arpeggiator's range even while that arpeggiator is off: two
    // held keys still give 2.
    voices.modules.arpOn[0] = false;
    dispatcher().noteOn(60, 1.0f, 0, 0);
    dispatcher().noteOn(62, 1.0f, 0, 0);
    const CKeyRangeTracker& tracker = dispatcher().getKeyRangeTracker();
    EXPECT_EQ(tracker.getArpCount(0), 2);
    EXPECT_EQ(tracker.getGateCount(3), 2);
    EXPECT_FALSE(tracker.isOnlyKeyInGateRange(3));
    dispatcher().noteOff(60, 0, 0);
    dispatcher().noteOff(62, 0, 0);
    // A second release of the same key must not take the count below 0, or the next key would not
    // be recognised as the only one.
    dispatcher().noteOff(62, 0, 0);
    EXPECT_EQ(tracker.getArpCount(0), 0);
    EXPECT_EQ(tracker.getDrumCount(), 0);
    dispatcher().noteOn(50, 1.0f, 0, 0);
    EXPECT_TRUE(tracker.isOnlyKeyInGateRange(3));
}

TEST_F(KeyZones, KeyDisplayTablesFollowNotesOfTheirSource)
{
    dispatcher().noteOn(60, 0.5f, 0, 0);
    int32_t states[128];
    dispatcher().getKeyStates(0, states);
    // The display keeps the velocity in MIDI steps, cut down: 0.5 * 127 = 63.5 becomes 63. A key
    // that is up shows 0.
    EXPECT_EQ(states[60], 63);
    dispatcher().noteOff(60, 0, 0);
    dispatcher().getKeyStates(0, states);
    EXPECT_EQ(states[60], 0);
}

}  // namespace

namespace {

// Arpeggiator 1 is active in the module set; its enabled flag comes from the double.
TEST(ModuleClocks, AnArpeggiatorRestartsOnTheFirstKeyOfItsSyncMode)
{
    VoiceEngine voices;
    CModuleDispatcher& dispatcher = voices.dispatcher();
    voices.modules.arpOn[0] = true;
    const double beatsPerFrame = dispatcher.getBeatsPerSample();

    // The clock starts at minus the note's frame offset, so it stands at 0 on the frame of the
    // note. The notes that could restart it have offsets of their own, so the counter tells which
    // one did.
    dispatcher.noteOn(60, 1.0f, 10, 0);
    EXPECT_EQ(dispatcher.getArpFrameCounter(0), -10);
    EXPECT_DOUBLE_EQ(dispatcher.getArpBeatPosition(0), -10.0 * beatsPerFrame);
    dispatcher.noteOn(64, 1.0f, 20, 0);  // a second key: "gbl" keeps the clock
    EXPECT_EQ(dispatcher.getArpFrameCounter(0), -10);
    // Keeping the clock does not keep the key back: both notes are handed to the arpeggiator.
    EXPECT_EQ(voices.modules.arpCalls.size(), 2u);
    EXPECT_TRUE(dispatcher.isKeyInArpRange(0, 64));
    EXPECT_TRUE(dispatcher.isKeyInClockRange(64));
    EXPECT_FALSE(dispatcher.isKeyInArpRange(3, 64)) << "an inactive arpeggiator holds no key";

    // "arp": the first key inside the arpeggiator's own range restarts it, though keys are held.
    dispatcher.reset();
    voices.engine.presets().arpKeySettings[0].syncTrigger = 0x617270;
    voices.modules.arpLowKey = 70;
    voices.modules.arpHighKey = 80;
    // The counter still shows -10 from the first part, so reset clears the held keys but leaves
    // the clock alone.
    dispatcher.noteOn(50, 1.0f, 5, 0);
    EXPECT_EQ(dispatcher.getArpFrameCounter(0), -10) << "outside its range";
    dispatcher.noteOn(72, 1.0f, 7, 0);
    EXPECT_EQ(dispatcher.getArpFrameCounter(0), -7);
    dispatcher.noteOn(74, 1.0f, 9, 0);
    EXPECT_EQ(dispatcher.getArpFrameCounter(0), -7) << "a second key in its range";
    voices.modules.arpLowKey = 0;
    voices.modules.arpHighKey = 127;
    voices.engine.presets().arpKeySettings[0].syncTrigger = 0;
    dispatcher.reset();
    // This is the first held key and lies in the full range, so a restart would show as -40.
    dispatcher.noteOn(50, 1.0f, 40, 0);
    EXPECT_EQ(dispatcher.getArpFrameCounter(0), -7) << "any other mode never restarts";

    // The log is emptied first, so the one call left is the replay of key 50, the only key held
    // since the last reset.
    voices.modules.arpCalls.clear();
    dispatcher.sendHeldKeysToArp(2);
    ASSERT_EQ(voices.modules.arpCalls.size(), 1u);
    EXPECT_EQ(voices.modules.arpCalls[0].arp, 2);
    EXPECT_EQ(voices.modules.arpCalls[0].key, 50);
}

}  // namespace
