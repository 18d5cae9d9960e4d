// The arpeggiator preset kind: save, load through the list, rename and default settings, with the
// arpeggiator's pattern, the shown name, the chosen entry, the undo step and the message each
// gives.
#include "source/editor/presets/CArpBrowserInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Controls/Merra_CTextEdit.h"
#include "editor/UndoHandlerFixtures.h"
#include "editor/presets/ModuleKindFixtures.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/ArpPresetSummary.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"

namespace {

using modulekindtest::arpPatternText;

// Each test gets a fresh world and builds its own preset interface on one arpeggiator number, so
// that arpeggiator can be compared with others the interface was not given.
class ArpKindTest : public testing::Test {
protected:
    CPatternArpeggiator& arp(int32_t i) { return *world.dispatcher().getPatternArpeggiator(i); }
    // Start and note vary while length and velocity stay fixed. The event goes under index 0, the
    // one clearEvents(0) empties and summary.banks[0] counts.
    void addEvent(int32_t i, double ppq, int32_t note) { undohandlertest::addEditorArpEvent(arp(i), 0, ppq, 1.0, note, 0.8f); }

    modulekindtest::KindWorld world;
};

TEST_F(ArpKindTest, ASavedPresetLoadsBackThroughTheListAndUndoes)
{
    CArpBrowserInterface kind(2, &world.core());
    addEvent(2, 0.0, 60);
    addEvent(2, 2.0, 67);
    // The pattern as text, taken before saving, is the reference for both the load and the redo
    // below.
    const std::string saved = arpPatternText(arp(2));
    ASSERT_TRUE(kind.savePreset("Bass", true));
    const std::string path = std::string(kind.getPresetFolder()) + "Bass.arpPreset";
    EXPECT_EQ(CQuorvel::readRegistryString("LastArpPreset", nullptr), path);
    ASSERT_NE(kind.getLastPresetPath(), nullptr);
    EXPECT_EQ(std::string(kind.getLastPresetPath()), path);

    // The module's own reader finds the two events in the file.
    ArpPresetSummary summary;
    CPatternArpeggiator::readArpPreset(path.c_str(), summary);
    EXPECT_EQ(summary.banks[0].size(), 2u);

    // Pattern and name are both changed, so the load has to bring back each of them and the undo
    // has something different to return to.
    arp(2).getPattern().clearEvents(0);
    arp(2).presetName() = "Before";
    const std::string cleared = arpPatternText(arp(2));
    kind.rescanPresets();
    ASSERT_EQ(kind.getNumPresets(), 1);
    // Emptied right before the load, so the step count and the messages checked afterwards come
    // from the load alone.
    world.undo().clear();
    world.log().clear();
    kind.loadPreset(0);
    EXPECT_EQ(arpPatternText(arp(2)), saved);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Bass");
    EXPECT_EQ(arp(2).presetName(), "Bass") << "the holder keeps the name";
    EXPECT_EQ(kind.getCurrentIndex(), 0);
    ASSERT_EQ(world.steps(), 1);
    EXPECT_EQ(world.stepName(0), "Arp preset changed");
    world.expectMessages({Notify::ARPPresetChanged});
    // The test writes to neither 5 nor 6, so their texts agree as long as the load stays with
    // arpeggiator 2.
    EXPECT_EQ(arpPatternText(arp(5)), arpPatternText(arp(6))) << "the other arpeggiators are untouched";

    // One undo has to take back pattern and name together, as the load recorded a single step for
    // both.
    world.undoLast();
    EXPECT_EQ(arpPatternText(arp(2)), cleared);
    EXPECT_EQ(arp(2).presetName(), "Before");
    world.redoNext();
    EXPECT_EQ(arpPatternText(arp(2)), saved);
    EXPECT_EQ(arp(2).presetName(), "Bass");

    // Renames the chosen entry's file on disk: the old path disappears, and the entry keeps index
    // 0 as the only one in the list.
    kind.renamePreset("Lead");
    EXPECT_TRUE(std::filesystem::exists(std::string(kind.getPresetFolder()) + "Lead.arpPreset"));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(kind.getCurrentIndex(), 0);
    EXPECT_STREQ(kind.getPresetName(0), "Lead");
}

TEST_F(ArpKindTest, DefaultSettingsWithAndWithoutTheDefaultFile)
{
    CArpBrowserInterface kind(0, &world.core());
    addEvent(0, 1.0, 62);
    arp(0).presetName() = "Lead";
    const std::string edited = arpPatternText(arp(0));

    // No default file exists in the folder yet, so this first call takes the path without one.
    world.undo().clear();
    world.log().clear();
    kind.loadDefaultSettings();
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    ASSERT_EQ(world.steps(), 1);
    EXPECT_EQ(world.stepName(0), "Arp. default settings");
    world.expectMessages({Notify::ARPPresetChanged});
    world.undoLast();
    EXPECT_EQ(arp(0).presetName(), "Lead");
    EXPECT_EQ(arpPatternText(arp(0)), edited);

    // A default file holding another pattern and another name: loaded, shown as "Default Preset",
    // never listed.
    addEvent(4, 3.0, 48);
    // A name other than "Default Preset", to show that the displayed name does not come from the
    // arpeggiator that wrote the file.
    arp(4).presetName() = "Stored";
    ASSERT_TRUE(world.presets().saveArpPresetFile((std::string(kind.getPresetFolder()) + "Default Preset.arpPreset").c_str(), 4));
    kind.loadDefaultSettings();
    // Arpeggiator 4 still holds what was written to the file, so it serves as the expected
    // pattern.
    EXPECT_EQ(arpPatternText(arp(0)), arpPatternText(arp(4)));
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    kind.rescanPresets();
    EXPECT_EQ(kind.getNumPresets(), 0);
}

TEST_F(ArpKindTest, AChosenSelectorTextNamesTheArpeggiatorAndTheDisplayFollowsOnItsMessages)
{
    CArpBrowserInterface kind(1, &world.core());
    Merra::CTextEdit field(Merra::CRect(0, 0, 100, 16), nullptr, 0, "");
    kind.display = &field;
    // Only the text of the path counts here: folder and extension are dropped and "Pluck" remains,
    // though no such file was made.
    kind.presetSelected("/some/where/Pluck.arpPreset");
    EXPECT_EQ(arp(1).presetName(), "Pluck");
    EXPECT_STREQ(kind.getCurrentPresetName(), "Pluck");
    EXPECT_STREQ(field.getText(), "") << "nothing is shown before a message";
    // A message of another kind leaves the field as it is; ARPChanged and PresetChanged below
    // refresh it.
    kind.notify(nullptr, Notify::OscFreeformChanged);
    EXPECT_STREQ(field.getText(), "");
    kind.notify(nullptr, Notify::ARPChanged);
    EXPECT_STREQ(field.getText(), "Pluck");
    // Set straight on the arpeggiator, past the interface, so the field can show "Other" only if
    // notify reads the name afresh.
    arp(1).presetName() = "Other";
    kind.notify(nullptr, Notify::PresetChanged);
    EXPECT_STREQ(field.getText(), "Other");
    // The field is declared after the interface and so destroyed first; clearing the pointer keeps
    // the interface from holding a dead view in between.
    kind.display = nullptr;
}

}  // namespace
