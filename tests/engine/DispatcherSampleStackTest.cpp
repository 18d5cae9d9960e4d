/*
 * Loads samples into the four-slot stacks of the oscillators through the dispatcher and checks
 * that three holders stay in step: the dispatcher's records, the oscillator's slots and the pool's
 * reference counts. A second group hands out, frees and clears the gain entries of send routes and
 * removes a send from the route tables. The last tests play notes and measure what is heard. Tests
 * that render advance the engine's sub-block counter before each 64-frame block, and those that
 * play several notes render the release out before the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/SampleFolderSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/CMultiSample.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/FXTestEffects.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;

namespace {

void writeFile(const std::filesystem::path& path, const filestest::Bytes& bytes)
{
    // Binary mode keeps bytes that look like line ends unchanged on platforms that translate them.
    // The stream closes when the function returns, so the file is complete before anything loads
    // it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A temporary folder with two tones and an engine for each test. The folder is initialised first
// because the constructor body writes into it, and the destructor body removes it while the engine
// still exists, since members are destroyed after the body has run.
class DispatcherSampleStack : public ::testing::Test {
protected:
    DispatcherSampleStack() : folder(testsupport::makeTemporaryFolder("qv-stack"))
    {
        first = (folder / "first.wav").string();
        second = (folder / "second.wav").string();
        // The two files differ in path, pitch and length, so the pool keeps an entry for each.
        writeFile(first, filestest::pcm16Wav({testsupport::sine(440.0, 44100.0, 2000, 0.5f)}, 44100));
        writeFile(second, filestest::pcm16Wav({testsupport::sine(220.0, 44100.0, 3000, 0.5f)}, 44100));
    }
    ~DispatcherSampleStack() override { std::filesystem::remove_all(folder); }

    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }
    CSamplePool& pool() { return *engine.core().getSamplePool(); }
    // The references the pool holds for the file, counted by sharing it once more.
    int32_t referencesOf(const std::string& path)
    {
        // For a readable file the pool does not hold, the probe loads it, reports 1 - 1 = 0 and
        // removes it again, so 0 means that nobody holds it. -1 means the file could not be loaded
        // at all.
        SamplePoolEntry* probe = pool().loadSample(path.c_str(), "probe", false, -1, -1);
        if (!probe)
            return -1;
        const int32_t held = probe->refCount - 1;
        // Taken and given back under the same name, so the count the test sees afterwards is the
        // one from before the probe.
        pool().releaseSample(probe, "probe");
        return held;
    }
    // Shortens the dispatcher's call to what the tests vary. Kind 0, the default, leaves the
    // generator mode as it is.
    Core::CResult load(int32_t slot, const std::string& path, int32_t stackSlot, int32_t kind = 0)
    {
        return dispatcher().loadSample(slot, path.c_str(), stackSlot, false, -1, -1, kind);
    }

    std::filesystem::path folder;
    std::string first;
    std::string second;
    EngineTestHarness engine;
};

TEST_F(DispatcherSampleStack, LoadingOverAHeldSampleReleasesTheOldOneOnce)
{
    ASSERT_EQ(load(0, first, 1).code, 0);
    CMultiSample* held = dispatcher().getStackSample(0, 1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->path, first);
    EXPECT_EQ(referencesOf(first), 1);

    // The same file again: the pool shares the entry, and the slot still holds one reference.
    ASSERT_EQ(load(0, first, 1).code, 0);
    // The same pointer and a count of 1 show that one reference was gained and one given back. A
    // count of 2 would be a leak, and 0 would leave the slot pointing at a freed sample.
    EXPECT_EQ(dispatcher().getStackSample(0, 1), held);
    EXPECT_EQ(referencesOf(first), 1);

    ASSERT_EQ(load(0, second, 1).code, 0);
    EXPECT_EQ(dispatcher().getStackSample(0, 1)->path, second);
    EXPECT_EQ(referencesOf(first), 0) << "freed: nobody holds it";
    // The probe for the first file has loaded and dropped it again by now, so the single entry
    // left is the second file.
    EXPECT_EQ(pool().getNumEntries(), 1);

    dispatcher().releaseSample(0, 1);
    EXPECT_EQ(dispatcher().getStackSample(0, 1), nullptr);
    EXPECT_EQ(pool().getNumEntries(), 0);
}

TEST_F(DispatcherSampleStack, AFailedLoadKeepsTheSlotsSample)
{
    // Two ways to fail: an error whose text comes from the pool, and an extension that is turned
    // down with the dispatcher's own message. Neither file exists in the folder.
    struct Case {
        const char* name;
        std::string path;
        std::string message;  // empty: the reader's own
    } const cases[] = {
        {"missing chord pack", (folder / "missing.gtr").string(), ""},
        {"refused extension", (folder / "song.mp3").string(), "cannot load sample " + (folder / "song.mp3").string()},
    };
    // The slot is filled first, because the test is about what a failure leaves behind and an
    // empty slot could not show a loss.
    ASSERT_EQ(load(2, first, 0).code, 0);
    CMultiSample* held = dispatcher().getStackSample(2, 0);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Core::CResult result = load(2, row.path, 0);
        EXPECT_EQ(result.code, 1);
        // The message must equal the pool's and must not be empty, since two empty strings would
        // also compare equal.
        if (row.message.empty()) {
            EXPECT_EQ(result.message, pool().getLastResult().message);
            EXPECT_FALSE(result.message.empty());
        } else {
            EXPECT_EQ(result.message, row.message);
        }
        // Both matter: the slot still points at the old sample, and the reference behind that
        // pointer has not been given back.
        EXPECT_EQ(dispatcher().getStackSample(2, 0), held);
        EXPECT_EQ(referencesOf(first), 1);
    }
}

TEST_F(DispatcherSampleStack, AClearAfterAFailedLoadSucceedsAndEmptiesTheSlot)
{
    ASSERT_EQ(load(1, first, 3).code, 0);
    ASSERT_NE(load(1, (folder / "missing.gtr").string(), 3).code, 0);
    ASSERT_NE(pool().getLastResult().code, 0) << "the failure is still the pool's last result";
    // A null path means "empty this slot". Its result has to be its own success; passing on the
    // pool's last result would report the failure of the load before it.
    const Core::CResult cleared = dispatcher().loadSample(1, nullptr, 3, false, -1, -1, 0);
    EXPECT_EQ(cleared.code, 0);
    EXPECT_EQ(dispatcher().getStackSample(1, 3), nullptr);
    EXPECT_EQ(pool().getNumEntries(), 0);
}

TEST_F(DispatcherSampleStack, KindsTwoAndThreeChooseTheSampleAndGranularModes)
{
    struct Case {
        int32_t kind;
        int32_t mode;
    } const cases[] = {{2, 1}, {3, 2}, {0, 2}, {2, 1}, {1, 1}};
    // The rows share one oscillator and their order counts: kind 0 is run in mode 2 and kind 1 in
    // mode 1, and each must leave the mode that the row before it set.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.kind);
        ASSERT_EQ(load(4, first, 0, row.kind).code, 0);
        EXPECT_EQ(engine.oscillator(4).generatorMode, row.mode);
    }
}

TEST_F(DispatcherSampleStack, EmptyingASlotKeepsTheModeAndCompactionKeepsTheRecordsWithTheOscillator)
{
    ASSERT_EQ(load(3, first, 0, 2).code, 0);
    ASSERT_EQ(load(3, first, 1, 2).code, 0);
    ASSERT_EQ(load(3, second, 2, 2).code, 0);
    COscillator& osc = engine.oscillator(3);
    // The pointer is taken before the compaction, so the test can follow this very sample from
    // slot 2 to slot 1.
    CMultiSample* moved = osc.stackSlots[2];
    // Kind 3 would select mode 2 if a sample were loaded. With a null path the slot is just
    // emptied, and mode 1 from the loads above stays.
    ASSERT_EQ(dispatcher().loadSample(3, nullptr, 1, false, -1, -1, 3).code, 0);
    EXPECT_EQ(osc.generatorMode, 1) << "an emptied slot changes no generator, whatever the kind";
    // Two calls are needed: the oscillator closes the gap in its own slots, then the dispatcher
    // moves its records the same way. With the first alone, the dispatcher would still list the
    // moved sample under slot 2.
    osc.compactStackSlots();
    dispatcher().compactStackSamples(3);
    ASSERT_EQ(osc.stackSlots[1], moved);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(dispatcher().getStackSample(3, k), osc.stackSlots[k]) << k;
    // A load into the freed slot hands back nothing the oscillator still plays.
    ASSERT_EQ(load(3, first, 2, 2).code, 0);
    // With a stale record the load into slot 2 would have released the second file there, although
    // the oscillator now plays it from slot 1, and the count would be 0.
    EXPECT_EQ(referencesOf(second), 1) << "slot 1 still holds the moved sample";
    EXPECT_NE(osc.stackSlots[1]->getZone(60, 1.0f, 0.0f), nullptr);
}

TEST_F(DispatcherSampleStack, SlotsOutsideTheStackLoadNothing)
{
    // The first two rows leave the eight oscillators on either side, the last two the four stack
    // slots.
    struct Case {
        int32_t slot;
        int32_t stackSlot;
    } const cases[] = {{8, 0}, {-1, 0}, {0, 4}, {0, -1}};
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.slot << "/" << row.stackSlot);
        // Kind 2 would switch the oscillator to mode 1, so the mode of 0 checked after the loop
        // shows that a refused load stops before that step.
        const Core::CResult result = load(row.slot, first, row.stackSlot, 2);
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.message, "cannot load sample " + first);
        const Core::CResult user = dispatcher().loadUserSample(row.slot, row.stackSlot, nullptr, "user", false, 2);
        EXPECT_EQ(user.code, 1);
        EXPECT_EQ(user.message, "cannot load user sample");
        EXPECT_EQ(pool().getNumEntries(), 0);
    }
    EXPECT_EQ(engine.oscillator(0).generatorMode, 0) << "nothing changed the oscillator";

    // Buffers handed over with a refused user sample are freed all the same (the leak check
    // sees them otherwise).
    sample_zone_t handed{};
    handed.numFrames = 64;
    handed.sampleRate = 44100.0f;
    // Left and right get a buffer each, because both are handed over and freed separately. The
    // test itself does not free them.
    handed.left = allocPaddedFloatBuffer(64);
    handed.right = allocPaddedFloatBuffer(64);
    EXPECT_EQ(dispatcher().loadUserSample(8, 0, &handed, "user", true, 2).code, 1);

    // Releases clamp the stack slot and ignore generator slots outside 0..8.
    ASSERT_EQ(load(0, first, 3).code, 0);
    // 9 and -1 are outside the generator slots and must release nothing, not even by being clamped
    // to a valid slot.
    dispatcher().releaseSample(9, 3);
    dispatcher().releaseSample(-1, 3);
    EXPECT_EQ(pool().getNumEntries(), 1);
    // Stack slot 7 is clamped to 3, so this empties the slot filled above. Loading is stricter:
    // there a stack slot of 4 is refused.
    dispatcher().releaseSample(0, 7);
    EXPECT_EQ(dispatcher().getStackSample(0, 3), nullptr);
    EXPECT_EQ(pool().getNumEntries(), 0);
}

TEST_F(DispatcherSampleStack, UserSamplesComeFromTheirRecordAndAMissingOneEmptiesTheSlot)
{
    std::vector<float> data = testsupport::sine(100.0, 44100.0, 500, 0.25f);
    sample_zone_t record{};
    // Both channels point at the same vector. The record is passed with false, so the vector keeps
    // its memory; handing it over would free storage that the vector frees as well.
    record.left = data.data();
    record.right = data.data();
    record.numFrames = uint32_t(data.size());
    record.sampleRate = 44100.0f;
    record.rootKey = 60;
    ASSERT_EQ(dispatcher().loadUserSample(3, 2, &record, "user.wav", false, 3).code, 0);
    CMultiSample* user = dispatcher().getStackSample(3, 2);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->zones.size(), 1u);
    EXPECT_EQ(user->zones[0]->numFrames, 500u);
    EXPECT_NEAR(user->zones[0]->left[25], data[25], 1e-6f);
    // Kind 3 selects mode 2 for user samples just as it does for files.
    EXPECT_EQ(engine.oscillator(3).generatorMode, 2);

    // Unlike a failed file load, which keeps the old sample, a missing user record reports an
    // error and still empties the slot.
    const Core::CResult missing = dispatcher().loadUserSample(3, 2, nullptr, "user.wav", false, 0);
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.message, "cannot load user sample");
    EXPECT_EQ(dispatcher().getStackSample(3, 2), nullptr);
    EXPECT_EQ(pool().getNumEntries(), 0);
}

// ---- Route-gain entries and sends ------------------------------------------------------------

TEST_F(DispatcherSampleStack, RouteGainEntriesAreHandedOutUntilAllTwentyAreUsed)
{
    for (int32_t kind : {3, 4}) {
        SCOPED_TRACE(kind);
        // A valid owner for each kind: kind 3 has eight owners and kind 4 twelve. The checks at
        // the end use 8 and 12, the first ones past each range.
        const int32_t owner = kind == 3 ? 5 : 11;
        int64_t id = -1;
        for (int32_t n = 0; n < CModuleDispatcher::kNumRouteGains; ++n) {
            mod_target_t* target = dispatcher().allocateSendRoute(kind, owner, &id);
            ASSERT_NE(target, nullptr);
            // Ids start at 100, so the twenty entries run from 100 to 119 in the order they are
            // handed out.
            EXPECT_EQ(id, 100 + n);
            // Marking an entry that is already in use changes nothing and gives back the same
            // target, so an id is enough to find its gain again.
            EXPECT_EQ(target, dispatcher().setSendRouteActive(kind, owner, int32_t(id), true));
        }
        // Set to -1 first, so that the 0 expected after a refusal must have been written by the
        // call.
        id = -1;
        EXPECT_EQ(dispatcher().allocateSendRoute(kind, owner, &id), nullptr);
        EXPECT_EQ(id, 0);

        // Freed entries are handed out again, lowest first.
        dispatcher().updateSendRoute(kind, owner, 107, false);
        dispatcher().updateSendRoute(kind, owner, 103, false);
        // 107 was freed before 103, yet 103 comes back: the search runs from the lowest id and not
        // in the order of freeing.
        EXPECT_NE(dispatcher().allocateSendRoute(kind, owner, &id), nullptr);
        EXPECT_EQ(id, 103);
        // After the reset all entries of this owner are free, so the numbering starts again at
        // 100.
        dispatcher().resetSendRoutes(kind, owner, false);
        EXPECT_NE(dispatcher().allocateSendRoute(kind, owner, &id), nullptr);
        EXPECT_EQ(id, 100);
    }
    int64_t id = -1;
    EXPECT_EQ(dispatcher().allocateSendRoute(5, 0, &id), nullptr);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(dispatcher().allocateSendRoute(3, 8, &id), nullptr);
    EXPECT_EQ(dispatcher().allocateSendRoute(4, 12, &id), nullptr);
}

TEST_F(DispatcherSampleStack, IdsOutsideTheEntriesNameNothing)
{
    // One below the first id and one above the last, 100 + 20 = 120.
    for (int32_t id : {99, 120}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(dispatcher().setSendRouteActive(3, 0, id, true), nullptr);
    }
    int64_t first = 0;
    ASSERT_NE(dispatcher().allocateSendRoute(3, 0, &first), nullptr);
    EXPECT_EQ(first, 100) << "the rejected ids marked nothing used";
    // Freeing an unknown id must not touch an entry either. 100 stays in use, so the next
    // allocation has to be 101.
    dispatcher().updateSendRoute(3, 0, 99, true);
    int64_t next = 0;
    dispatcher().allocateSendRoute(3, 0, &next);
    EXPECT_EQ(next, 101);
}

TEST_F(DispatcherSampleStack, ClearingASendRouteTakesTheMatrixSlotsToItsGain)
{
    CModHandler& matrix = engine.matrix();
    int64_t id = 0;
    mod_target_t* gain = dispatcher().allocateSendRoute(3, 2, &id);
    ASSERT_NE(gain, nullptr);
    // This entry is claimed by its id instead of being allocated in turn. It serves as the
    // neighbour whose matrix slot must survive the clearing.
    mod_target_t* other = dispatcher().setSendRouteActive(3, 2, 110, true);
    const int32_t source = matrix.findSourceIndexByName("MMX_STATIC_100");
    ASSERT_GE(source, 0);
    mod_source_t* staticSource = matrix.getSourceEntry(source)->record;
    matrix.addRoute(staticSource, gain, 0);
    matrix.addRoute(staticSource, other, 0);
    // Counts the matrix slots that lead to one target, compared by address.
    auto slotsTo = [&](const mod_target_t* target) {
        int32_t n = 0;
        for (int32_t s = 0; s < matrix.getNumSlots(); ++s)
            n += matrix.getSlot(s)->target == target ? 1 : 0;
        return n;
    };
    ASSERT_EQ(slotsTo(gain), 1);
    // Put to 0 by hand, so that the 1 expected after the clearing must have been written by it.
    matrix.findTargetEntry(gain)->inactive = 0;

    dispatcher().updateSendRoute(3, 2, id, false);
    EXPECT_EQ(slotsTo(gain), 1) << "without clearing, the matrix keeps its slot";
    // The call before freed the entry, so it is marked as used again and the second variant starts
    // from the same state.
    dispatcher().setSendRouteActive(3, 2, int32_t(id), true);
    dispatcher().updateSendRoute(3, 2, id, true);
    EXPECT_EQ(slotsTo(gain), 0);
    EXPECT_EQ(slotsTo(other), 1);
    EXPECT_EQ(matrix.findTargetEntry(gain)->inactive, 1);
    int64_t again = 0;
    dispatcher().allocateSendRoute(3, 2, &again);
    EXPECT_EQ(again, id) << "the entry is free again";
}

// An effect in a send's slot: it measures the energy of what the send gives it and answers silence.
class SendInputMeter : public CInsertFX {
public:
    // A running sum of squares over both channels, added to on each call until the test sets it
    // back to zero.
    double energy = 0.0;

    // The output is overwritten with silence, so the send returns nothing to the mix and a note
    // heard in the test has come by the direct path.
    void process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames) override
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i) {
                energy += double(inputs[c][i]) * inputs[c][i];
                outputs[c][i] = 0.0f;
            }
    }
    void createEditor() override {}
    const char* getName() override { return "Send input meter"; }
    float* getParameter(int32_t /*index*/) override { return nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
};

TEST_F(DispatcherSampleStack, RemovingASendRetiresItsRoutesAndTheNoteNoLongerReachesIt)
{
    route_t* table = engine.core().getRouteTable(3, 0);
    route_t* drums = engine.core().getRouteTable(4, 6);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(drums, nullptr);
    auto sendRoute = [](int32_t send, float level) {
        // Zero-initialised first, so fields not named here hold 0 instead of whatever was on the
        // stack.
        route_t r{};
        r.kind = kRouteSend;
        r.index = send;
        r.flag.on = 1;
        r.level = level;
        return r;
    };
    // The two sends go in front of the routes the table already has, while the drum route is
    // appended after the last one in use. Removal therefore has to find its targets at different
    // places.
    insertRouteEntry(table, 0, sendRoute(2, 1.0f));
    insertRouteEntry(table, 1, sendRoute(1, 0.5f));
    insertRouteEntry(drums, countRoutes(drums), sendRoute(2, 0.7f));
    dispatcher().rebuildRoutingTable();

    // The raw pointer is kept to read the energy. It is valid as long as the effect sits in the
    // slot, which is the case for the whole test.
    auto* meter = new SendInputMeter;  // the slot owns it
    fxtest::placeEffect(*dispatcher().getFXManager(), CFXManager::kSendRack, 2, meter, 5);
    float storage[CModuleDispatcher::kNumChannels][64] = {};
    float* destinations[CModuleDispatcher::kNumChannels];
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
        destinations[c] = storage[c];
    auto render = [&](int32_t blocks) {
        // Each run starts from zero, so the second one does not carry the energy of the first.
        meter->energy = 0.0;
        for (int32_t b = 0; b < blocks; ++b) {
            ++*engine.core().getSubBlockCounter();
            dispatcher().renderBlock(destinations, 64);
        }
        return meter->energy;
    };
    // The note is held through both runs. The silence at the send after the removal is therefore
    // not due to the note having ended.
    dispatcher().noteOn(69, 1.0f, 0, 0);
    EXPECT_GT(render(20), 1.0) << "the held note feeds send 2";

    dispatcher().removeSendFromAllRoutes(2);
    // Stops at the end marker or at the last usable row, so whatever lies behind the end marker is
    // not counted.
    auto sendsTo = [](const route_t* t, int32_t send) {
        int32_t n = 0;
        for (int32_t r = 0; r < kRouteTableUsed && t[r].kind != kRouteEnd; ++r)
            n += t[r].kind == kRouteSend && t[r].index == send ? 1 : 0;
        return n;
    };
    EXPECT_EQ(sendsTo(table, 2), 0);
    EXPECT_EQ(sendsTo(drums, 2), 0);
    EXPECT_EQ(sendsTo(table, 1), 1) << "sends to other effects stay";
    // Exactly zero, with no allowance for a tail: the running note must lose its send, not just
    // the next note.
    EXPECT_EQ(render(20), 0.0) << "nothing reaches send 2 any more";
    // The storage holds the last block rendered. Two frames are added up, so that one zero
    // crossing does not look like silence.
    EXPECT_GT(std::abs(storage[0][10]) + std::abs(storage[0][40]), 0.0f) << "the note still sounds";
}

// The retired form itself (the rebuild's normalisation drops placeholders again).
TEST(RetireSendRoutes, SendsToTheBusBecomePlaceholdersWithGainPointTwo)
{
    route_t table[kRouteTableCapacity] = {};
    // Rows 1 and 4 have index 2 as well but are an amp and an output. Matching by index alone
    // would retire them too, so the kind has to be compared first.
    const int32_t kinds[] = {kRouteSend, kRouteAmp, kRouteSend, kRouteSend, kRouteOutput};
    const int32_t indexes[] = {2, 2, 1, 2, 2};
    for (int32_t r = 0; r < 5; ++r) {
        table[r].kind = kinds[r];
        table[r].index = indexes[r];
        table[r].flag.on = 1;
        table[r].level = 0.9f;
    }
    EXPECT_TRUE(retireSendRoutes(table, 2));
    for (int32_t r : {0, 3}) {
        EXPECT_EQ(table[r].kind, kRoutePlaceholder) << r;
        EXPECT_EQ(table[r].index, 0) << r;
        EXPECT_FLOAT_EQ(table[r].level, 0.2f) << r;
        // The placeholder stays switched on; its kind, index and level are what change.
        EXPECT_EQ(table[r].flag.on, 1) << r;
    }
    EXPECT_EQ(table[1].kind, kRouteAmp);
    EXPECT_EQ(table[2].kind, kRouteSend);
    EXPECT_EQ(table[2].index, 1);
    EXPECT_FLOAT_EQ(table[2].level, 0.9f);
    EXPECT_EQ(table[4].kind, kRouteOutput);
    // The result tells whether anything was changed. The first call left no send to bus 2, so the
    // second has nothing to do.
    EXPECT_FALSE(retireSendRoutes(table, 2));
}

}  // namespace

namespace {

// A sample loaded into the stack sounds through the next note at the zone's pitch; released,
// the next note no longer plays it.
TEST_F(DispatcherSampleStack, ALoadedSampleSoundsThroughTheNextNote)
{
    const std::string tone = (folder / "tone.wav").string();
    // At 441 Hz a period is 100 frames, so 44100 frames hold 441 whole periods and a loop from 0
    // to 44099 joins without a step that would disturb the measured tone.
    writeFile(tone, filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, 44100, 0.5f)}, 44100, 0, 44099));
    float storage[CModuleDispatcher::kNumChannels][64] = {};
    float* destinations[CModuleDispatcher::kNumChannels];
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
        destinations[c] = storage[c];
    // Plays one note and returns the part to be measured. 96 blocks give 6144 frames; the first
    // 2048 are dropped to leave out the start of the note, and 4096 remain.
    auto playNote = [&]() {
        std::vector<float> out;
        dispatcher().noteOn(60, 1.0f, 0, 0);
        for (int32_t b = 0; b < 96; ++b) {
            ++*engine.core().getSubBlockCounter();
            dispatcher().renderBlock(destinations, 64);
            out.insert(out.end(), storage[0], storage[0] + 64);
        }
        dispatcher().noteOff(60, 0, 0);
        // 400 blocks, about 0.58 seconds, let the release run out, so the second note is not
        // measured together with the rest of the first.
        for (int32_t b = 0; b < 400; ++b) {
            ++*engine.core().getSubBlockCounter();
            dispatcher().renderBlock(destinations, 64);
        }
        return std::vector<float>(out.begin() + 2048, out.end());
    };
    ASSERT_EQ(load(0, tone, 0, 2).code, 0);
    const double loaded = testsupport::toneAmplitude(playNote(), 441.0, 44100.0);
    dispatcher().releaseSample(0, 0);
    const double released = testsupport::toneAmplitude(playNote(), 441.0, 44100.0);
    EXPECT_GT(loaded, 0.01) << "the sample's 441 Hz";
    // Measured against the loaded level: at most one percent of the tone may remain once the
    // sample is released.
    EXPECT_LT(released, loaded * 0.01);
}

}  // namespace

namespace {

// A sample without a loop, held well past its end, falls silent once it has played out.
TEST_F(DispatcherSampleStack, AnUnloopedSampleHeldPastItsEndFallsSilent)
{
    // A tenth of a second at 44100, short enough for a held note to run far past the end in each
    // row.
    constexpr int32_t kLength = 4410;
    const std::string tone = (folder / "short.wav").string();
    const std::string looped = (folder / "looped.wav").string();
    writeFile(tone, filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, kLength, 0.5f)}, 44100));
    writeFile(looped, filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, kLength, 0.5f)}, 44100, 1000, 3999));
    float storage[CModuleDispatcher::kNumChannels][64] = {};
    float* destinations[CModuleDispatcher::kNumChannels];
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
        destinations[c] = storage[c];
    // Sets a parameter of oscillator 0 by its normalized value.
    auto setParameter = [&](int32_t index, float normalized) {
        engine.core().getModuleParameter(3, 0, index)->setNormalized(normalized, 0);
    };
    struct Row {
        const char* name;
        int32_t key;
        bool secondSlot;
        bool unison;
        bool loopSwitchedOff;
        // The default lets the rows without oversampling leave this field out.
        bool oversampled = false;
    };
    const Row rows[] = {
        {"one slot at the root key", 60, false, false, false},
        {"an octave up", 72, false, false, false},
        {"an octave down", 48, false, false, false},
        {"two slots", 60, true, false, false},
        {"unison", 60, false, true, false},
        {"a loop switched off", 60, false, false, true},
        {"oversampled", 60, false, false, false, true},
        {"two slots oversampled", 60, true, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(load(0, row.loopSwitchedOff ? looped : tone, 0, 2).code, 0);
        if (row.secondSlot) {
            ASSERT_EQ(load(0, tone, 1, 2).code, 0);
        }
        if (row.loopSwitchedOff) {
            // A sample without zones becomes a null pointer here, so the assertion below reports
            // it instead of the test reading past an empty vector.
            sample_zone_t* zone = dispatcher().getStackSample(0, 0)->zones.empty() ? nullptr : dispatcher().getStackSample(0, 0)->zones[0];
            ASSERT_NE(zone, nullptr);
            // The file carries a loop from 1000 to 3999. Clearing the flag in the zone is followed
            // by passing the zone on to the oscillator's slot 0, so that the slot's settings match
            // it.
            zone->loopEnabled = 0;
            engine.oscillator(0).updateStackSlotSettings(0, zone);
        }
        // Oversampling and the two parameters below are written in each row, on or off, because
        // the rows share one engine and would otherwise inherit the settings of the row before.
        engine.oscillator(0).setFmOversampling(row.oversampled);
        setParameter(38, row.unison ? 1.0f : 0.0f);
        setParameter(41, row.unison ? 1.0f : 0.0f);
        std::vector<float> out;
        dispatcher().noteOn(row.key, 1.0f, 0, 0);
        // 6 x 4410 / 64 is 413 blocks, or 26432 frames. Even an octave down, where the sample
        // lasts 8820 frames, the note is held for about three times its length.
        for (int32_t b = 0; b < 6 * kLength / 64; ++b) {
            ++*engine.core().getSubBlockCounter();
            dispatcher().renderBlock(destinations, 64);
            out.insert(out.end(), storage[0], storage[0] + 64);
        }
        dispatcher().noteOff(row.key, 0, 0);
        for (int32_t b = 0; b < 400; ++b) {
            ++*engine.core().getSubBlockCounter();
            dispatcher().renderBlock(destinations, 64);
        }
        // Slot 0 is replaced by the next row's load, but slot 1 is not, so it has to be emptied
        // here or later rows would play two slots.
        if (row.secondSlot)
            dispatcher().releaseSample(0, 1);
        // An octave up the sample is over after 2205 frames, so a window that ends at 2048 lies
        // inside the sound in each row. The first 256 frames leave out the attack.
        const std::vector<float> playing(out.begin() + 256, out.begin() + 2048);
        // Played at half speed the sample lasts twice as long; then a block of slack.
        const std::vector<float> after(out.begin() + 2 * kLength + 256, out.end());
        EXPECT_GT(testsupport::peak(playing), 0.01f) << "the sample plays";
        EXPECT_LT(testsupport::peak(after), 1e-4f) << "nothing after its end";
    }
}

}  // namespace
