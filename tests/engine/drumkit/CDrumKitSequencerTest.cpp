// The drum sequencer on its own: the steps it hands a recording callback, at which frames and
// with which velocity, pan, pitch and gate, under a clock that reads 0 at frame 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "libFX/CMultiSlotSamplePlayer.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

// At 130 BPM a beat is 20,353.85 frames, so the grid steps used here fall between frames and the
// expected frame (the floor of the exact time) does not hang on rounding.
constexpr float kTempo = 130.0f;
// One pattern unit lasts this long at speed factor 1. The rig sets a tempo but no sample rate, so
// the expected frames hold only while the sequencer runs at 44,100 frames per second.
constexpr double kFramesPerBeat = 44100.0 * 60.0 / 130.0;

// Converts pattern units to the frame in which they fall. A factor of 2 plays the pattern twice as
// fast and halves the result: 0.25 units is 5,088.46 frames, so frame 5,088, and at factor 2 it is
// frame 2,544.
int64_t frameOf(double units, double speedFactor = 1.0)
{
    return int64_t(std::floor(units * kFramesPerBeat / speedFactor));
}

// Lets a test read what the sequencer left on a slot before the step.
class InspectablePlayer : public libFX::CMultiSlotSamplePlayer {
public:
    // Twelve slots, numbered 0 to 11, the same range outside which the sequencer is expected to
    // play nothing.
    InspectablePlayer() : CMultiSlotSamplePlayer(12) {}
    using CMultiSlotSamplePlayer::slotAt;
};

// One played hit. The frame counts from the rig's frame 0 rather than from the block, and the two
// reverse fields come from the player's slot, not from the callback's arguments.
struct Step {
    int64_t frame;
    int32_t slot;
    float velocity;
    float pan;
    float pitch;
    float gate;
    bool restart;
    bool reverse;
    float reverseStart;
};

// Turns each callback into a Step and checks on the way what must hold for every hit in these
// tests. Whoever drives the sequencer has to set blockStart, blockFrames and beatPosition first,
// as SequencerRig::run does.
class RecordingCallback : public IDrumKitSequencerCallback {
public:
    void onDrumStep(int32_t slot, float velocity, float a, float b, float c, int32_t frameOffset, bool restart,
                    int32_t chokeGroup, float gain) override
    {
        EXPECT_EQ(chokeGroup, 0);
        EXPECT_EQ(gain, 0.0f);
        // The offset must lie inside the block being rendered. With blockFrames still at 0 no
        // offset can pass, so a test that fires a hit without run has to set a block size itself.
        EXPECT_GE(frameOffset, 0);
        EXPECT_LT(frameOffset, blockFrames);
        // The slot is read during the callback because its reverse state belongs to this hit and a
        // later hit on the same slot may change it. Without a player the hit counts as forward
        // from offset 0.
        const bool reverse = player ? player->slotAt(slot).reverse : false;
        const float start = player ? player->slotAt(slot).startOffset : 0.0f;
        // The callback's a, b and c are the event's pan, pitch and gate, in that order; the flam
        // test pins this with three different values.
        steps.push_back({blockStart + frameOffset, slot, velocity, a, b, c, restart, reverse, start});
    }
    double getGlobalBeatPosition() const override { return beatPosition; }

    InspectablePlayer* player = nullptr;
    double beatPosition = 0.0;
    int64_t blockStart = 0;
    int32_t blockFrames = 0;
    std::vector<Step> steps;
};

class Listener : public IDrumKitSequencerTriggerCallback {
public:
    void slotTriggered(int32_t slot) override { slots.push_back(slot); }
    std::vector<int32_t> slots;
};

// Joins sequencer, player and callback and keeps the clock that run advances. The callback and the
// player are declared before the sequencer, so they exist before it takes their addresses and
// outlive it.
class SequencerRig {
public:
    SequencerRig()
    {
        sequencer.setTempo(kTempo);
        sequencer.setSamplePlayer(&player);
        callback.player = &player;
    }

    // The parameter is normalised: the eight step lengths 0 to 7 are spread over 0 to 1, so index
    // 3 is sent as 3/7.
    void setStepLength(int32_t index) { sequencer.setParameterValue(CDrumKitSequencer::kSpeed, float(index) / 7.0f); }
    // Lengths of 1 to 16 units map onto 0 to 1; 5 units is sent as 4/15.
    void setLength(int32_t units) { sequencer.setParameterValue(CDrumKitSequencer::kLength, float(units - 1) / 15.0f); }

    // Renders frames in blocks; the drum position is that of the block's first frame.
    void run(int64_t frames, int32_t block = 64)
    {
        // Uses the fixed test tempo, so a test that gives the sequencer another tempo cannot use
        // run without the clock and the tempo drifting apart.
        const double beatsPerFrame = double(kTempo) / 60.0 / 44100.0;
        for (int64_t done = 0; done < frames;) {
            // The last block is cut short when the block size does not divide the frame count, so
            // the run ends on the requested frame.
            const int32_t n = int32_t(std::min<int64_t>(block, frames - done));
            // The callback's clock has to be in place before process, which calls back into it for
            // the beat position and for each hit.
            callback.blockStart = frame;
            callback.blockFrames = n;
            callback.beatPosition = double(frame) * beatsPerFrame;
            sequencer.process(n);
            // The clock carries on over several calls of run. A test that wants to reach an
            // absolute position therefore passes that position's frame less rig.frame.
            frame += n;
            done += n;
        }
    }

    std::vector<int64_t> frames() const
    {
        std::vector<int64_t> out;
        for (const Step& s : callback.steps)
            out.push_back(s.frame);
        return out;
    }

    // A sample of length frames in the slot, for the reverse hits' lengths.
    void setSampleLength(int32_t slot, int32_t length)
    {
        // One value more than the length, so that index length is still inside the buffer. When
        // storage grows, the inner vectors are moved and keep their heap memory, so addresses
        // taken earlier stay valid.
        storage.emplace_back(size_t(length + 1), 0.25f);
        float* pair[2] = {storage.back().data(), storage.back().data()};
        // Both channels point at the same buffer. The sample's rate equals the rate behind
        // kFramesPerBeat, so at pitch 0 one sample frame takes one output frame, which the
        // end-sync arithmetic relies on.
        player.setSlotSampleData(slot, pair, length, 44100, false);
    }

    RecordingCallback callback;
    InspectablePlayer player;
    CDrumKitSequencer sequencer{&callback};
    std::vector<std::vector<float>> storage;
    int64_t frame = 0;
};

// An event holds a straight and a triplet position side by side, and the step length selects which
// of them is its current position.
TEST(CDrumKitSequencer, EventsKeepTheirPlaceOnBothGrids)
{
    struct Case {
        const char* name;
        int32_t stepLength;
        double added;
        double normal;
        double triplet;
    };
    const Case cases[] = {
        {"1/16 at 1.25: the third nearer than the quarter", 0, 1.25, 1.25, 1.0 + 1.0 / 3.0},
        {"1/16 at 3.5", 0, 3.5, 3.5, 3.0 + 2.0 / 3.0},
        {"1/16 at 0.75 ties keep the lower third", 0, 0.75, 0.75, 2.0 / 3.0},
        {"1/16T at 2.3333: the quarter becomes the half", 2, 2.3333, 2.5, 2.3333},
        {"1/8T at 0.6667", 3, 0.6667, 0.75, 0.6667},
        {"1/4T at 5.0", 7, 5.0, 5.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig rig;
        // The step length is set before the event is added because it decides on which grid the
        // given position is taken; the position on the other grid is derived from it.
        rig.setStepLength(c.stepLength);
        DrumSeqEvent* e = rig.sequencer.addEvent(c.added, 0, 1.0f);
        EXPECT_NEAR(e->positionNormal, c.normal, 1e-9);
        EXPECT_NEAR(e->positionTriplet, c.triplet, 1e-9);
        EXPECT_NEAR(e->position, CDrumKitSequencer::isTripletStepLength(c.stepLength) ? c.triplet : c.normal, 1e-9);
    }

    // Switching between the grids moves every event to its place on the other grid and back.
    SequencerRig rig;
    // The default step length is 1/16, so 1.25 is the straight position and 1.3333 the derived
    // triplet one.
    DrumSeqEvent* e = rig.sequencer.addEvent(1.25, 0, 1.0f);
    rig.setStepLength(3);
    EXPECT_NEAR(e->position, 1.0 + 1.0 / 3.0, 1e-9);
    rig.setStepLength(2);
    EXPECT_NEAR(e->position, 1.0 + 1.0 / 3.0, 1e-9) << "triplet to triplet: no move";
    // Index 4 is straight again and 1.25 returns exactly. That works because the straight position
    // was stored: deriving it anew from 1.3333 would give 1.5, just as 2.3333 gives 2.5 in the
    // table above.
    rig.setStepLength(4);
    EXPECT_NEAR(e->position, 1.25, 1e-9);
}

TEST(CDrumKitSequencer, QuantizeFindsTheNearestStepButNeverTheFirstQuarter)
{
    struct Case {
        double position;
        bool triplet;
        double expected;
    };
    // On the straight grid 3.3 goes to 3.5 although 3.25 is nearer, since the first quarter of a
    // unit is left out. On the triplet grid it goes to 3.3333. The result may also round up into
    // the next unit, as 7.95 does to 8.0.
    const Case cases[] = {
        {3.3, false, 3.5}, {3.3, true, 3.0 + 1.0 / 3.0}, {2.1, false, 2.0},   {2.9, false, 3.0},
        {0.7, true, 2.0 / 3.0}, {0.6, false, 0.5},     {7.95, true, 8.0}, {0.125, false, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CDrumKitSequencer::quantizePosition(c.position, c.triplet), c.expected, 1e-12)
            << c.position << (c.triplet ? " triplet" : " straight");
}

TEST(CDrumKitSequencer, ASecondEventOnTheSameSlotAndPositionGetsThePlaceholder)
{
    SequencerRig rig;
    DrumSeqEvent* first = rig.sequencer.addEvent(0.25, 3, 0.5f);
    // The duplicate yields a placeholder instead of null, so a caller can write to the result
    // without a check. It is not counted as an event.
    DrumSeqEvent* second = rig.sequencer.addEvent(0.25, 3, 0.9f);
    EXPECT_FALSE(rig.sequencer.isPlaceholder(first));
    EXPECT_TRUE(rig.sequencer.isPlaceholder(second));
    EXPECT_EQ(rig.sequencer.getNumEvents(), 1);
    // Writes to the placeholder, and its removal, must leave the real event alone. The run below
    // proves it: the hit still has velocity 0.5 and shows no flam restart.
    second->velocity = 1.0f;
    second->flam = 3;
    rig.sequencer.removeEvent(second);
    EXPECT_EQ(rig.sequencer.getNumEvents(), 1);
    EXPECT_FALSE(rig.sequencer.isPlaceholder(rig.sequencer.addEvent(0.25, 4, 0.9f))) << "another slot";

    // With a full key velocity the stored velocity reaches the callback unscaled, which is why an
    // exact comparison with 0.5 works.
    rig.sequencer.onKeyDown(36, 1.0f);
    rig.run(frameOf(0.5));
    ASSERT_EQ(rig.callback.steps.size(), 2u);
    EXPECT_EQ(rig.callback.steps[0].velocity, 0.5f) << "what went into the placeholder changed nothing";
    EXPECT_FALSE(rig.callback.steps[0].restart);
}

TEST(CDrumKitSequencer, EventsStaySortedWithCyclicPreviousLinks)
{
    SequencerRig rig;
    DrumSeqEvent* c = rig.sequencer.addEvent(2.0, 1, 1.0f);
    DrumSeqEvent* a = rig.sequencer.addEvent(0.5, 1, 1.0f);
    DrumSeqEvent* lone = rig.sequencer.addEvent(1.0, 0, 1.0f);
    DrumSeqEvent* b = rig.sequencer.addEvent(1.0, 1, 1.0f);
    ASSERT_EQ(rig.sequencer.getNumEvents(), 4);
    // Slot comes before position in the order: lone, at 1.0 on slot 0, stands before a, at 0.5 on
    // slot 1. Events of one slot are then sorted by position, however they were added.
    const DrumSeqEvent* order[] = {lone, a, b, c};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(rig.sequencer.getEvent(i), order[i]) << i;
    // The previous link stays within one slot and wraps round, so the slot's first event points to
    // its last. A slot with a single event has null there, not a link to itself.
    EXPECT_EQ(lone->previous, nullptr);
    EXPECT_EQ(a->previous, c);
    EXPECT_EQ(b->previous, a);
    EXPECT_EQ(c->previous, b);
    // Ids follow the order of adding, not the sorted order: a was added before lone but stands
    // after it.
    EXPECT_LT(a->id, lone->id);

    // Removing the first event must close the ring again, so b now wraps to c. Once c goes too, b
    // is alone and its link becomes null.
    rig.sequencer.removeEvent(a);
    EXPECT_EQ(rig.sequencer.getNumEvents(), 3);
    EXPECT_EQ(b->previous, c);
    EXPECT_EQ(c->previous, b);
    rig.sequencer.removeEvent(c);
    EXPECT_EQ(b->previous, nullptr);
}

TEST(CDrumKitSequencer, ShuffleDelaysOnlyTheOffBeatsOfTheSixteenthAndThirtySecondGrids)
{
    // The factors are floats widened to double because 0.99f differs from 0.99 by about 1e-8, more
    // than the 1e-12 tolerance below would forgive.
    const double sixteenth = double(0.5f) * 0.19;  // 0.095
    const double thirtySecond = double(0.99f) * 0.19;
    struct Case {
        const char* name;
        int32_t stepLength;
        double positions[4];
        double delays[4];
    };
    // The off-beat depends on the grid: at 1/16 it is the second and fourth quarter of a unit, at
    // 1/32 the half. The remaining grids listed here get no delay even at full shuffle.
    const Case cases[] = {
        {"1/16", 0, {1.0, 1.25, 1.5, 1.75}, {0.0, sixteenth, 0.0, sixteenth}},
        {"1/32", 4, {1.0, 1.25, 1.5, 1.75}, {0.0, 0.0, thirtySecond, 0.0}},
        {"1/8", 1, {1.0, 1.25, 1.5, 1.75}, {0.0, 0.0, 0.0, 0.0}},
        {"1/4", 5, {1.0, 1.25, 1.5, 1.75}, {0.0, 0.0, 0.0, 0.0}},
        {"1/16T", 2, {1.0, 1.0 + 1.0 / 3.0, 1.0 + 2.0 / 3.0, 2.0}, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig rig;
        rig.setStepLength(c.stepLength);
        // Shuffle is set before the events exist, so addEvent has to work out their delays. The
        // end of this test covers the opposite order, where setShuffle updates an event already
        // there.
        rig.sequencer.setShuffle(1.0f);
        for (int32_t i = 0; i < 4; ++i)
            rig.sequencer.addEvent(c.positions[i], i, 1.0f);
        rig.sequencer.onKeyDown(36, 1.0f);
        // Delays are in pattern units and so scale with the speed factor like positions do. At
        // 1/16 the event at 1.25 plays at 1.345 units, frame 27,375.
        const double factor = rig.sequencer.getSpeedFactor();
        rig.run(frameOf(2.5, factor));
        ASSERT_EQ(rig.callback.steps.size(), 4u);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(rig.sequencer.getEvent(i)->shuffleDelay, c.delays[i], 1e-12) << i;
            EXPECT_EQ(rig.callback.steps[size_t(i)].frame, frameOf(c.positions[i] + c.delays[i], factor)) << i;
        }
    }

    // Shuffle 0 puts the off-beats back.
    SequencerRig rig;
    DrumSeqEvent* e = rig.sequencer.addEvent(0.75, 0, 1.0f);
    rig.sequencer.setShuffle(1.0f);
    EXPECT_NEAR(e->shuffleDelay, sixteenth, 1e-12);
    rig.sequencer.setShuffle(0.0f);
    EXPECT_EQ(e->shuffleDelay, 0.0);
}

TEST(CDrumKitSequencer, FlamRowThreeRollsFourHitsOverOneStep)
{
    // The velocity factors of flam row 3, one per hit, which multiply the event's own velocity:
    // the second hit is 0.8 times 0.75, or 0.6.
    const float factors[] = {1.0f, 0.75f, 0.9f, 0.75f};
    // The block size must not move a hit. In blocks of one frame every hit of the roll falls into
    // a block of its own, so the roll has to continue across calls of process.
    for (int32_t block : {64, 13, 1}) {
        SCOPED_TRACE(block);
        SequencerRig rig;
        DrumSeqEvent* e = rig.sequencer.addEvent(0.25, 5, 0.8f);
        // The fields are written straight to the event after it was added, and playback must pick
        // them up from there.
        e->flam = 3;
        e->pan = -0.5f;
        e->pitch = 3.0f;
        e->gate = 0.5f;
        rig.sequencer.onKeyDown(40, 1.0f);
        rig.run(frameOf(1.0), block);
        ASSERT_EQ(rig.callback.steps.size(), 4u);
        for (size_t h = 0; h < 4; ++h) {
            const Step& s = rig.callback.steps[h];
            // Four hits share one step of 0.25 units, so they are 0.0625 apart: 0.25, 0.3125,
            // 0.375 and 0.4375. The first two land on frames 5,088 and 6,360.
            EXPECT_EQ(s.frame, frameOf(0.25 + 0.0625 * double(h))) << h;
            EXPECT_FLOAT_EQ(s.velocity, 0.8f * factors[h]) << h;
            EXPECT_TRUE(s.restart) << h;
            EXPECT_EQ(s.slot, 5);
            EXPECT_EQ(s.pan, -0.5f);
            EXPECT_EQ(s.pitch, 3.0f);
            EXPECT_EQ(s.gate, 0.5f);
            EXPECT_FALSE(s.reverse);
        }
    }

    EXPECT_STREQ(CDrumKitSequencer::getFlamName(3), "4 default");
    // The trailing space is part of the stored name, and the comparison covers it.
    EXPECT_STREQ(CDrumKitSequencer::getFlamName(15), "3 middle neg ");
    EXPECT_STREQ(CDrumKitSequencer::getFlamName(47), "8 swell");
    EXPECT_STREQ(CDrumKitSequencer::getFlamName(99), "8 swell") << "past the table: the last row";
    EXPECT_STREQ(CDrumKitSequencer::getFlamName(-1), "reverse sample");
    EXPECT_EQ(CDrumKitSequencer::getFlamRecord(46).hits, 8);
    EXPECT_FLOAT_EQ(CDrumKitSequencer::getFlamRecord(46).velocity[7], 0.05f);
}

TEST(CDrumKitSequencer, ABlockAcrossThePatternEndPlaysTheHitsOnBothSides)
{
    // A one-unit pattern: the block that holds 0.99995 also holds the next cycle's 0.0.
    for (int32_t block : {64, 37, 1}) {
        SCOPED_TRACE(block);
        SequencerRig rig;
        rig.setLength(1);
        rig.sequencer.addEvent(0.0, 0, 1.0f);
        // At 0.99995 units the hit falls on frame 20,352, right before the next cycle's first hit
        // on 20,353. Blocks of 64 and 37 frames hold both, while blocks of one frame separate
        // them.
        rig.sequencer.addEvent(0.99995, 1, 1.0f);
        rig.sequencer.onKeyDown(36, 1.0f);
        rig.run(frameOf(2.5), block);
        std::vector<std::pair<int64_t, int32_t>> played;
        for (const Step& s : rig.callback.steps)
            played.emplace_back(s.frame, s.slot);
        // Sorted by frame and then slot, because the order of callbacks within a block that spans
        // the pattern end is not what is tested here.
        std::sort(played.begin(), played.end());
        const std::vector<std::pair<int64_t, int32_t>> expected = {
            {frameOf(0.0), 0}, {frameOf(0.99995), 1}, {frameOf(1.0), 0}, {frameOf(1.99995), 1}, {frameOf(2.0), 0}};
        EXPECT_EQ(played, expected);
        // After 2.5 units a one-unit pattern stands at 0.5 again. The position may be off by up to
        // one block of 64 frames, about 0.003 units.
        EXPECT_NEAR(rig.sequencer.getPlayPosition(), 0.5, 64.0 / kFramesPerBeat);
    }
}

TEST(CDrumKitSequencer, TriggerKeysCountAndTheLastReleaseSilencesTheNextBlock)
{
    SequencerRig rig;
    // Keys 36 to 47 form the trigger range, both ends included in the setting. A key outside it is
    // refused and does not start the pattern.
    rig.sequencer.setKeyLow(36);
    rig.sequencer.setKeyHigh(47);
    rig.sequencer.addEvent(0.0, 0, 1.0f);
    rig.sequencer.addEvent(0.5, 0, 1.0f);
    rig.setLength(1);
    EXPECT_FALSE(rig.sequencer.onKeyDown(60, 1.0f)) << "outside the trigger range";
    EXPECT_FALSE(rig.sequencer.isPlaying());
    EXPECT_TRUE(rig.sequencer.onKeyDown(36, 1.0f));
    EXPECT_TRUE(rig.sequencer.onKeyDown(40, 0.3f));
    EXPECT_EQ(rig.sequencer.getPlayVelocity(), 1.0f) << "only the first key sets the velocity";
    rig.run(frameOf(0.25));
    EXPECT_EQ(rig.callback.steps.size(), 1u);

    rig.sequencer.onKeyUp(36);
    // The second release of key 36 must not be charged to key 40, which is still held; a bare
    // counter would reach zero here and stop the pattern.
    rig.sequencer.onKeyUp(36);
    EXPECT_TRUE(rig.sequencer.isPlaying()) << "one key is still down";
    // Only the remaining frames up to 0.75 are rendered, which brings in the hit at 0.5 but not
    // yet the next cycle's first hit.
    rig.run(frameOf(0.75) - rig.frame);
    EXPECT_EQ(rig.callback.steps.size(), 2u);

    rig.sequencer.onKeyUp(40);
    EXPECT_FALSE(rig.sequencer.isPlaying());
    rig.run(frameOf(3.0) - rig.frame);
    EXPECT_EQ(rig.callback.steps.size(), 2u) << "silent once both are up";

    // A key that arrives twice counts once: its one release stops the pattern.
    rig.sequencer.onKeyDown(36, 1.0f);
    rig.sequencer.onKeyDown(36, 1.0f);
    rig.sequencer.onKeyUp(36);
    EXPECT_FALSE(rig.sequencer.isPlaying());

    rig.sequencer.onKeyDown(36, 1.0f);
    rig.sequencer.onKeyDown(37, 1.0f);
    // Both held keys are dropped at once. resetPlayCounter below must likewise stop playback while
    // key 38 is down.
    rig.sequencer.releaseAllKeys();
    EXPECT_EQ(rig.sequencer.getHeldKeyCount(), 0);
    rig.sequencer.onKeyDown(38, 1.0f);
    rig.sequencer.resetPlayCounter();
    EXPECT_FALSE(rig.sequencer.isPlaying());
}

TEST(CDrumKitSequencer, TheFirstKeysVelocityScalesHitsByTheVelocityAmount)
{
    struct Case {
        float keyVelocity;
        float amount;
        float expected;  // of a stored 0.8
    };
    // The expected values follow stored velocity times (1 - amount + amount times key velocity).
    // With key and amount both at 0.5 the factor is 0.75, so 0.8 becomes 0.6. A key velocity of 0
    // still starts the pattern and gives one hit of velocity 0.
    const Case cases[] = {{0.5f, 1.0f, 0.4f}, {0.5f, 0.0f, 0.8f}, {1.0f, 1.0f, 0.8f}, {0.5f, 0.5f, 0.6f}, {0.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keyVelocity) + " " + std::to_string(c.amount));
        SequencerRig rig;
        rig.sequencer.setParameterValue(CDrumKitSequencer::kVelocity, c.amount);
        rig.sequencer.addEvent(0.25, 2, 0.8f);
        rig.sequencer.onKeyDown(50, c.keyVelocity);
        rig.run(frameOf(0.5));
        ASSERT_EQ(rig.callback.steps.size(), 1u);
        EXPECT_FLOAT_EQ(rig.callback.steps[0].velocity, c.expected);
    }
}

TEST(CDrumKitSequencer, EnabledOffHasNoPlayPositionAndPlaysNothing)
{
    SequencerRig rig;
    rig.sequencer.addEvent(0.25, 0, 1.0f);
    rig.sequencer.onKeyDown(36, 1.0f);
    // Switched off while the key is still held: the position reads -1 and no hit sounds, yet the
    // held key is enough to play again once the sequencer is back on.
    rig.sequencer.setParameterValue(CDrumKitSequencer::kEnabled, 0.0f);
    EXPECT_EQ(rig.sequencer.getPlayPosition(), -1.0);
    rig.run(frameOf(1.0));
    EXPECT_TRUE(rig.callback.steps.empty());

    // The modulation's offset switches it back on.
    rig.sequencer.setModulation(CDrumKitSequencer::kEnabled, 0.0f, 0.8f);
    rig.sequencer.applyParameter(CDrumKitSequencer::kEnabled);
    EXPECT_TRUE(rig.sequencer.isEnabled());
    // Puts the clock back to 0 so that the next half unit contains the event at 0.25.
    rig.frame = 0;
    rig.run(frameOf(0.5));
    EXPECT_EQ(rig.callback.steps.size(), 1u);
    EXPECT_GE(rig.sequencer.getPlayPosition(), 0.0);
}

TEST(CDrumKitSequencer, EndSyncedReverseHitsEndOneStepAfterTheirPosition)
{
    struct Case {
        const char* name;
        double position;
        float pitch;
        int32_t sampleFrames;
        int64_t frame;       // where the hit fires
        float reverseStart;  // frames of the reversed sample already passed
    };
    const double fpb = kFramesPerBeat;
    // In all rows the target end is the position plus 0.25 units. The first hit starts on frame
    // 41,386, which is 45,796.15 less 4,410. The second would need 15,000 frames before 0.5 units,
    // or 10,176.9, so it starts at 0 with 4,823.1 frames already passed. The third needs 7,500 and
    // starts on 2,676.
    const Case cases[] = {
        // 4,410 frames played (the sample less 660) end at 2.25.
        {"mid pattern", 2.0, 0.0f, 4410 + 660, int64_t(std::floor(2.25 * fpb - 4410.0)), 0.0f},
        // Longer than the time to 0.5: it starts at the pattern's start, partly played.
        {"from the start", 0.25, 0.0f, 15000 + 660, 0, float(15000.0 - 0.5 * fpb)},
        // An octave up plays in half the frames.
        {"an octave up", 0.25, 12.0f, 15000 + 660, int64_t(std::floor(0.5 * fpb - 7500.0)), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig rig;
        // The length must be known before the run, since the start of an end-synced hit is counted
        // back from its end by the playing time.
        rig.setSampleLength(4, c.sampleFrames);
        DrumSeqEvent* e = rig.sequencer.addEvent(c.position, 4, 1.0f);
        e->flam = CDrumKitSequencer::kFlamReverseEndSync;
        e->pitch = c.pitch;
        rig.sequencer.onKeyDown(36, 1.0f);
        rig.run(frameOf(3.0));
        ASSERT_EQ(rig.callback.steps.size(), 1u);
        const Step& s = rig.callback.steps[0];
        EXPECT_EQ(s.frame, c.frame);
        EXPECT_TRUE(s.reverse);
        EXPECT_NEAR(s.reverseStart, c.reverseStart, 0.05f);
        EXPECT_FALSE(s.restart);
    }

    // A plain reverse hit plays the whole reversed sample at its position; a normal hit after it
    // plays forward again.
    SequencerRig rig;
    // The sample's length has no effect on when a plain reverse hit starts: it fires at 0.25
    // itself, with a start offset of 0.
    rig.setSampleLength(4, 5000);
    rig.sequencer.addEvent(0.25, 4, 1.0f)->flam = CDrumKitSequencer::kFlamReverse;
    rig.sequencer.addEvent(0.5, 4, 1.0f);
    rig.sequencer.addEvent(0.75, 4, 1.0f)->flam = -7;  // no such treatment: never sounds
    rig.sequencer.onKeyDown(36, 1.0f);
    rig.run(frameOf(1.0));
    ASSERT_EQ(rig.callback.steps.size(), 2u);
    EXPECT_EQ(rig.callback.steps[0].frame, frameOf(0.25));
    EXPECT_TRUE(rig.callback.steps[0].reverse);
    EXPECT_EQ(rig.callback.steps[0].reverseStart, 0.0f);
    EXPECT_FALSE(rig.callback.steps[1].reverse);
}

TEST(CDrumKitSequencer, NegativeSlotDelayPlaysThatSlotsHitsEarly)
{
    struct Case {
        const char* name;
        int32_t stepLength;
        double position;
        int64_t frame;
    };
    // The shift is a time, so it is not scaled by the step length. At 1/8 a unit lasts two beats,
    // hence 4.0 beats for position 2.0, but still 13,230 frames less. At 0.25 the hit would fall
    // on a negative frame and is played at 0.
    const Case cases[] = {
        {"1/16", 0, 2.0, int64_t(std::floor(2.0 * kFramesPerBeat - 13230.0))},
        {"1/8", 1, 2.0, int64_t(std::floor(4.0 * kFramesPerBeat - 13230.0))},
        // Earlier than the start of a pattern that just began: at once.
        {"before the start", 0, 0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig rig;
        rig.setStepLength(c.stepLength);
        rig.sequencer.setSlotNegativeDelay(7, -300.0f);  // 13,230 frames
        rig.sequencer.addEvent(c.position, 7, 1.0f);
        // Slot 8 has no delay and serves as the control: an early hit on slot 7 must not drag
        // other slots along.
        rig.sequencer.addEvent(c.position, 8, 1.0f);
        rig.sequencer.onKeyDown(36, 1.0f);
        rig.run(frameOf(c.position + 0.1, rig.sequencer.getSpeedFactor()));
        ASSERT_EQ(rig.callback.steps.size(), 2u);
        EXPECT_EQ(rig.callback.steps[0].slot, 7);
        EXPECT_EQ(rig.callback.steps[0].frame, c.frame);
        EXPECT_EQ(rig.callback.steps[1].frame, frameOf(c.position, rig.sequencer.getSpeedFactor())) << "slot 8 on time";
    }

    // The shift follows the tempo: still 300 ms at 90 BPM.
    SequencerRig rig;
    rig.sequencer.setSlotNegativeDelay(7, -300.0f);
    rig.sequencer.setTempo(90.0f);
    rig.sequencer.setTempo(0.0f);
    rig.sequencer.setTempo(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(rig.sequencer.getTempo(), 90.0f) << "a tempo that is not positive and finite is ignored";
    EXPECT_EQ(rig.sequencer.getSlotNegativeDelay(7), -300.0f);
    // Asking for slot 12, one past the last, returns 0 rather than failing.
    EXPECT_EQ(rig.sequencer.getSlotNegativeDelay(12), 0.0f);
}

TEST(CDrumKitSequencer, EventsOutsideTheTwelveSlotsNeverFire)
{
    SequencerRig rig;
    // Such events may be stored, and setShuffle below has to cope with them as well as playback.
    // The event on slot 11 shows that the last valid slot still plays.
    rig.sequencer.addEvent(0.25, 12, 1.0f);
    rig.sequencer.addEvent(0.25, -1, 1.0f);
    rig.sequencer.addEvent(0.5, 11, 1.0f);
    rig.sequencer.setShuffle(1.0f);
    rig.sequencer.onKeyDown(36, 1.0f);
    rig.run(frameOf(1.0));
    ASSERT_EQ(rig.callback.steps.size(), 1u);
    EXPECT_EQ(rig.callback.steps[0].slot, 11);
}

TEST(CDrumKitSequencer, AnAuditionFiresAtOnceAndTellsTheListeners)
{
    SequencerRig rig;
    Listener listener;
    rig.sequencer.addListener(&listener);
    // Registering the same listener twice must not make it hear each hit twice, and the single
    // removeListener further down must be enough to silence it.
    rig.sequencer.addListener(&listener);
    DrumSeqEvent* e = rig.sequencer.addEvent(3.0, 9, 0.7f);
    // No block has been rendered yet, so a size is set by hand for the callback's check on the
    // frame offset.
    rig.callback.blockFrames = 64;
    // No key is down and the event lies at 3.0, yet it sounds immediately at offset 0 with its
    // stored velocity.
    rig.sequencer.fireEvent(e);
    ASSERT_EQ(rig.callback.steps.size(), 1u);
    EXPECT_EQ(rig.callback.steps[0].frame, 0);
    EXPECT_FLOAT_EQ(rig.callback.steps[0].velocity, 0.7f);
    EXPECT_EQ(listener.slots, std::vector<int32_t>{9}) << "told once";

    rig.sequencer.onKeyDown(36, 1.0f);
    // The run passes 3.0, so the pattern plays the same event, and listeners hear of pattern hits
    // as well as auditions.
    rig.run(frameOf(3.1));
    EXPECT_EQ(listener.slots, (std::vector<int32_t>{9, 9}));
    rig.sequencer.removeListener(&listener);
    rig.sequencer.fireEvent(e);
    EXPECT_EQ(listener.slots.size(), 2u);
}

TEST(CDrumKitSequencer, ParametersFollowTheirValuesAndModulation)
{
    SequencerRig rig;
    EXPECT_EQ(rig.sequencer.getPatternLength(), 16);
    EXPECT_EQ(rig.sequencer.getStepLength(), 0);
    EXPECT_TRUE(rig.sequencer.isEnabled());
    EXPECT_EQ(rig.sequencer.getVelocityAmount(), 1.0f);

    struct Case {
        int32_t speed;
        double factor;
    };
    // The factor gives units per beat. Straight units hold four steps and triplet units three, so
    // 1/16 runs at 1 and 1/8 at 0.5, while 1/16T needs 2: three steps in half a beat.
    for (const Case& c : {Case{0, 1.0}, Case{1, 0.5}, Case{2, 2.0}, Case{3, 1.0}, Case{4, 2.0}, Case{5, 0.25},
                          Case{6, 4.0}, Case{7, 0.5}}) {
        rig.setStepLength(c.speed);
        EXPECT_EQ(rig.sequencer.getStepLength(), c.speed);
        EXPECT_EQ(rig.sequencer.getSpeedFactor(), c.factor) << c.speed;
    }
    rig.setLength(5);
    EXPECT_EQ(rig.sequencer.getPatternLength(), 5);
    // A positive amount moves towards the top, a negative one towards the bottom.
    rig.sequencer.setModulation(CDrumKitSequencer::kLength, 1.0f, 0.0f);
    rig.sequencer.applyParameter(CDrumKitSequencer::kLength);
    EXPECT_EQ(rig.sequencer.getPatternLength(), 16);
    rig.sequencer.setModulation(CDrumKitSequencer::kLength, -1.0f, 0.0f);
    rig.sequencer.applyParameter(CDrumKitSequencer::kLength);
    EXPECT_EQ(rig.sequencer.getPatternLength(), 1);

    // The matrix reaches the four parameters as targets of "Drums|DrumSQ".
    rig.setStepLength(0);
    CModHandler handler(nullptr, nullptr);
    rig.sequencer.registerAtModMatrix(&handler);
    // The lookup is by these exact strings, including the literal (null) parts. Their order
    // matches the parameter ids and the rows of the parameter table, which the loop relies on.
    const char* const names[] = {"SEQ_Enabled", "SEQ_(null)_Length", "SEQ_(null)_Speed", "SEQ_(null)_null_Velocity"};
    for (int32_t i = 0; i < 4; ++i) {
        mod_target_t* target = handler.findTargetByName(names[i]);
        ASSERT_NE(target, nullptr) << names[i];
        EXPECT_STREQ(target->displayName, drumSequencerParameterTable()[i].nameFormat);
        EXPECT_EQ(target->moduleKind(), 1);
        EXPECT_EQ(target->moduleIndex(), 0);
        EXPECT_EQ(target->parameterId(), i);
        ASSERT_NE(target->offsets, nullptr);
    }
    // Stays at -1 if the group is not found, so a missing group fails the check instead of passing
    // as an empty one.
    int32_t members = -1;
    for (const ModGroup& group : handler.getAllTargetGroups())
        if (group.name == "Drums|DrumSQ")
            members = int32_t(group.members.size());
    EXPECT_EQ(members, 4);
    mod_target_t* speed = handler.findTargetByName("SEQ_(null)_Speed");
    // With the base value at 0, step length 6 can only come from the offset of 6/7. The callback
    // is called by hand in place of the matrix to make the sequencer take over the new values.
    speed->values[0] = 0.0f;
    speed->offsets[0] = 6.0f / 7.0f;
    speed->changeCallback(speed);
    EXPECT_EQ(rig.sequencer.getStepLength(), 6) << "the offset lands on 1/32T";
}

}  // namespace
