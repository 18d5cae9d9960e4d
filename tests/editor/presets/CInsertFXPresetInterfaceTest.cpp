// The insert-effect preset kind: one folder per effect type, "untitled" only for an effect
// without a preset name, a preset saved and loaded back (heard on the bus), and default
// settings recording two steps with the default file and one without.
#include "source/editor/presets/CInsertFXPresetInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/presets/ModuleKindFixtures.h"
#include "fx/FXStateTestSupport.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CSinglePresetFile.h"

namespace {

using fxstate::clipThreshold;
using fxstate::setClipThreshold;

// Puts clippers on chosen buses and slots and uses their threshold as the one value to follow,
// read directly or heard as the peak of a rendered sine.
class InsertFXKindTest : public testing::Test {
protected:
    CFXManager& fx() { return *world.dispatcher().getFXManager(); }
    CInsertFX* clipper(int32_t bus, int32_t slot, float thresholdDb)
    {
        // The effect must be assigned before its threshold is set, since getEffect looks up what
        // now sits in that slot.
        fx().assignEffect(bus, slot, fxstate::kClipper);
        setClipThreshold(fx().getEffect(bus, slot), thresholdDb);
        return fx().getEffect(bus, slot);
    }
    // A full-scale sine through bus 1.
    float busPeak() { return fxstate::renderedBusPeak(fx(), 1, 1.0f); }

    modulekindtest::KindWorld world;
};

TEST_F(InsertFXKindTest, EachEffectTypeHasItsFolderAndANamedEffectKeepsItsName)
{
    CInsertFX* first = clipper(1, 0, 0.0f);
    // Another bus and another slot but the same type, so the equal folders below can depend only
    // on the type.
    CInsertFX* second = clipper(2, 3, 0.0f);
    ASSERT_NE(first, nullptr);
    // Emptied before the interface is built, as its constructor is what writes "untitled" into the
    // effect.
    first->setPresetName("");
    CInsertFXPresetInterface kind(first);
    EXPECT_STREQ(first->getPresetName(), "untitled");
    EXPECT_STREQ(kind.getCurrentPresetName(), "untitled");
    second->setPresetName("Warm");
    CInsertFXPresetInterface other(second);
    EXPECT_STREQ(second->getPresetName(), "Warm") << "a loaded preset keeps its name when an editor is built";
    EXPECT_STREQ(kind.getPresetFolder(), other.getPresetFolder()) << "one folder per effect type";
    EXPECT_EQ(std::string(kind.getPresetFolder()), world.root().string() + "/content/settings/FX/Clipper/");
}

TEST_F(InsertFXKindTest, ASavedPresetLoadsBackThroughTheListAndIsHeard)
{
    CInsertFX* effect = clipper(1, 0, -15.0f);
    CInsertFXPresetInterface kind(effect);
    // The peak at -15 dB, kept as the reference for how the loaded preset should sound.
    const float hard = busPeak();
    ASSERT_TRUE(kind.savePreset("Hard", true));
    const std::string path = std::string(kind.getPresetFolder()) + "Hard.fxPreset";
    // The effect host's own reader puts it into another clipper.
    CInsertFX* other = clipper(3, 2, 0.0f);
    CSinglePresetFile file;
    // The loader answers nonzero when the file was taken.
    EXPECT_NE(file.loadIntoEffect(other, path.c_str()), 0);
    EXPECT_NEAR(clipThreshold(other), -15.0f, 1e-3f);

    setClipThreshold(effect, -3.0f);
    effect->setPresetName("Mild");
    const float mild = busPeak();
    // The thresholds lie 12 dB apart, a factor of about 4 in amplitude; asking for 1.5 leaves a
    // wide margin and still dwarfs the 5 % tolerance used after the load.
    ASSERT_GT(mild, hard * 1.5f) << "the two thresholds sound apart";
    kind.rescanPresets();
    world.undo().clear();
    kind.loadPreset(0);
    EXPECT_NEAR(clipThreshold(effect), -15.0f, 1e-3f);
    EXPECT_NEAR(busPeak(), hard, hard * 0.05f);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Hard");
    EXPECT_STREQ(effect->getPresetName(), "Hard");
    EXPECT_EQ(kind.getCurrentIndex(), 0);
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"load fx preset"});

    world.undoLast();
    // Fetched from the slot again instead of through the old pointer, so the check holds even if
    // undo put a new effect object there.
    ASSERT_NE(fx().getEffect(1, 0), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -3.0f, 1e-3f);
    EXPECT_STREQ(fx().getEffect(1, 0)->getPresetName(), "Mild");
}

TEST_F(InsertFXKindTest, DefaultSettingsRecordTwoStepsWithTheDefaultFileAndOneWithout)
{
    CInsertFX* effect = clipper(1, 0, -9.0f);
    CInsertFXPresetInterface kind(effect);
    world.undo().clear();
    kind.loadDefaultSettings();
    // From -9 dB to 0 dB with no default file in the folder, recorded as a single step.
    EXPECT_NEAR(clipThreshold(effect), 0.0f, 1e-3f) << "the effect's initial preset";
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"load fx preset"});

    // The default file is written from a clipper on another bus, so the effect under test is left
    // alone.
    CInsertFX* source = clipper(2, 0, -12.0f);
    ASSERT_TRUE(CInsertFX::savePresetFile(source, (std::string(kind.getPresetFolder()) + "Default Preset.fxPreset").c_str()));
    // -4 dB differs from the initial 0 and from the file's -12, so each of the three states can be
    // recognised by its threshold.
    setClipThreshold(effect, -4.0f);
    world.undo().clear();
    kind.loadDefaultSettings();
    EXPECT_NEAR(clipThreshold(effect), -12.0f, 1e-3f);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    // Both steps carry the same name, so the length of the list is what separates this case from
    // the one without a file.
    EXPECT_EQ(world.stepNamesFrom(0), (std::vector<std::string>{"load fx preset", "load fx preset"}));
    kind.rescanPresets();
    EXPECT_EQ(kind.getNumPresets(), 0) << "the default file is never listed";

    // Undone twice: back before the default settings.
    world.undoLast();
    world.undoLast();
    // Back at the threshold set just before the second loadDefaultSettings, read from the slot's
    // current effect.
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -4.0f, 1e-3f);
}

}  // namespace
