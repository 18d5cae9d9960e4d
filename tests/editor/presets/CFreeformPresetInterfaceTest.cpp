// The freeform and resampler preset kind: files the oscillator writes and reads back, the chosen
// entry remembered per oscillator (none until chosen), and the default settings of both modes:
// the freeform tables cleared, the resampler's default file or the built-in init envelope.
#include "source/editor/presets/CFreeformPresetInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "editor/presets/ModuleKindFixtures.h"
#include "framework/IPluginParameter.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace {

// The oscillator rows each mode's file carries.
const std::vector<int32_t> kFreeformRows = {136, 137, 138, 118, 119};
// Both lists are kept apart because one oscillator carries both sets of rows, while a file
// restores those of its own mode.
const std::vector<int32_t> kResamplerRows = {127, 128, 121, 122, 123, 124, 125, 129, 130};

// One interface per mode, both starting on oscillator 0 and moved to others with setOscillator.
// The world is declared first, so it is built before the interfaces that use its core and
// destroyed after them.
class FreeformKindTest : public testing::Test {
protected:
    FreeformKindTest() : freeform(0), resampler(1)
    {
        // The slash is added because tests build file paths by appending the name directly to
        // getPresetFolder().
        freeform.setPresetFolder((CQuorvel::getContentPath(9) + "/").c_str());
        resampler.setPresetFolder((CQuorvel::getContentPath(10) + "/").c_str());
        freeform.setOscillator(0, &world.core());
        resampler.setOscillator(0, &world.core());
    }
    COscillator& osc(int32_t i) { return *world.dispatcher().getOscillator(i); }
    Ostra::IPluginParameter* parameter(int32_t o, int32_t row) { return world.core().getModuleParameter(3, o, row); }
    std::vector<double> values(int32_t o, const std::vector<int32_t>& rows)
    {
        std::vector<double> out;
        for (int32_t row : rows)
            out.push_back(parameter(o, row)->getNormalized());
        return out;
    }
    void setAll(int32_t o, const std::vector<int32_t>& rows, double value)
    {
        for (int32_t row : rows)
            parameter(o, row)->setNormalized(value, 1);
    }
    // What the oscillator's writer of the mode gives now.
    std::vector<uint8_t> written(int32_t o, int32_t mode)
    {
        // Bytes are compared with the preset file, so the store needs the same compress and
        // scramble flags the file is written with.
        Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        // Mode 0 writes the freeform chunk and any other value the envelope sequencer, matching
        // the 0 and 1 given to the two interfaces.
        if (mode == 0)
            osc(o).saveFreeformChunk(&store);
        else
            osc(o).saveEnvelopeSequencer(&store);
        void* data = nullptr;
        uint32_t size = 0;
        store.save_to_memory(&data, &size);
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }

    modulekindtest::KindWorld world;
    CFreeformPresetInterface freeform;
    CFreeformPresetInterface resampler;
};

TEST_F(FreeformKindTest, TheChosenEntryIsRememberedPerOscillator)
{
    // Walks all eight oscillators through one interface, to show that none starts with an entry.
    for (int32_t o = 0; o < 8; ++o) {
        freeform.setOscillator(o, &world.core());
        EXPECT_EQ(freeform.getCurrentIndex(), -1) << "nothing chosen yet for oscillator " << o;
    }
    freeform.setOscillator(0, &world.core());
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(freeform.savePreset(name, true));
    freeform.rescanPresets();
    // Third of A, B and C, so index 2 belongs to oscillator 0 from now on.
    freeform.loadPreset(2);
    EXPECT_EQ(freeform.getCurrentIndex(), 2);
    freeform.setOscillator(1, &world.core());
    EXPECT_EQ(freeform.getCurrentIndex(), -1);
    // Chosen while oscillator 1 is attached; the switches back and forth below must find 2 and 0
    // again, each with its own oscillator.
    freeform.selectPreset("A", true);
    EXPECT_EQ(freeform.getCurrentIndex(), 0);
    freeform.setOscillator(0, &world.core());
    EXPECT_EQ(freeform.getCurrentIndex(), 2);
    freeform.setOscillator(1, &world.core());
    EXPECT_EQ(freeform.getCurrentIndex(), 0);
}

TEST_F(FreeformKindTest, EachModesFileIsTheOscillatorsOwnStoreAndLoadsBack)
{
    // One table row per mode, so the same steps run for both file kinds; the trace names the row
    // when a check fails.
    struct Row {
        const char* name;
        CFreeformPresetInterface* kind;
        int32_t mode;
        const std::vector<int32_t>* rows;
        const char* extension;
    };
    for (const Row& row : {Row{"freeform", &freeform, 0, &kFreeformRows, ".qvf"},
                           Row{"resampler", &resampler, 1, &kResamplerRows, ".qvr"}}) {
        SCOPED_TRACE(row.name);
        setAll(0, *row.rows, 0.8);
        // Read back from the parameters instead of assuming 0.8, so the exact comparisons below
        // hold even if a parameter rounds what it is given.
        const std::vector<double> saved = values(0, *row.rows);
        ASSERT_TRUE(row.kind->savePreset("Shape", true));
        const std::string path = std::string(row.kind->getPresetFolder()) + "Shape" + row.extension;
        // Must be checked before the rows are changed, because written() serializes the oscillator
        // as it stands now.
        EXPECT_EQ(modulekindtest::fileBytes(path), written(0, row.mode)) << "the oscillator's writer, compressed and scrambled";

        setAll(0, *row.rows, 0.1);
        row.kind->rescanPresets();
        world.undo().clear();
        world.log().clear();
        row.kind->loadPreset(0);
        EXPECT_EQ(values(0, *row.rows), saved);
        EXPECT_EQ(row.kind->getCurrentIndex(), 0);
        EXPECT_STREQ(row.kind->getCurrentPresetName(), "Shape");
        // Unlike the arpeggiator and chorder kinds, a load here is not recorded for undo.
        EXPECT_EQ(world.steps(), 0) << "no undo steps";
        world.expectMessages({Notify::PresetChanged, Notify::OscFreeformChanged});

        // Another oscillator takes the file with its parameters.
        row.kind->setOscillator(5, &world.core());
        // The interface now points at oscillator 5, which the test has not written, so the saved
        // values can reach it only from the file.
        row.kind->loadPreset(0);
        EXPECT_EQ(values(5, *row.rows), saved);
        row.kind->setOscillator(0, &world.core());

        // Bytes that are no data store leave the oscillator alone.
        const std::string junk = std::string(row.kind->getPresetFolder()) + "Junk" + row.extension;
        modulekindtest::writeText(junk, "no store here");
        // Neither the saved 0.8 nor the 0.1 used earlier, so a partial load would show against
        // these values.
        setAll(0, *row.rows, 0.3);
        const std::vector<double> kept = values(0, *row.rows);
        world.log().clear();
        row.kind->loadPresetFile(junk.c_str());
        EXPECT_EQ(values(0, *row.rows), kept);
        EXPECT_EQ(world.log().count(Notify::OscFreeformChanged), 0);
    }
}

TEST_F(FreeformKindTest, FreeformDefaultsClearTheTablesAndKeepNameAndEntry)
{
    CWaveTableProcessor& tables = *osc(0).tableProcessor;
    // Filled with a value other than zero, so the check for zeros proves that the defaults cleared
    // the table.
    std::fill(std::begin(tables.workWave), std::end(tables.workWave), 0.5f);
    freeform.setCurrentPresetName("Drawn");
    world.log().clear();
    freeform.loadDefaultSettings();
    EXPECT_TRUE(std::all_of(std::begin(tables.workWave), std::end(tables.workWave), [](float x) { return x == 0.0f; }));
    // Only the tables are reset: the name set by hand stays, where other kinds show "Default
    // Preset".
    EXPECT_STREQ(freeform.getCurrentPresetName(), "Drawn");
    EXPECT_EQ(freeform.getCurrentIndex(), -1);
    world.expectMessages({Notify::PresetChanged});
    // Loading a file sends this message along with PresetChanged; clearing to defaults sends
    // PresetChanged without it.
    EXPECT_EQ(world.log().count(Notify::OscFreeformChanged), 0);
}

TEST_F(FreeformKindTest, ResamplerDefaultsLoadTheDefaultFileElseTheBuiltInInitEnvelope)
{
    // Oscillator 7 is never written in this test, so its rows stand for the state the built-in
    // init envelope should give.
    const std::vector<double> fresh = values(7, kResamplerRows);
    setAll(0, kResamplerRows, 0.9);
    // Makes sure oscillator 0 has really moved away from the fresh state before the defaults are
    // asked for.
    ASSERT_NE(values(0, kResamplerRows), fresh);
    world.log().clear();
    resampler.loadDefaultSettings();
    EXPECT_EQ(values(0, kResamplerRows), fresh) << "the built-in init envelope";
    world.expectMessages({Notify::PresetChanged});

    setAll(3, kResamplerRows, 0.6);
    resampler.setOscillator(3, &world.core());
    // savePresetFile writes the attached oscillator, hence the switch to 3 before it and back to 0
    // before loading.
    ASSERT_TRUE(resampler.savePresetFile((std::string(resampler.getPresetFolder()) + "Default Preset.qvr").c_str()));
    const std::vector<double> stored = values(3, kResamplerRows);
    resampler.setOscillator(0, &world.core());
    resampler.loadDefaultSettings();
    // The values now follow the file, although the same call gave the init envelope when no file
    // was there.
    EXPECT_EQ(values(0, kResamplerRows), stored) << "the default file";
}

}  // namespace
