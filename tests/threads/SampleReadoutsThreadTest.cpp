// The readouts of the granular and drum-kit views: a reader beside the writer sees each record
// whole (a grain list and its count, a window position and its grains, twelve cursors and a
// play line from one publication, never parts of two), and the render leaves in them what its
// last block left in the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/DisplayReadouts.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/SideThreadRounds.h"
#include "support/TestSupport.h"
#include "support/engine/DrumKitSamples.h"
#include "support/engine/MidiRecords.h"

namespace {

// A grain list whose every value tells the publication it came from.
void fillGrains(GranularDisplayValues& values, uint32_t serial)
{
    // Every fifth serial is a silent record: serial 10 gives no grains and a window position of
    // -1, while serial 7 sounds with its window at 0.007.
    values.sounding = serial % 5 != 0;
    // The remainder runs from 0 to kMaxGrains inclusive, so both an empty list and a full one come
    // up among the sounding records.
    values.grainCount = values.sounding ? int32_t(serial % (GranularDisplayValues::kMaxGrains + 1)) : 0;
    values.windowPosition = values.sounding ? float(serial % 1000) / 1000.0f : -1.0f;
    for (int32_t i = 0; i < GranularDisplayValues::kMaxGrains; ++i) {
        GranularDisplayValues::Grain& grain = values.grains[i];
        const bool running = i < values.grainCount;
        // Values below 65536 are exact in a float, so the check can compare positions with == and
        // turn one back into an integer.
        grain.position = running ? float(serial % 65536) : 0.0f;
        grain.age = running ? float(i) : 0.0f;
        // The added 1 keeps a running grain's length above 0, which leaves 0 to mark an unused
        // entry.
        grain.length = running ? int32_t(serial % 65536) + 1 : 0;
        grain.pitch = running ? float(serial % 24) - 12.0f : 0.0f;
        grain.shape = running ? 0.5f : 0.0f;
    }
}

// Rebuilds from the record itself what fillGrains would have written and compares, so the reader
// needs no word from the writer about which serial it got.
bool grainsAreWhole(const GranularDisplayValues& values)
{
    if (!values.sounding)
        return values.grainCount == 0 && values.windowPosition == -1.0f;
    // The count is checked before it bounds the loops below, so a bad one cannot lead past the
    // array.
    if (values.grainCount < 0 || values.grainCount > GranularDisplayValues::kMaxGrains)
        return false;
    // Every running grain, and the window, from the publication whose count this is.
    const auto serial = uint32_t(values.grains[0].position);
    for (int32_t i = 0; i < values.grainCount; ++i) {
        const GranularDisplayValues::Grain& grain = values.grains[i];
        if (grain.position != values.grains[0].position || grain.length != int32_t(serial) + 1 ||
            grain.age != float(i) || grain.shape != 0.5f)
            return false;
    }
    // Entries past the count must be cleared; a length left there would come from another
    // publication with a longer list.
    for (int32_t i = values.grainCount; i < GranularDisplayValues::kMaxGrains; ++i)
        if (values.grains[i].length != 0)
            return false;
    // A sounding record can have no grains, when the serial is a multiple of kMaxGrains + 1 but
    // not of 5. Its first position is then 0 and tells no serial, so the window is not compared.
    return values.grainCount == 0 || values.windowPosition == float(serial % 1000) / 1000.0f;
}

// Ties each field to the serial: 7 gives slot positions 7, 8, 9 and so on, a playing sequencer and
// position 1.75. Quarters are exact in a double, so the check can use ==.
DrumKitDisplayValues cursorsOf(uint32_t serial)
{
    DrumKitDisplayValues values;
    for (int32_t slot = 0; slot < DrumKitDisplayValues::kSlots; ++slot)
        values.slotPlayPositions[slot] = int32_t(serial) + slot;
    values.sequencerPlaying = serial % 2 == 1;
    values.sequencerPosition = double(serial) / 4.0;
    return values;
}

// Takes slot 0's position as the serial and expects the other fields to follow from it.
bool cursorsAreWhole(const DrumKitDisplayValues& values)
{
    const int32_t serial = values.slotPlayPositions[0];
    for (int32_t slot = 1; slot < DrumKitDisplayValues::kSlots; ++slot)
        if (values.slotPlayPositions[slot] != serial + slot)
            return false;
    return values.sequencerPlaying == (serial % 2 == 1) && values.sequencerPosition == double(serial) / 4.0;
}

}  // namespace

TEST(SampleReadoutsThread, AReaderBesideTheWriterSeesWholeGrainListsAndCursors)
{
    auto readouts = std::make_unique<DisplayReadouts>();
    {
        auto none = std::make_unique<GranularDisplayValues>();
        EXPECT_FALSE(readouts->readGranular(3, *none)) << "nothing published yet";
        DrumKitDisplayValues noCursors;
        EXPECT_FALSE(readouts->readDrumKit(noCursors));
    }

    // 20001 leaves 1 when divided by 5 and is odd, so the last record of the first round sounds
    // and has its sequencer playing.
    constexpr int32_t kWrites = 20001;
    std::atomic<bool> written{false};
    std::atomic<int32_t> grainReads{0}, cursorReads{0};
    // Past that count the writes go on, a whole cycle of the serials' values at a time, until the
    // reader has read both records: the last one is always like the first count's last.
    constexpr int32_t kCycle = 10 * (GranularDisplayValues::kMaxGrains + 1);
    // Not atomic: the writer alone touches it while it runs, and this thread reads it only after
    // the join.
    uint32_t lastSerial = 0;
    std::thread writer([&] {
        auto values = std::make_unique<GranularDisplayValues>();
        // The read counts are looked at only between rounds, so a round is never cut short and
        // lastSerial ends on a whole number of cycles past kWrites. As kCycle is a multiple of 2,
        // 5 and kMaxGrains + 1, the last record keeps the same parity, sounding state and grain
        // count.
        for (int32_t round = 0; testsupport::roundsGoOnBeside(round, 1, grainReads) ||
                                testsupport::roundsGoOnBeside(round, 1, cursorReads);
             ++round)
            for (int32_t write = 0; write < (round == 0 ? kWrites : kCycle); ++write) {
                ++lastSerial;
                fillGrains(*values, lastSerial);
                readouts->publishGranular(3, *values);
                // The grains and the cursors are separate publications, so a reader may get them
                // from different serials; each is therefore checked only against itself.
                readouts->publishDrumKit(cursorsOf(lastSerial));
            }
        written = true;
    });
    auto read = std::make_unique<GranularDisplayValues>();
    int64_t torn = 0;
    while (!written.load()) {
        if (readouts->readGranular(3, *read)) {
            ++grainReads;
            torn += grainsAreWhole(*read) ? 0 : 1;
        }
        DrumKitDisplayValues cursors;
        if (readouts->readDrumKit(cursors)) {
            ++cursorReads;
            torn += cursorsAreWhole(cursors) ? 0 : 1;
        }
    }
    writer.join();

    EXPECT_GT(grainReads.load(), 0) << "the threads met";
    EXPECT_GT(cursorReads.load(), 0);
    EXPECT_EQ(torn, 0) << "reads made of two publications";
    ASSERT_TRUE(readouts->readGranular(3, *read));
    auto lastWritten = std::make_unique<GranularDisplayValues>();
    fillGrains(*lastWritten, lastSerial);
    // With no grains both first positions would be 0 and comparing them below would prove nothing.
    ASSERT_GT(lastWritten->grainCount, 0);
    EXPECT_EQ(read->grainCount, lastWritten->grainCount) << "the last publication stays";
    EXPECT_EQ(read->grains[0].position, lastWritten->grains[0].position);
    EXPECT_TRUE(grainsAreWhole(*read));
    DrumKitDisplayValues last;
    ASSERT_TRUE(readouts->readDrumKit(last));
    EXPECT_EQ(last.slotPlayPositions[0], int32_t(lastSerial));
    EXPECT_FALSE(readouts->readGranular(2, *read)) << "another oscillator's record stays unpublished";
}

// Follows the question asked before publishing: an oscillator making grains is wanted each time,
// one that is not only while its last published record still sounds, so that an empty record can
// replace it.
TEST(SampleReadouts, AnOscillatorIsPublishedOnceMoreAfterItStopsMakingGrains)
{
    auto readouts = std::make_unique<DisplayReadouts>();
    auto values = std::make_unique<GranularDisplayValues>();
    EXPECT_TRUE(readouts->wantsGranular(0, true));
    EXPECT_FALSE(readouts->wantsGranular(0, false)) << "nothing to take away";
    // Serial 7 is not a multiple of 5, so this record sounds.
    fillGrains(*values, 7);
    readouts->publishGranular(0, *values);
    EXPECT_TRUE(readouts->wantsGranular(0, false)) << "its grains must go";
    // What was published is remembered per oscillator; oscillator 0's grains do not make
    // oscillator 1 wanted.
    EXPECT_FALSE(readouts->wantsGranular(1, false));
    *values = GranularDisplayValues();
    readouts->publishGranular(0, *values);
    EXPECT_FALSE(readouts->wantsGranular(0, false));
    EXPECT_FALSE(readouts->wantsGranular(-1, true));
    // Valid indices end at kOscillators - 1; outside them the answer is false even for an
    // oscillator said to make grains.
    EXPECT_FALSE(readouts->wantsGranular(DisplayReadouts::kOscillators, true));
}

TEST(SampleReadouts, TheRenderLeavesTheGrainsAndCursorsOfItsLastBlock)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("sample-readouts");
    {
        std::vector<float> left(44100), right(44100);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 100.0));
        float* channels[2] = {left.data(), right.data()};
        const std::string wav = (folder / "grains.wav").string();
        Core::writeWavStereo16(wav.c_str(), channels, 44100, 44100.0f, nullptr, 0);
        ASSERT_EQ(core.getPresetHolder()->loadOscillatorSample(0, wav.c_str(), 0, -1, -1, 3).code, 0);
        core.getOscillator(0)->setGeneratorMode(2);
    }
    core.getDrumKitModule()->setSlotSample(0, enginetest::sineDrumSample(0.3f, 22050));
    // Both readers are held to the end of the test, so the readouts are watched during every block
    // rendered below.
    const ReadoutReader grainReader = core.getDisplayReadouts().watchGranular(0);
    const ReadoutReader cursorReader = core.getDisplayReadouts().watchDrumKit();

    Ostra::MidiList keys{enginetest::midi(0, 0x90, 60, 100)};
    core.processMidi(keys);
    enginetest::HostBlocks host(256);
    for (int32_t b = 0; b < 20; ++b)
        host.process(core, 256);
    // Started only now, two blocks or 512 frames before the read, so that the slot is still
    // playing when its cursor is looked at.
    ASSERT_NE(core.previewDrumSlot(0), nullptr);
    host.process(core, 256);
    host.process(core, 256);

    auto grains = std::make_unique<GranularDisplayValues>();
    // No block is rendered between this read and the comparisons, so the engine still stands where
    // the last block left it and the values can be matched directly.
    ASSERT_TRUE(core.getDisplayReadouts().readGranular(0, *grains));
    COscillator& oscillator = *core.getOscillator(0);
    // The published list is that of the newest voice, so the comparison needs the same voice's
    // grain engine.
    const CGrainEngine* grainEngine = oscillator.getVoiceGrainEngine(oscillator.getNewestVoiceOrNone());
    ASSERT_NE(grainEngine, nullptr);
    EXPECT_TRUE(grains->sounding);
    EXPECT_GT(grains->grainCount, 0);
    EXPECT_EQ(grains->grainCount, grainEngine->countActiveGrains());
    EXPECT_FLOAT_EQ(grains->windowPosition, grainEngine->getWindowPosition());
    for (int32_t i = 0; i < grains->grainCount; ++i) {
        EXPECT_GT(grains->grains[i].length, 0);
        // A grain whose age has reached its length is over and must not be listed.
        EXPECT_LT(grains->grains[i].age, float(grains->grains[i].length));
        EXPECT_GE(grains->grains[i].shape, 0.0f);
        EXPECT_LE(grains->grains[i].shape, 1.0f);
    }
    DrumKitDisplayValues cursors;
    ASSERT_TRUE(core.getDisplayReadouts().readDrumKit(cursors));
    EXPECT_GT(cursors.slotPlayPositions[0], 0) << "the previewed slot plays";
    EXPECT_EQ(cursors.slotPlayPositions[0], core.getDrumKitModule()->getSlotPlayPosition(0));
    // Slot 1 was given no sample here and was not previewed; -1 means no cursor.
    EXPECT_EQ(cursors.slotPlayPositions[1], -1);

    // Out of the granular mode, the next block takes the grains away.
    oscillator.setGeneratorMode(0);
    // One block is enough: the last record sounded, so the oscillator is published once more, now
    // empty.
    host.process(core, 256);
    // The read still succeeds, since the record is emptied and not withdrawn.
    ASSERT_TRUE(core.getDisplayReadouts().readGranular(0, *grains));
    EXPECT_FALSE(grains->sounding);
    EXPECT_EQ(grains->grainCount, 0);

    std::error_code error;
    // The error_code overload keeps a failed clean-up from throwing out of the test.
    std::filesystem::remove_all(folder, error);
}
