// The pitch and modulation-envelope preset kinds: a pitch preset saved from one module and loaded
// into another (which keeps its own time scale), the file's layout, the lowest stored envelope
// index, saving as the chosen entry, and default settings.
#include "source/editor/presets/CPitchModEnvBrowserInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "editor/presets/ModuleKindFixtures.h"
#include "framework/IPluginParameter.h"
#include "libFX/CNPointEnvelope.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/modmatrix/CModEnvelope.h"

namespace {

// Parameter kinds number the modules differently from the browser's first constructor argument:
// browser kind 9 (pitch) goes with parameter kind 2, while browser kind 10 (envelopes) also uses
// 10 here.
constexpr int32_t kPitchParameterKind = 2;
constexpr int32_t kModEnvParameterKind = 10;
// Row 11 is the one pitch row a preset load leaves alone, so the tests set it apart and skip it
// when comparing modules.
constexpr int32_t kTimeScaleRow = 11;  // "PITCH_%i_TIMESCALE"

class PitchModEnvKindTest : public testing::Test {
protected:
    Ostra::IPluginParameter* parameter(int32_t kind, int32_t module, int32_t row)
    {
        return world.core().getModuleParameter(kind, module, row);
    }
    // Reads rows 0 to count - 1 in order. The default skip of -1 matches no row, so everything is
    // kept; with count 13 and skip 11 the result has 12 values, and index 11 then holds row 12.
    // The rows asked for must exist, as the parameter pointer is used unchecked.
    std::vector<double> values(int32_t kind, int32_t module, int32_t count, int32_t skip = -1)
    {
        std::vector<double> out;
        for (int32_t row = 0; row < count; ++row)
            if (row != skip)
                out.push_back(parameter(kind, module, row)->getNormalized());
        return out;
    }
    libFX::CNPointEnvelope& pitchEnvelope(int32_t module) { return world.core().getPitchModule(module)->getEnvelope(); }
    // Flattens an envelope into text so that one string comparison covers the start level, the
    // number of points and their times and levels. std::to_string prints six decimals, so smaller
    // differences do not show.
    static std::string pointsOf(libFX::CNPointEnvelope& envelope)
    {
        std::string text = std::to_string(envelope.startLevel) + ":";
        for (int32_t i = 0; i < envelope.numPoints; ++i)
            if (const libFX::NPoint* point = envelope.getPoint(i))
                text += std::to_string(point->timeMs) + "/" + std::to_string(point->level) + " ";
        return text;
    }
    // Replaces the envelope with a three-point ramp. A level of 0.8 gives 0 at 40 ms, 0.4 at 80 ms
    // and 0.8 at 120 ms. updateAllPoints() runs once, after the last insertion.
    void shapePitch(int32_t module, float level)
    {
        libFX::CNPointEnvelope& envelope = pitchEnvelope(module);
        envelope.clearPoints();
        for (int32_t i = 0; i < 3; ++i) {
            libFX::NPoint point;
            point.timeMs = 40.0 * (i + 1);
            point.level = level * float(i) / 2.0f;
            envelope.insertPoint(-1, point);
        }
        envelope.updateAllPoints();
    }

    modulekindtest::KindWorld world;
};

TEST_F(PitchModEnvKindTest, APitchPresetFromModuleTwoLoadsIntoModuleSixWhichKeepsItsTimeScale)
{
    CPitchModEnvBrowserInterface source(9, 2, &world.core());
    // Gives each row its own value, 0.3 for row 0 up to 0.66 for row 12, so that a load that mixed
    // up rows would show. The time scale gets 0.9, far from what module 6 has.
    for (int32_t row = 0; row < 13; ++row)
        parameter(kPitchParameterKind, 2, row)->setNormalized(row == kTimeScaleRow ? 0.9 : 0.3 + 0.03 * row, 1);
    shapePitch(2, 0.8f);
    parameter(kPitchParameterKind, 6, kTimeScaleRow)->setNormalized(0.2, 1);
    // Read back instead of assuming 0.2, so that any rounding in the parameter is already part of
    // the value compared after the load.
    const double ownTimeScale = parameter(kPitchParameterKind, 6, kTimeScaleRow)->getNormalized();

    // The file: module 2's state as it is when saved, as a compressed, scrambled store.
    Core::CDataStore expected(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    // The reference store is filled from the same module state that savePreset() writes below;
    // nothing may change module 2 in between, or the byte comparison fails.
    world.core().getPitchModule(2)->saveState(&expected);
    void* data = nullptr;
    uint32_t size = 0;
    expected.save_to_memory(&data, &size);
    ASSERT_TRUE(source.savePreset("Dive", true));
    const std::string path = std::string(source.getPresetFolder()) + "Dive.pitchPreset";
    EXPECT_EQ(CQuorvel::readRegistryString("LastPitchPreset", nullptr), path);
    EXPECT_STREQ(source.getCurrentPresetName(), "Dive") << "the saved file is the current preset";
    // An assertion, because the load further down uses index 0 and relies on the saved file being
    // the first entry.
    ASSERT_EQ(source.getCurrentIndex(), 0);
    const std::vector<uint8_t> bytes = modulekindtest::fileBytes(path);
    EXPECT_EQ(bytes, std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size));
    // Guards the memcmp below, which reads four bytes.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_NE(std::memcmp(bytes.data(), "core", 4), 0) << "not the plain form";
    Core::CDataStore read(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    ASSERT_TRUE(read.load_from_file(path.c_str()));
    // A missing entry gives -1, which differs from each number expected below, so absence fails
    // the test like a wrong value does. The value is copied out with memcpy, which needs no
    // alignment of the stored bytes.
    const auto intAt = [&read](const char* folder, const char* key) {
        Core::CDataStore::Entry* entry = read.find_entry_in(folder, key, 4);
        int32_t value = -1;
        if (entry)
            std::memcpy(&value, entry->data(), 4);
        return value;
    };
    EXPECT_EQ(intAt("pitch", "pitch version"), 100);
    EXPECT_EQ(intAt("pitch", "num_params_per_pitch"), 13);
    EXPECT_EQ(intAt("pitch", "num_pitch"), 8);
    // The block is 52 bytes long: 13 parameters at 4 bytes each. Its folder carries the index of
    // the saving module, 2, so a load into module 6 has to take its data from another module's
    // folder.
    EXPECT_NE(read.find_entry_in("pitch/pitch2/parameters", "quick_load", 52), nullptr);

    CPitchModEnvBrowserInterface target(9, 6, &world.core());
    target.rescanPresets();
    // Drops the steps and messages of the set-up and the save, so that the exact lists at the end
    // hold just what loadPreset() causes.
    world.undo().clear();
    world.log().clear();
    target.loadPreset(0);
    const std::vector<double> loaded = values(kPitchParameterKind, 6, 13, kTimeScaleRow);
    const std::vector<double> stored = values(kPitchParameterKind, 2, 13, kTimeScaleRow);
    ASSERT_EQ(loaded.size(), stored.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_NEAR(loaded[i], stored[i], 1e-5) << "row " << i;  // plain values stored as floats
    // Compared exactly, unlike the other rows, because this value must not take the trip through
    // the file.
    EXPECT_DOUBLE_EQ(parameter(kPitchParameterKind, 6, kTimeScaleRow)->getNormalized(), ownTimeScale);
    EXPECT_EQ(pointsOf(pitchEnvelope(6)), pointsOf(pitchEnvelope(2)));
    EXPECT_STREQ(target.getCurrentPresetName(), "Dive");
    EXPECT_STREQ(world.core().getPitchPresetName(6), "Dive");
    EXPECT_EQ(target.getCurrentIndex(), 0);
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"Pitch preset changed"});
    world.expectMessages({Notify::PresetChanged});
}

TEST_F(PitchModEnvKindTest, AnEnvelopeFileLoadsItsLowestStoredIndexAndDefaultsResetTheEnvelope)
{
    // The two envelopes get different values in the same row, so the comparison after the load
    // tells which of them was taken.
    parameter(kModEnvParameterKind, 3, 1)->setNormalized(0.7, 1);
    parameter(kModEnvParameterKind, 5, 1)->setNormalized(0.2, 1);
    CPitchModEnvBrowserInterface kind(10, 0, &world.core());
    const std::string path = std::string(kind.getPresetFolder()) + "Two.modenvPreset";
    Core::CDataStore both(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    // Envelope 5 goes into the store before envelope 3. A loader that took the first one written
    // would give module 0 the values of 5, whereas the lowest index gives those of 3.
    world.core().getModEnvelope(5)->saveState(&both);
    world.core().getModEnvelope(3)->saveState(&both);
    ASSERT_TRUE(both.save_to_file(path.c_str()));
    // Envelope 7 is left untouched in this test and so serves as the reference for the defaults.
    const std::vector<double> fresh = values(kModEnvParameterKind, 7, 5);

    world.undo().clear();
    kind.loadPresetFile(path.c_str());
    EXPECT_EQ(values(kModEnvParameterKind, 0, 5), values(kModEnvParameterKind, 3, 5));
    EXPECT_STREQ(kind.getCurrentPresetName(), "Two");
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"ModEnv preset changed"});
    // The new name goes through to the core's name for envelope 0. It also gives the undo below a
    // name that differs from the file's.
    kind.setCurrentPresetName("Renamed");
    EXPECT_STREQ(world.core().getModEnvelopePresetName(0), "Renamed");

    world.log().clear();
    // The folder holds Two.modenvPreset but no default file, so the values have to come from the
    // init preset.
    kind.loadDefaultSettings();
    EXPECT_EQ(values(kModEnvParameterKind, 0, 5), fresh) << "the envelope's part of the init preset";
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    // The undo list was not cleared after the file load, so the step is looked up as the last one
    // instead of at index 0.
    EXPECT_EQ(world.stepName(world.steps() - 1), "ModEnv default settings");
    world.expectMessages({Notify::PresetChanged});
    world.undoLast();
    // One undo goes back to the loaded envelope and the later name "Renamed", not to the state
    // before the file was loaded.
    EXPECT_EQ(values(kModEnvParameterKind, 0, 5), values(kModEnvParameterKind, 3, 5));
    EXPECT_STREQ(world.core().getModEnvelopePresetName(0), "Renamed");
}

TEST_F(PitchModEnvKindTest, PitchDefaultsLoadTheDefaultFileWhenThereIsOne)
{
    CPitchModEnvBrowserInterface kind(9, 1, &world.core());
    parameter(kPitchParameterKind, 4, 0)->setNormalized(0.6, 1);
    // This second interface, on module 4, exists to write the default file; the one under test
    // works on module 1.
    CPitchModEnvBrowserInterface other(9, 4, &world.core());
    ASSERT_TRUE(other.savePresetFile((std::string(kind.getPresetFolder()) + "Default Preset.pitchPreset").c_str()));
    world.undo().clear();
    kind.loadDefaultSettings();
    EXPECT_DOUBLE_EQ(parameter(kPitchParameterKind, 1, 0)->getNormalized(),
                     parameter(kPitchParameterKind, 4, 0)->getNormalized());
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"Pitch default settings"});
    // The default file is on disk, yet a scan leaves it out of the list, so the count is 0.
    kind.rescanPresets();
    EXPECT_EQ(kind.getNumPresets(), 0);
}

}  // namespace
