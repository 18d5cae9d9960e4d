// Arpeggiator preset files: the data-store form written and read back, the two older chunk
// forms, and what a load stops and refreshes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CORE/CSettingStore.h"
#include "PresetFileBytes.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/GeneratorSlot.h"
#include "source/engine/arpeggiator/ArpPresetSummary.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/voice_t.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

namespace fs = std::filesystem;

namespace {

using presettest::putFloat;

// The tests work on this arpeggiator unless they pass another index; index 8 is already refused as
// out of range.
constexpr int32_t kArp = 2;
constexpr int32_t kModeParam = 5;

// Copies four bytes in the machine's own order, at any alignment. The caller must make sure that
// at + 4 lies within the vector.
void putInt(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// An old single-bank chunk of n steps: its head, then 20-byte step records.
std::vector<uint8_t> arpcChunk(int32_t n)
{
    // Five steps give 88 + 5 * 20 = 188 bytes. The zero fill also ends the texts below, which are
    // copied without their terminator.
    std::vector<uint8_t> b(size_t(88 + n * 20), 0);
    std::memcpy(b.data(), "ARPC", 4);
    putInt(b, 8, n);
    putInt(b, 12, 2);
    std::memcpy(b.data() + 16, "Down", 4);
    std::memcpy(b.data() + 48, "1/8", 3);
    putFloat(b, 84, 0.5f);
    for (int32_t h = 0; h < n; ++h) {
        // A record begins with its step number and has a float 12 bytes in. For step 4 that is
        // offsets 168 and 180.
        putInt(b, size_t(88 + h * 20), h);
        putFloat(b, size_t(88 + h * 20 + 12), 1.0f);
    }
    return b;
}

// The fixture joins a whole engine with a temporary folder for preset files. A typical test shapes
// an arpeggiator, writes a file, disturbs the state, loads the file and compares writePresetData()
// with the bytes taken earlier. The editor takes part only after openEditor(), and the destructor
// detaches the observer and closes the editor while the engine still exists.
class ArpPresetFileTest : public ::testing::Test {
protected:
    ArpPresetFileTest() : folder(testsupport::makeTemporaryFolder("arppreset")) {}
    ~ArpPresetFileTest() override
    {
        // The observer's context may be a local of the test body, which is gone by now, so it is
        // detached before the editor closes.
        editor().setRefreshObserver(nullptr, nullptr);
        editor().close();
        // The error_code form keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    CQuorvelPreset& presets() { return engine.presets(); }
    CQuorvelEditor& editor() { return *engine.core().getQuorvelEditor(); }
    CPatternArpeggiator& arp(int32_t i = kArp) { return *engine.dispatcher().getPatternArpeggiator(i); }
    std::string file(const char* name) const { return (folder / name).string(); }
    // The count keeps growing over a test, so compare it with an earlier reading when several
    // loads are made.
    int32_t arpNotices() { return testsupport::editorCalls(editor()).count(Notify::ARPChanged); }
    void openEditor() { editor().open(&parentWindow); }
    // An arpeggiator unlike the defaults, set as the host sets it: length 7, speed, octaves,
    // gate and play mode.
    void shape(int32_t i)
    {
        const struct {
            int32_t param;
            double plain;
        } values[] = {{3, 7.0}, {0, 6.0}, {1, 3.0}, {2, 0.3}, {kModeParam, 3.0}};
        for (const auto& v : values) {
            Ostra::IPluginParameter* p = engine.core().getModuleParameter(kParamKindArpeggiator, i, v.param);
            // A fatal check leaves only shape(), not the test that called it; the caller would go
            // on with a half-set arpeggiator.
            ASSERT_NE(p, nullptr);
            p->setNormalized(p->toNormalized(v.plain), 0);
        }
        // The play mode is the module's own setting; the host parameter shows it.
        presets().arpKeySettings[i].playMode = 3;
        engine.core().applyArpKeyRange(i);
        // Shows that the host parameter has reached the arpeggiator itself; later tests rely on
        // length 7 as the mark of a shaped one.
        ASSERT_EQ(arp(i).getPatternLength(), 7);
    }
    // The play mode in arpKeySettings is not written here, so a test that needs it changed sets it
    // separately.
    void reset(int32_t i)
    {
        arp(i).resetToDefaults();
        for (int32_t p = 0; p < 14; ++p)
            engine.dispatcher().setArpParam(i, p);
    }

    fs::path folder;
    enginetest::EngineTestHarness engine;
    int parentWindow = 0;
};

TEST_F(ArpPresetFileTest, TheDataStoreFormRoundTripsAnArpeggiator)
{
    shape(kArp);
    // The pattern chunk and the 14 parameter values are kept apart because a load must restore
    // both, and the play mode besides.
    const std::vector<uint8_t> chunk = arp().writePresetData();
    const std::vector<float> values(presets().arpParams[kArp], presets().arpParams[kArp] + 14);
    ASSERT_TRUE(presets().saveArpPresetFile(file("a.arp").c_str(), kArp));
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(folder / "a.arp");
    ASSERT_GE(bytes.size(), 4u);
    // A load tells the older forms by these first four bytes, so a file in the data-store form
    // must not begin with one of them.
    for (const char* older : {"ARP2", "ARPC", "ID_S"})
        EXPECT_NE(std::memcmp(bytes.data(), older, 4), 0) << "not read as " << older;

    reset(kArp);
    presets().arpKeySettings[kArp].playMode = 0;
    // If the reset had left the patterns alone, the comparison after the load would prove nothing.
    ASSERT_NE(arp().writePresetData(), chunk) << "the reset changed the patterns";
    ASSERT_TRUE(presets().loadArpPreset(file("a.arp").c_str(), kArp));
    EXPECT_EQ(arp().writePresetData(), chunk);
    EXPECT_EQ(arp().getPatternLength(), 7);
    EXPECT_EQ(presets().arpKeySettings[kArp].playMode, 3);
    EXPECT_EQ(std::vector<float>(presets().arpParams[kArp], presets().arpParams[kArp] + 14), values);
    EXPECT_EQ(arp().getKeepEnabledOnLoad(), 0) << "the flag is cleared again";

    {
        SCOPED_TRACE("the preset list reads the saved file");
        ArpPresetSummary summary;
        // The summary is read from the file by a static function, without loading it into an
        // arpeggiator.
        CPatternArpeggiator::readArpPreset(file("a.arp").c_str(), summary);
        EXPECT_EQ(summary.mode, 3);
        EXPECT_GE(summary.enabledCount, 1);
    }
    {
        SCOPED_TRACE("a file of another arpeggiator loads into this one");
        // The file is not tied to the index it was saved from: saved from 2, it gives 5 the same
        // chunk.
        reset(5);
        ASSERT_TRUE(presets().loadArpPreset(file("a.arp").c_str(), 5));
        EXPECT_EQ(arp(5).writePresetData(), chunk);
    }
    // The folder "none" does not exist, so the file cannot be created and the save reports false.
    EXPECT_FALSE(presets().saveArpPresetFile((folder / "none" / "b.arp").string().c_str(), kArp));
    EXPECT_FALSE(presets().saveArpPresetFile(file("c.arp").c_str(), 8)) << "no such arpeggiator";
}

TEST_F(ArpPresetFileTest, TheOlderChunkFormsLoadAndTellTheEditor)
{
    // The source is arpeggiator 6 while the loads go into kArp, so the expected state can only
    // come from the file.
    shape(6);
    const std::vector<uint8_t> arp2 = arp(6).writePresetData();
    CSettingStore withPreset;
    withPreset.addInt("VERSION", 1);
    // The third form is a settings block that carries the same chunk under this key.
    withPreset.addData("ARP_PRESET", arp2.data(), int32_t(arp2.size()));
    void* block = nullptr;
    int32_t blockSize = 0;
    withPreset.serialize(&block, &blockSize);
    const std::vector<uint8_t> idS(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + blockSize);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t length;
    } kRows[] = {
        {"ARP2 chunk", arp2, 7},
        {"ARPC chunk, converted", arpcChunk(5), 5},
        {"settings block holding the chunk", idS, 7},
    };
    openEditor();
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.name);
        // Clears what the previous row loaded; the first and third rows would otherwise leave the
        // same length 7 behind.
        reset(kArp);
        testsupport::writeFileBytes(folder / "old.arp", r.bytes);
        const int32_t before = arpNotices();
        ASSERT_TRUE(presets().loadArpPreset(file("old.arp").c_str(), kArp));
        EXPECT_EQ(arpNotices(), before + 1);
        EXPECT_EQ(arp().getPatternLength(), r.length);
        const std::vector<uint8_t> now = arp().writePresetData();
        ASSERT_GE(now.size(), 4u);
        // Whichever form was read, the arpeggiator writes itself out as ARP2.
        EXPECT_EQ(std::memcmp(now.data(), "ARP2", 4), 0);
        // Length 7 marks the two rows built from arp2, which must match it byte for byte. The
        // converted chunk has 5 steps and is checked only by length and form.
        if (r.length == 7) {
            EXPECT_EQ(now, arp2);
        }
    }
}

TEST_F(ArpPresetFileTest, ASettingsBlockWithoutAChunkOnlyStopsVoicesAndRefreshesTheViews)
{
    CSettingStore other;
    // A valid block with no ARP_PRESET entry: the load still returns true but finds no patterns to
    // apply.
    other.addInt("SOMETHING_ELSE", 3);
    void* block = nullptr;
    int32_t blockSize = 0;
    other.serialize(&block, &blockSize);
    testsupport::writeFileBytes(folder / "empty.arp", std::vector<uint8_t>(static_cast<uint8_t*>(block),
                                                          static_cast<uint8_t*>(block) + blockSize));

    shape(kArp);
    const std::vector<uint8_t> chunk = arp().writePresetData();
    const std::vector<float> values(presets().arpParams[kArp], presets().arpParams[kArp] + 14);
    // Activation comes before the links, because it rebuilds the routes and would set arpOn and
    // arpIndex anew.
    engine.keeper().setModuleActive(engine.dispatcher().getOscillator(0), true);
    engine.dispatcher().getGeneratorSlot(0)->arpOn = true;
    engine.dispatcher().getGeneratorSlot(0)->arpIndex = kArp;
    voice_t* onArp = engine.startNote(0, 60, 32);

    openEditor();
    std::set<Ostra::IPluginParameter*> refreshed;
    // The observer is a plain function with a context pointer, so the lambda captures nothing and
    // gets the set through the context.
    editor().setRefreshObserver(
        [](void* context, Ostra::IPluginParameter* p) { static_cast<std::set<Ostra::IPluginParameter*>*>(context)->insert(p); },
        &refreshed);
    ASSERT_TRUE(presets().loadArpPreset(file("empty.arp").c_str(), kArp));
    EXPECT_EQ(arp().writePresetData(), chunk);
    EXPECT_EQ(std::vector<float>(presets().arpParams[kArp], presets().arpParams[kArp] + 14), values);
    // No ARPChanged is sent, since the patterns stayed the same; the refreshes below are separate
    // from that notice.
    EXPECT_EQ(arpNotices(), 0);
    EXPECT_EQ(onArp->finished, 1) << "the generator on this arpeggiator stopped";
    // A set holds a pointer at most once, so this shows that each of the 14 parameters was
    // refreshed, not how often.
    for (int32_t p = 0; p < 14; ++p)
        EXPECT_EQ(refreshed.count(engine.core().getModuleParameter(kParamKindArpeggiator, kArp, p)), 1u) << p;
}

TEST_F(ArpPresetFileTest, OnlyActiveGeneratorsOnThisArpeggiatorStop)
{
    shape(kArp);
    ASSERT_TRUE(presets().saveArpPresetFile(file("a.arp").c_str(), kArp));
    // A voice stops only if its generator is active, plays through an arpeggiator and is linked to
    // the loaded one. Rows 1 to 3 each break one of these conditions, and row 0 meets them all.
    const struct {
        int32_t generator;
        bool active;
        int32_t arp;
        bool on;
        int32_t finished;
    } kRows[] = {
        {0, true, kArp, true, 1},
        {1, true, 3, true, 0},      // another arpeggiator
        {2, true, kArp, false, 0},  // not playing through an arpeggiator
        {3, false, kArp, true, 0},  // inactive
    };
    // Activation rebuilds the routes, which set the arpeggiator links: those come afterwards.
    for (const auto& r : kRows)
        engine.keeper().setModuleActive(engine.dispatcher().getOscillator(r.generator), r.active);
    std::vector<voice_t*> voices;
    for (const auto& r : kRows) {
        engine.dispatcher().getGeneratorSlot(r.generator)->arpOn = r.on;
        engine.dispatcher().getGeneratorSlot(r.generator)->arpIndex = r.arp;
        // Voices are kept in row order, so index i below matches kRows[i].
        voices.push_back(engine.startNote(r.generator, 60 + r.generator, 32));
    }
    ASSERT_TRUE(presets().loadArpPreset(file("a.arp").c_str(), kArp));
    for (size_t i = 0; i < voices.size(); ++i)
        EXPECT_EQ(voices[i]->finished, kRows[i].finished) << "generator " << kRows[i].generator;
}

TEST_F(ArpPresetFileTest, AFileWithoutBytesIsRefusedAndChangesNothing)
{
    shape(kArp);
    const std::vector<uint8_t> chunk = arp().writePresetData();
    engine.keeper().setModuleActive(engine.dispatcher().getOscillator(0), true);
    engine.dispatcher().getGeneratorSlot(0)->arpOn = true;
    engine.dispatcher().getGeneratorSlot(0)->arpIndex = kArp;
    // This voice meets the conditions under which a successful load stops it, so finding it
    // unfinished shows that the refusal comes before voices are stopped.
    voice_t* voice = engine.startNote(0, 60, 32);
    testsupport::writeFileBytes(folder / "zero.arp", {});
    // An empty file, a missing one and a folder in place of a file are refused alike.
    for (const std::string& path : {file("zero.arp"), file("absent.arp"), folder.string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(presets().loadArpPreset(path.c_str(), kArp));
        EXPECT_EQ(arp().writePresetData(), chunk);
        EXPECT_EQ(voice->finished, 0);
    }
    EXPECT_FALSE(presets().loadArpPreset(file("zero.arp").c_str(), 8));
}

}  // namespace
