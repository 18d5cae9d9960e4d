/*
 * Checks which note the arpeggiator plays next in its modes, with the keys set by hand and no
 * clock or audio involved. The tests that ask for notes fill an ArpTestOwner through prepare and
 * then query its mode state one call at a time; the advance flag decides whether a call moves on
 * or reads the current place again. The note follows from the held keys, the index and the octave
 * together, so the reset has to come before the first note is asked for. Random mode also draws on
 * a generator outside the owner, which its test seeds itself.
 */
#include "source/engine/arpeggiator/CArpModeState.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <vector>

#include "source/engine/wavetable/CrtRand.h"
#include "support/engine/ArpTestOwner.h"

using enginetest::ArpTestOwner;

namespace {

// The owner's order: reset in the mode it had, then the new mode and its own reset.
void prepare(ArpTestOwner& owner, int32_t mode, int32_t octaves, std::initializer_list<int32_t> keys)
{
    owner.keys.setKeys(keys);
    CArpModeState& state = owner.modeState;
    state.setOctaves(octaves);
    state.setMode(mode);
    // The reset comes last, so that the walk begins with keys, octave count and mode in place:
    // Down over 60, 64, 67 in two octaves has to begin at 67 + 12 = 79.
    state.reset();
}

// After a reset, the first call without advance, every later one with it.
std::vector<int32_t> play(CArpModeState& state, int32_t count)
{
    std::vector<int32_t> notes;
    for (int32_t i = 0; i < count; ++i)
        notes.push_back(state.nextNote(nullptr, i > 0));
    return notes;
}

// The longer lists run past the end of the pattern, so the wrap is checked as well as the walk: Up
// over 60, 64, 67 in two octaves plays six notes and the seventh is 60 again. Order keeps the
// press order inside each octave, so 67, 60 goes on with 79, 72, while Chords given 64, 60 starts
// at the lower key. Alternate2 comes back to the lowest key on every second note.
TEST(CArpModeState, SequencesByMode)
{
    struct Row {
        const char* name;
        int32_t mode;
        int32_t octaves;
        std::initializer_list<int32_t> keys;  // in press order
        std::vector<int32_t> notes;
    };
    const Row rows[] = {
        {"Up, two octaves", CArpModeState::kUp, 2, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 60, 64}},
        {"Down, two octaves", CArpModeState::kDown, 2, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 79, 76}},
        {"Alternate, ends not repeated", CArpModeState::kAlternate, 1, {60, 64, 67}, {60, 64, 67, 64, 60, 64, 67, 64}},
        {"Alternate2 over four keys", CArpModeState::kAlternate2, 1, {60, 64, 67, 71},
         {60, 71, 60, 64, 60, 71, 60, 67, 60, 71, 60, 64}},
        {"Order, by press order", CArpModeState::kOrder, 1, {67, 60, 64}, {67, 60, 64, 67, 60}},
        {"Order, two octaves", CArpModeState::kOrder, 2, {67, 60}, {67, 60, 79, 72, 67}},
        {"Chords walks up", CArpModeState::kChords, 1, {64, 60}, {60, 64, 60}},
        {"Up with octaves 0 gives one octave", CArpModeState::kUp, 0, {60, 64}, {60, 64, 60, 64}},
        {"Up with octaves 1 gives one octave", CArpModeState::kUp, 1, {60, 64}, {60, 64, 60, 64}},
        // Modes outside the list play as Up: as stored, an unknown mode name reads as -1.
        {"mode -1 plays as Up", -1, 2, {60, 64}, {60, 64, 72, 76, 60}},
        {"mode 9 plays as Up", 9, 2, {60, 64}, {60, 64, 72, 76, 60}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        prepare(owner, row.mode, row.octaves, row.keys);
        EXPECT_EQ(play(owner.modeState, static_cast<int32_t>(row.notes.size())), row.notes);
    }
}

// Down is stored first so that a replaced mode can be told from an ignored one: a setter that
// dropped 8 or -1 would leave Down in place. Chords at the end shows that a mode inside the range
// is kept as given.
TEST(CArpModeState, OutOfRangeModesAreStoredAsUp)
{
    for (const int32_t mode : {-1, 8, 9, 1000}) {
        SCOPED_TRACE(mode);
        ArpTestOwner owner;
        owner.modeState.setMode(CArpModeState::kDown);
        owner.modeState.setMode(mode);
        EXPECT_EQ(owner.modeState.getMode(), CArpModeState::kUp);
    }
    ArpTestOwner owner;
    owner.modeState.setMode(CArpModeState::kChords);
    EXPECT_EQ(owner.modeState.getMode(), CArpModeState::kChords);
}

// Without advance a call is a read that can be repeated: 60 twice, one move to 64 at index 1, then
// 64 again.
TEST(CArpModeState, FirstCallWithoutAdvanceStays)
{
    ArpTestOwner owner;
    prepare(owner, CArpModeState::kUp, 1, {60, 64, 67});
    CArpModeState& state = owner.modeState;
    EXPECT_EQ(state.nextNote(nullptr, false), 60);
    EXPECT_EQ(state.nextNote(nullptr, false), 60);
    EXPECT_EQ(state.nextNote(nullptr, true), 64);
    EXPECT_EQ(state.nextNote(nullptr, false), 64);
    EXPECT_EQ(state.getIndex(), 1);
}

// The owner's keys carry their note number over 127 as velocity, so a velocity read back names the
// key it came from.
TEST(CArpModeState, NotesReportTheirKeysVelocity)
{
    ArpTestOwner owner;
    prepare(owner, CArpModeState::kOrder, 1, {67, 60});
    float velocity = -1.0f;
    EXPECT_EQ(owner.modeState.nextNote(&velocity, false), 67);
    EXPECT_FLOAT_EQ(velocity, 67.0f / 127.0f);
    EXPECT_EQ(owner.modeState.nextNote(&velocity, true), 60);
    EXPECT_FLOAT_EQ(velocity, 60.0f / 127.0f);
}

// Poly hands back a shift in semitones, not a note, so none of the held 60, 64, 67 appears in the
// result. No key has velocity -1; finding it unchanged shows that the pointer was not written.
TEST(CArpModeState, PolyGivesOctaveOffsetsWithoutVelocity)
{
    ArpTestOwner owner;
    prepare(owner, CArpModeState::kPoly, 3, {60, 64, 67});
    std::vector<int32_t> offsets;
    float velocity = -1.0f;
    for (int32_t i = 0; i < 5; ++i)
        offsets.push_back(owner.modeState.nextNote(&velocity, true));
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 12, 24, 0, 12}));
    EXPECT_EQ(velocity, -1.0f);
}

// The reverse modes turn the octave round at both ends; a single key steps back one octave,
// two or more play the end octave twice (their notes turn round as well).
TEST(CArpModeState, ReverseModesWalkTheOctaves)
{
    struct Row {
        const char* name;
        int32_t mode;
        std::initializer_list<int32_t> keys;
        std::vector<int32_t> octaves;
    };
    const Row rows[] = {
        {"Alternate, one key", CArpModeState::kAlternate, {60}, {1, 2, 3, 2, 1, 2, 3, 2}},
        {"Alternate, two keys", CArpModeState::kAlternate, {60, 64}, {1, 2, 3, 3, 2, 1, 1, 2}},
        {"Alternate2, one key", CArpModeState::kAlternate2, {60}, {1, 2, 3, 2, 1, 2, 3, 2}},
        {"Alternate2, two keys", CArpModeState::kAlternate2, {60, 64}, {1, 2, 3, 3, 2, 1, 1, 2}},
        {"Up starts again at the bottom", CArpModeState::kUp, {60, 64}, {1, 2, 3, 1, 2, 3, 1, 2}},
        {"Down starts again at the top", CArpModeState::kDown, {60, 64}, {3, 2, 1, 3, 2, 1, 3, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        prepare(owner, CArpModeState::kUp, 3, row.keys);  // octave 1, as the owner leaves it
        owner.modeState.setMode(row.mode);
        owner.modeState.reset();
        std::vector<int32_t> octaves;
        // stepOctave returns semitones, so 0, 12 and 24 become octaves 1, 2 and 3. The first call
        // after the reset already gives the start of the walk, 1 for Up and 3 for Down.
        for (size_t i = 0; i < row.octaves.size(); ++i)
            octaves.push_back(owner.modeState.stepOctave() / 12 + 1);
        EXPECT_EQ(octaves, row.octaves);
    }
}

TEST(CArpModeState, AlternateOverOneKeyWalksTheOctavesThroughItsNotes)
{
    ArpTestOwner owner;
    prepare(owner, CArpModeState::kAlternate, 3, {60});
    EXPECT_EQ(play(owner.modeState, 6), (std::vector<int32_t>{60, 72, 84, 72, 60, 72}));
}

TEST(CArpModeState, RandomRepeatsFromAResetGeneratorWithinKeysAndOctaves)
{
    const std::set<int32_t> lower = {50, 60, 64, 67};
    // No key plus 12 equals another key here, so a note stands for one key and one octave. With 52
    // and 64 both held, a 64 could be either, and the velocity check below could not tell.
    const std::set<int32_t> allowed = {50, 60, 64, 67, 62, 72, 76, 79};  // the keys in two octaves
    std::vector<int32_t> runs[2];
    for (std::vector<int32_t>& run : runs) {
        crtSeedRand(1);
        ArpTestOwner owner;
        prepare(owner, CArpModeState::kRandom, 2, {64, 50, 67, 60});
        float velocity = -1.0f;
        for (int32_t i = 0; i < 200; ++i) {
            const int32_t note = owner.modeState.nextNote(&velocity, true);
            EXPECT_TRUE(allowed.count(note)) << note;
            // 72 is not a held key, so it goes back to 60 and the velocity expected is 60 / 127:
            // the octave shift leaves the velocity alone.
            const int32_t key = lower.count(note) ? note : note - 12;
            EXPECT_FLOAT_EQ(velocity, static_cast<float>(key) / 127.0f);
            run.push_back(note);
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Both octaves and every key turn up.
    EXPECT_EQ(std::set<int32_t>(runs[0].begin(), runs[0].end()), allowed);
    // The draws above moved the generator on, so it is seeded again for whatever runs next in this
    // process.
    crtSeedRand(1);
}

// With no key the call returns 0 even when told to advance. 0 is also a valid key number, so the
// return value alone does not say that nothing was held.
TEST(CArpModeState, NoHeldKeyGivesNoteZeroAndMovesNothing)
{
    ArpTestOwner owner;
    prepare(owner, CArpModeState::kUp, 2, {});
    float velocity = -1.0f;
    EXPECT_EQ(owner.modeState.nextNote(&velocity, true), 0);
    EXPECT_EQ(velocity, -1.0f);
    EXPECT_EQ(owner.modeState.getIndex(), 0);
    EXPECT_EQ(owner.modeState.getOctave(), 1);
}

}  // namespace
