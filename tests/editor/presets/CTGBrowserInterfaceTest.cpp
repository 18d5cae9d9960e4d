// The trance-gate preset kind: set-up, save and load of a gate's settings file, default settings
// with and without the default file, the eleven host parameters handed to the host again, and
// the messages, which leave the arpeggiator pages alone.
#include "source/editor/presets/CTGBrowserInterface.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/presets/ModuleKindFixtures.h"
#include "framework/IPluginParameter.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/trancegate/CTranceGateEngine.h"
#include "source/engine/trancegate/CTranceGateModule.h"

namespace {

using modulekindtest::gateStepText;

class TranceGateKindTest : public testing::Test {
protected:
    CTranceGateModule& gate(int32_t i) { return *world.dispatcher().getTranceGateModule(i); }
    Ostra::IPluginParameter* parameter(int32_t gateIndex, int32_t p)
    {
        // Parameter kind 12 stands for the trance gates here; each gate has the eleven rows 0 to
        // 10.
        return world.core().getModuleParameter(12, gateIndex, p);
    }
    // Writes a step straight into the engine, past the parameters and the undo list. Fields of the
    // record other than these two keep their defaults. The sync has to follow the store, as the
    // step is changed behind the pattern's back.
    void setStep(int32_t gateIndex, int32_t step, bool on, float level)
    {
        TranceGateStep record;
        record.on = on;
        record.level = level;
        storeTranceGateStep(gate(gateIndex).getEngine().stepsLeft[step], record);
        syncTranceGatePattern(gate(gateIndex).getEngine());
    }
    // The eleven normalised values as one text, so a test can compare all of them before and after
    // a load in a single check.
    std::string parameterValues(int32_t gateIndex)
    {
        std::string text;
        for (int32_t p = 0; p < 11; ++p)
            text += std::to_string(parameter(gateIndex, p)->getNormalized()) + ",";
        return text;
    }
    // Every host index among the gate's eleven parameters was automated, with its own value.
    void expectRepublished(int32_t gateIndex)
    {
        // A set, because the host may be told about a parameter more than once; count() then gives
        // 1 for any number of calls. The values themselves are compared in the tests through
        // parameterValues().
        std::set<int32_t> automated;
        for (const auto& call : world.host.automated)
            automated.insert(call.first);
        int32_t hostIndexed = 0;
        for (int32_t p = 0; p < 11; ++p) {
            Ostra::IPluginParameter* each = parameter(gateIndex, p);
            ASSERT_NE(each, nullptr) << p;
            // A negative index means that the host does not know the parameter, so no call is
            // expected for it.
            if (each->hostIndex < 0)
                continue;
            ++hostIndexed;
            EXPECT_EQ(automated.count(each->hostIndex), 1u) << "parameter " << p;
        }
        // Without this the check would pass with nothing tested if all eleven were skipped.
        EXPECT_GT(hostIndexed, 0);
    }

    modulekindtest::KindWorld world;
};

TEST_F(TranceGateKindTest, BeforeItsSetUpTheKindHasNoName)
{
    // The name is stored before the kind exists, so the empty text below shows that an interface
    // without setup() does not reach it.
    world.presets().tranceGatePresetName[0] = "Chop";
    CTGBrowserInterface kind;
    EXPECT_STREQ(kind.getCurrentPresetName(), "");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    kind.setup(0, &world.core());
    EXPECT_STREQ(kind.getCurrentPresetName(), "Chop");
    EXPECT_EQ(kind.currentName, "Chop");
}

TEST_F(TranceGateKindTest, ALoadedSettingsFileGivesTheGateItsStepsAndRepublishesTheParameters)
{
    CTGBrowserInterface kind;
    kind.setup(2, &world.core());
    // One step switched off and one with its level lowered, so the saved text differs from an
    // untouched gate in both fields.
    setStep(2, 3, false, 1.0f);
    setStep(2, 5, true, 0.25f);
    const std::string saved = gateStepText(gate(2));
    ASSERT_TRUE(kind.savePreset("Pulse", true));
    const std::string path = std::string(kind.getPresetFolder()) + "Pulse.tgPreset";

    // Read back by the gate's own reader, into another gate.
    ASSERT_TRUE(gate(6).readSettingsBlob(path.c_str()));
    EXPECT_EQ(gateStepText(gate(6)), saved);

    // Moves the gate away from the file again, 0.25 to 0.9, so that the load has something to
    // bring back and the undo something different to return to.
    setStep(2, 5, true, 0.9f);
    world.presets().tranceGatePresetName[2] = "Before";
    const std::string edited = gateStepText(gate(2));
    const std::string values = parameterValues(2);
    kind.rescanPresets();
    world.undo().clear();
    world.log().clear();
    // The host's record has to be emptied as well, or calls from the edits above could pass for
    // those of the load.
    world.host.automated.clear();
    kind.loadPreset(0);
    EXPECT_EQ(gateStepText(gate(2)), saved);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Pulse");
    EXPECT_EQ(kind.getCurrentIndex(), 0);
    ASSERT_EQ(world.steps(), 1);
    EXPECT_EQ(world.stepName(0), "TG. preset changed");
    world.expectMessages({Notify::PresetChanged});
    expectRepublished(2);
    EXPECT_EQ(parameterValues(2), values) << "republished at their own values";

    world.undoLast();
    // Undo returns to the edited steps and the name "Before", the state right before the load, and
    // not to the saved one.
    EXPECT_EQ(gateStepText(gate(2)), edited);
    EXPECT_EQ(world.presets().tranceGatePresetName[2], "Before");
}

TEST_F(TranceGateKindTest, DefaultSettingsResetTheStepsKeepTheParametersAndLeaveTheArpeggiatorAlone)
{
    CTGBrowserInterface kind;
    kind.setup(1, &world.core());
    CPatternArpeggiator& arp = *world.dispatcher().getPatternArpeggiator(1);
    // The arpeggiator has the same index as the gate, 1, so a reset that reached the wrong module
    // would move its active pattern off 2.
    arp.setActivePattern(2);
    setStep(1, 4, false, 1.0f);
    // A changed parameter, to tell a reset of the steps from a reset of the whole gate: 0.75 has
    // to survive.
    parameter(1, 3)->setNormalized(0.75, 1);
    const std::string values = parameterValues(1);
    // Gate 7 is untouched and shows what the default steps look like.
    const std::string fresh = gateStepText(gate(7));

    world.undo().clear();
    world.log().clear();
    world.host.automated.clear();
    kind.loadDefaultSettings();
    EXPECT_EQ(gateStepText(gate(1)), fresh);
    EXPECT_EQ(parameterValues(1), values);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    ASSERT_EQ(world.steps(), 1);
    EXPECT_EQ(world.stepName(0), "TG. default settings");
    // Defaults without a file announce a changed pattern in addition to the preset; loading a
    // settings file, in the test above, gives PresetChanged alone.
    world.expectMessages({Notify::TGPatternChanged, Notify::PresetChanged});
    EXPECT_EQ(world.log().count(Notify::ARPPresetChanged), 0) << "no arpeggiator strip resets";
    EXPECT_EQ(arp.getActivePattern(), 2);
    expectRepublished(1);

    // With the default file: its steps, still named "Default Preset".
    setStep(4, 9, true, 0.4f);
    // Gate 4 gets a name of its own so that "Default Preset" below cannot have come along from the
    // gate that wrote the file.
    world.presets().tranceGatePresetName[4] = "Stored";
    ASSERT_TRUE(gate(4).writeSettingsBlob((std::string(kind.getPresetFolder()) + "Default Preset.tgPreset").c_str()));
    kind.loadDefaultSettings();
    EXPECT_EQ(gateStepText(gate(1)), gateStepText(gate(4)));
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
}

}  // namespace
