// The modulated value a modulation-aware control shows: the formula, where the amounts come from
// for global and per-voice targets, the posted peaks, idle and preset-loading behaviour.
#include "source/editor/widgets/IModControl.h"

#include <gtest/gtest.h>

#include "ModWidgetFixtures.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "support/ViewTreeFixtures.h"
#include "support/engine/TestModule.h"

namespace imodcontroltest {

namespace {

// A module whose newest voice and idle refreshes the test sets and counts.
class VoiceReportingModule : public enginetest::TestModule {
public:
    VoiceReportingModule() : TestModule("Voices %d", 1, 0) {}
    // The control asks the module for this index to pick a voice; -1 stands for no voice playing.
    int32_t getNewestVoice() override { return newest; }
    // Counts the call instead of refreshing anything, so a test can tell whether the control asked
    // an idle module for its values.
    void refreshIdleDisplay() override { ++idleRefreshes; }
    int32_t newest = -1;
    int idleRefreshes = 0;
};

// A target of the test's own on the suite's core: one value and one offset, or 80 of each.
struct OwnTarget {
    // Without an owner the record is a global target, read from entry 0 of the arrays. With one it
    // is per-voice, and its amounts come from posted peaks or from an outside source.
    explicit OwnTarget(CQuorvel* core, CBasicModule* owner = nullptr)
    {
        record = createModTarget(owner, "test", "Test", values, nullptr, -1, 0, nullptr);
        // createModTarget is handed only the values array, so the offsets are attached to the
        // record afterwards.
        record->offsets = offsets;
        record->core = core;
        record->perVoice = owner ? 1 : 0;
        // -1000 marks a peak as not posted. A fresh record has to start with it, or the control
        // would take a stray number for a posted amount.
        record->shownPeakValue = record->shownPeakOffset = -1000.0f;
    }
    // The record points into this object's own arrays, so the tests declare the target before the
    // control: the control then goes first and never outlives either.
    ~OwnTarget() { safeFree(record); }
    float values[80] = {};
    float offsets[80] = {};
    mod_target_t* record = nullptr;
};

using IModControlValues = modwidgettest::ModWidgetTest;

TEST_F(IModControlValues, TheModulatedValueOfBaseAndAmounts)
{
    struct Row {
        double base;
        float scaled;
        float additive;
        float expected;
    };
    // A positive scaled amount moves the base towards 1 by that share of the remaining room, a
    // negative one towards 0 by that share of the base. The additive amount comes on top and the
    // sum is held within 0 to 1. Row one: 0.25 + 0.5 * 0.75 = 0.625; row two: 0.25 - 0.5 * 0.25 =
    // 0.125; row three: 0.9 + 0.3 stops at 1.
    const Row rows[] = {
        {0.25, 0.5f, 0.0f, 0.625f},
        {0.25, -0.5f, 0.0f, 0.125f},
        {0.9, 0.0f, 0.3f, 1.0f},
        {0.5, -1.0f, -0.2f, 0.0f},
        {-0.5, 0.0f, 0.1f, 0.1f},  // a base below 0 counts as 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        viewtree::FakeParameter parameter;
        parameter.value = row.base;
        OwnTarget target(core);
        target.values[0] = row.scaled;
        target.offsets[0] = row.additive;
        Merra::IModControl control(target.record, &parameter);
        // No voice plays in this test, so without mode 0 the control would show the bare base and
        // ignore both amounts.
        control.setIdleMode(0);
        ASSERT_TRUE(control.calcModulatedValue(0));
        EXPECT_FLOAT_EQ(control.getModulatedValue(), row.expected);
        EXPECT_FLOAT_EQ(control.getScaledAmount(), row.scaled);
        EXPECT_FLOAT_EQ(control.getAdditiveAmount(), row.additive);
        // Base and result are compared in whole thousandths, so a smaller difference need not
        // count as a change; row one compares 250 with 625.
        EXPECT_EQ(control.hasModulationChanged(), int(control.getBaseValue() * 1000) != int(row.expected * 1000));
    }
}

TEST_F(IModControlValues, WithNoVoiceIdleModeMinusOneShowsTheBaseAndZeroTheGlobalAmounts)
{
    // The idle mode matters only while nothing sounds, so the test first makes sure of that.
    ASSERT_EQ(core->getActiveVoiceCount(), 0);
    viewtree::FakeParameter parameter;
    parameter.value = 0.4;
    OwnTarget target(core);
    target.values[0] = 0.5f;
    Merra::IModControl control(target.record, &parameter);
    // The idle mode is still at its default here. The calculation succeeds, but the 0.5 waiting in
    // the target does not reach the shown value.
    ASSERT_TRUE(control.calcModulatedValue(0));
    EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.4f);
    EXPECT_FALSE(control.hasModulationChanged());
    control.setIdleMode(0);
    ASSERT_TRUE(control.calcModulatedValue(0));
    // 0.4 + 0.5 * 0.6 = 0.7, now that the global amount counts.
    EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.7f);
    EXPECT_TRUE(control.hasModulationChanged());
}

TEST_F(IModControlValues, PerVoiceTargetsReadTheNewestVoiceCappedAt79AndConsumeWhatWasPosted)
{
    VoiceReportingModule module;
    // Beyond the last index of the 80-entry arrays, so an index used without the cap would read
    // past their end.
    module.newest = 90;
    viewtree::FakeParameter parameter;
    parameter.value = 0.5;
    {
        OwnTarget target(core, &module);
        float outside[80];
        for (float& v : outside)
            v = -1000.0f;
        outside[79] = 0.5f;
        // A neighbour with a different amount: reading voice 78 by mistake would give 0.9, and
        // clearing more than the voice that was read would show below.
        outside[78] = 0.9f;
        Merra::IModControl control(target.record, &parameter);
        // The flag says which side the outside array feeds: false gives the scaled amount, true
        // the additive one.
        control.setVoiceValueSource(outside, false);
        ASSERT_TRUE(control.calcModulatedValue(0));
        EXPECT_FLOAT_EQ(control.getScaledAmount(), 0.5f) << "voice 79, never 90";
        EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.75f);
        EXPECT_EQ(outside[79], -1000.0f) << "consumed";
        EXPECT_EQ(outside[78], 0.9f);
        // Entry 79 holds the -1000 marker again after the first read, which means nothing new and
        // must not be taken for an amount.
        ASSERT_TRUE(control.calcModulatedValue(0));
        EXPECT_FLOAT_EQ(control.getScaledAmount(), 0.5f) << "nothing new: the amounts stay";
        outside[79] = 0.2f;
        // Switching the same array to the additive side also takes the old scaled 0.5 back to 0,
        // so the amount is not counted on both sides.
        control.setVoiceValueSource(outside, true);
        ASSERT_TRUE(control.calcModulatedValue(0));
        EXPECT_FLOAT_EQ(control.getAdditiveAmount(), 0.2f);
        EXPECT_FLOAT_EQ(control.getScaledAmount(), 0.0f);
    }
    {
        // With no outside source set, the control falls back on the peaks posted in the record
        // itself.
        OwnTarget target(core, &module);
        target.record->shownPeakValue = 0.4f;
        target.record->shownPeakOffset = 0.1f;
        Merra::IModControl control(target.record, &parameter);
        ASSERT_TRUE(control.calcModulatedValue(0));
        EXPECT_FLOAT_EQ(control.getScaledAmount(), 0.4f);
        EXPECT_FLOAT_EQ(control.getAdditiveAmount(), 0.1f);
        // 0.5 + 0.4 * 0.5 + 0.1 = 0.8.
        EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.8f);
        EXPECT_EQ(target.record->shownPeakValue, -1000.0f);
        EXPECT_EQ(target.record->shownPeakOffset, -1000.0f);
        // Taking a peak resets it to the marker and keeps a copy as the last shown value, which
        // can be read again later.
        EXPECT_FLOAT_EQ(target.record->lastShownValue, 0.4f);
        EXPECT_FLOAT_EQ(target.record->lastShownOffset, 0.1f);
        ASSERT_TRUE(control.calcModulatedValue(0));
        EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.8f) << "nothing posted since: the last amounts stay";
        // Negative amounts are valid, so only the marker may mean nothing posted, not just any
        // value below 0.
        target.record->shownPeakValue = -0.2f;
        ASSERT_TRUE(control.calcModulatedValue(0));
        EXPECT_FLOAT_EQ(control.getScaledAmount(), -0.2f);
        EXPECT_FLOAT_EQ(control.getAdditiveAmount(), 0.1f) << "the side with nothing posted keeps its amount";
        target.record->lastShownValue = 0.6f;
        target.record->lastShownOffset = 0.0f;
        // This argument makes the calculation read the last shown pair, here overwritten by hand,
        // and not the peaks.
        ASSERT_TRUE(control.calcModulatedValue(Merra::IModControl::kUseLastShown));
        EXPECT_FLOAT_EQ(control.getScaledAmount(), 0.6f) << "the last shown values instead";
    }
    module.newest = -1;
    OwnTarget idle(core, &module);
    // Posted before the call, as the counting module posts nothing itself. The idle mode keeps its
    // default, yet this peak still becomes the scaled amount.
    idle.record->shownPeakValue = 0.3f;
    Merra::IModControl control(idle.record, &parameter);
    ASSERT_TRUE(control.calcModulatedValue(0));
    EXPECT_EQ(module.idleRefreshes, 1) << "no voice: the module refreshes its idle values";
    EXPECT_FLOAT_EQ(control.getScaledAmount(), 0.3f);
}

TEST_F(IModControlValues, WhileAPresetLoadsTheLastValuesStay)
{
    viewtree::FakeParameter parameter;
    parameter.value = 0.2;
    OwnTarget target(core);
    target.values[0] = 0.5f;
    Merra::IModControl control(target.record, &parameter);
    control.setIdleMode(0);
    // The idle notification is what makes the control recalculate: 0.2 + 0.5 * 0.8 = 0.6.
    control.handleNotify(Notify::kOnEditorIdle);
    EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.6f);
    control.handleNotify(Notify::BeginSetPreset);
    EXPECT_TRUE(control.isPresetLoading());
    // Changed in the middle of the load to prove that neither the idle notification nor a direct
    // call reads the parameter until the load ends.
    parameter.value = 0.9;
    control.handleNotify(Notify::kOnEditorIdle);
    EXPECT_FALSE(control.calcModulatedValue(0));
    EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.6f);
    EXPECT_FLOAT_EQ(control.getBaseValue(), 0.2f);
    control.handleNotify(Notify::EndSetPreset);
    control.handleNotify(Notify::kOnEditorIdle);
    // 0.9 + 0.5 * 0.1 = 0.95, from the value set during the load.
    EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.95f);
    // Only the shared message constants count, never an equal text.
    const char copy[] = "Notify:BeginSetPreset";
    // The array has an address of its own, so loading stays off only if messages are compared by
    // pointer and not by their characters.
    control.handleNotify(copy);
    EXPECT_FALSE(control.isPresetLoading());
    control.resetModulatedValue();
    // The reset shows the parameter's own value and clears the scaled amount, although the target
    // still holds 0.5.
    EXPECT_FLOAT_EQ(control.getModulatedValue(), 0.9f);
    EXPECT_FLOAT_EQ(control.getScaledAmount(), 0.0f);
}

TEST_F(IModControlValues, BindingsOfHostParametersAndDirectTargets)
{
    Merra::IModControl none;
    // With nothing bound the calculation reports false instead of reading a missing target.
    EXPECT_FALSE(none.calcModulatedValue(0));
    viewtree::FakeParameter parameter;
    Merra::IModControl half(nullptr, &parameter);
    EXPECT_EQ(half.getParamObject(), nullptr) << "a parameter object without a target binds nothing";
    // A host parameter is enough on its own: the control finds both target and core through it.
    Merra::IModControl host(macroParameter(1));
    EXPECT_EQ(host.getModControlTarget(), macroTarget(1));
    EXPECT_EQ(host.getModControlCore(), core);
    // A null parameter undoes the binding, target included, so later calculations report false
    // again.
    host.setParameter(nullptr);
    EXPECT_EQ(host.getModControlTarget(), nullptr);
    EXPECT_FALSE(host.calcModulatedValue(0));
}

}  // namespace

}  // namespace imodcontroltest
