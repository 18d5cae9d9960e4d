// The envelope option bar's objects apart from input and pixels: the selector's mode texts and
// stand-in parameter, the sync section made once, rebinding, the drop zones of parameters the
// matrix does not know, and copies that own what they free.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EnvelopeOptionBarFixtures.h"
#include "source/editor/widgets/CEnvDummyParameter.h"
#include "support/ViewTreeFixtures.h"

namespace envelopeoptionbartest {

namespace {

using Selector = Merra::CEnvelopeOptionBar::CLoopModeControl;

// Taking the getter as a pointer to member lets one helper read the name, the internal name and
// the unit. A null string object or null buffer becomes "", because building a std::string from a
// null pointer is undefined.
std::string parameterText(Ostra::IPluginParameter* parameter, Core::IString* (Ostra::IPluginParameter::*get)())
{
    Core::IString* text = (parameter->*get)();
    return text && text->get() ? text->get() : "";
}

// Bit 0x1000 plays no part in the lookup: 0x1006 and 6 give the same text, and 0x1007 is as empty
// as 7. Modes without a text give "" and not null, which EXPECT_STREQ would tell apart.
TEST(CLoopModeControl, ModeWordsShowTheirTableTextWithoutTheTimedReleaseBit)
{
    const struct {
        int32_t mode;
        const char* text;
    } rows[] = {
        {0, "ONE SHOT"},    {0x1001, "SUSTAIN"}, {2, "LOOP"},        {0x1003, "LOOP+RLS"},   {4, "PINGPONG"},
        {0x1005, "PGPG+RLS"}, {0x1006, "SUS-RLSJUMP"}, {6, "SUS-RLSJUMP"}, {7, ""}, {0x1007, ""}, {8, ""}, {-1, ""},
    };
    for (const auto& row : rows) {
        // The trace prints the mode in decimal, so a failure on 0x1001 is reported as 4097.
        SCOPED_TRACE(row.mode);
        EXPECT_STREQ(Selector::modeText(row.mode), row.text);
    }
}

class EnvelopeBarObjects : public envbartest::EnvelopeBarPage {};

TEST_F(EnvelopeBarObjects, TheSelectorsParameterNamesTheModeAndReportsTheDrawnText)
{
    Selector* selector = bar->getLoopModeControl();
    Merra::CEnvDummyParameter* parameter = selector->getModeParameter();
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(selector->getParameter(), parameter);
    EXPECT_EQ(parameterText(parameter, &Ostra::IPluginParameter::getName), "ENVELOPE MODE");
    EXPECT_EQ(parameterText(parameter, &Ostra::IPluginParameter::getInternalName), "NPOINT_ENV_LOOP_MODE");
    EXPECT_EQ(parameterText(parameter, &Ostra::IPluginParameter::getUnit), "");
    EXPECT_EQ(parameter->hostIndex, -1);
    EXPECT_DOUBLE_EQ(parameter->getDefaultNormalized(), 0.0);
    EXPECT_DOUBLE_EQ(parameter->toNormalized(0.25), 0.25);

    // The paint between setting the mode and reading the text matters, since the parameter reports
    // what the selector has drawn. The 0.0 passed below doesn't choose the text: it comes from the
    // envelope's mode, here the table's entry for 0x1005.
    envelope->setMode(libFX::CNPointEnvelope::kModePingPongRelease);
    modwidgettest::paintFrameCanvas(*frame);
    char buffer[64] = {};
    Core::CString text(buffer, 64);
    parameter->getDisplayText(0.0, &text);
    EXPECT_STREQ(buffer, "PGPG+RLS");

    // Without a display-text function nothing is written.
    Merra::CEnvDummyParameter bare;
    Core::CString untouched(buffer, 64);
    // Both CString objects wrap the same buffer, which still holds the text from above. The marker
    // overwrites it, so a bare parameter that wrote anything, even an empty string, would show as
    // a difference from "kept".
    untouched.set("kept");
    bare.getDisplayText(0.7, &untouched);
    EXPECT_STREQ(buffer, "kept");

    Merra::CCustomOptionMenu* menu = selector->getMenu();
    ASSERT_EQ(menu->getNbEntries(), Selector::kModeCount);
    // Menu entries have longer wording than the drawn text, which is "SUS-RLSJUMP" for the same
    // mode. The tag is the mode value itself, release bit included, and not the entry's index.
    EXPECT_STREQ(menu->getEntry(2)->getTitle(), "SUSTAIN RLS JUMP");
    EXPECT_EQ(menu->getEntry(2)->getTag(), 0x1006);
    // Masking checks that one bit, so the menu may carry further style bits.
    EXPECT_EQ(menu->getStyle() & 1024u, 1024u);
    EXPECT_EQ(menu->getListener(), selector);
}

TEST_F(EnvelopeBarObjects, TheSyncSectionIsMadeOnceAndRebindsKeepTheControls)
{
    // Counted before any rebinding, so a create call that added a second control instead of
    // reusing the first would raise it.
    const int32_t children = bar->getNbViews();
    Merra::CCustomOptionMenu* sync = bar->getSyncControl();
    envbartest::SyncChoices other;
    EXPECT_EQ(bar->createSyncControl(&other), sync);
    EXPECT_EQ(bar->getNbViews(), children);
    EXPECT_EQ(sync->getListener(), &syncChoices) << "the existing menu as it was";

    Merra::CEnvelopeOnOffControl* control = bar->getOnOffControl();
    Merra::CTimeScaleControl* value = bar->getSpeedControl();
    CQuorvelParam* otherOnOff = core->getModuleParam(kParamKindModEnvelope, 2, CModEnvelope::kEnabled);
    CQuorvelParam* otherSpeed = core->getModuleParam(kParamKindModEnvelope, 2, CModEnvelope::kSpeed);
    libFX::CNPointEnvelope* otherEnvelope = &core->getModEnvelope(2)->getEnvelope();
    // The order of the two rebinds counts. The switch's call leaves its own zone alone in the list
    // and the speed call then adds a second, which fixes the indices checked below; the other way
    // round, the speed zone would be lost.
    EXPECT_EQ(bar->createOnOffControl(otherOnOff), control);
    EXPECT_EQ(bar->getZones().size(), 1u) << "the switch's zone replaces every zone";
    EXPECT_EQ(bar->createSpeedControl(otherSpeed), value);
    EXPECT_EQ(bar->createLoopModeControl(otherEnvelope)->getEnvelope(), otherEnvelope);
    EXPECT_EQ(bar->getNbViews(), children);
    ASSERT_EQ(bar->getZones().size(), 2u);
    EXPECT_EQ(bar->getZones()[0].target, Merra::findModTargetOfParameter(otherOnOff));
    EXPECT_EQ(bar->getZones()[1].target, Merra::findModTargetOfParameter(otherSpeed));
    EXPECT_EQ(control->getParameter(), otherOnOff);
    EXPECT_EQ(control->getModControlTarget(), Merra::findModTargetOfParameter(otherOnOff));
    EXPECT_EQ(value->getParameter(), otherSpeed);
    value->setParameter(nullptr);
}

TEST_F(EnvelopeBarObjects, ParametersTheMatrixDoesNotKnowGiveNoZonesAndTheControlsStillWork)
{
    // This parameter belongs to no core, so no modulation target can be found for it. It starts at
    // 1.0 so that the single click further down has to bring it to 0.0.
    viewtree::FakeParameter plain("Enable", "On");
    plain.value = 1.0;
    EXPECT_EQ(bar->createOnOffControl(&plain), bar->getOnOffControl());
    EXPECT_TRUE(bar->getZones().empty());
    // The switch keeps a zone list apart from the bar's, so a rebind has to empty both.
    EXPECT_TRUE(bar->getOnOffControl()->getZones().empty()) << "no stale zone of the earlier parameter";
    EXPECT_EQ(bar->getOnOffControl()->getModControlTarget(), nullptr);
    bar->createSpeedControl(&plain);
    EXPECT_TRUE(bar->getZones().empty()) << "the earlier speed zone went with the rebind";
    Merra::CPoint at(20, 5);
    bar->getOnOffControl()->onMouseDown(at, Merra::kLButton);
    bar->getOnOffControl()->onMouseUp(at, Merra::kLButton);
    EXPECT_DOUBLE_EQ(plain.value, 0.0) << "the switch still toggles its parameter";
    // The parameter is a local and dies when the test body ends, before the fixture is torn down
    // with the bar. Both controls must let go of it first or they would keep a dangling pointer.
    bar->getOnOffControl()->setParameter(nullptr);
    bar->getSpeedControl()->setParameter(nullptr);
}

TEST_F(EnvelopeBarObjects, CopiesOwnTheirMenusAndParametersAndPointAtTheirOwnChildren)
{
    {
        // The original is itself a copy, so it can be destroyed halfway through while the bar
        // keeps its own selector.
        std::unique_ptr<Selector> original(static_cast<Selector*>(bar->getLoopModeControl()->newCopy()));
        auto* copy = static_cast<Selector*>(original->newCopy());
        EXPECT_NE(copy->getMenu(), original->getMenu());
        EXPECT_NE(copy->getModeParameter(), original->getModeParameter());
        EXPECT_EQ(copy->getEnvelope(), envelope);
        EXPECT_EQ(copy->getParameter(), copy->getModeParameter());
        EXPECT_EQ(copy->getMenu()->getListener(), copy);
        original.reset();
        // Used after its original is gone: ASan would report a freed menu or parameter.
        char buffer[64] = {};
        Core::CString text(buffer, 64);
        copy->getModeParameter()->getDisplayText(0.0, &text);
        EXPECT_EQ(copy->getMenu()->getNbEntries(), Selector::kModeCount);
        copy->forget();
    }
    {
        auto* copy = static_cast<Merra::CTimeScaleControl*>(bar->getSpeedControl()->newCopy());
        EXPECT_TRUE(copy->isTypeOf("CTimeScaleControl"));
        EXPECT_NE(copy->getSpeedMenu(), bar->getSpeedControl()->getSpeedMenu());
        EXPECT_EQ(copy->getSpeedMenu()->getNbEntries(), 18);
        copy->setParameter(nullptr);
        copy->forget();
    }
    auto* copy = static_cast<Merra::CEnvelopeOptionBar*>(bar->newCopy());
    EXPECT_TRUE(copy->isTypeOf("CEnvelopeOptionBar"));
    EXPECT_TRUE(copy->isTypeOf("CModResponderViewTemplate"));
    EXPECT_TRUE(copy->isTypeOf("CViewContainer"));
    EXPECT_EQ(copy->getNbViews(), bar->getNbViews());
    EXPECT_EQ(copy->getZones().size(), bar->getZones().size());
    // The copy's pointers must name its own children: the switch is child 0, the selector child 1
    // and the speed control child 4. Pointers taken over from the bar would pass a null check but
    // fail this comparison.
    EXPECT_EQ(copy->getOnOffControl(), copy->getView(0));
    EXPECT_EQ(copy->getLoopModeControl(), copy->getView(1));
    EXPECT_EQ(copy->getSpeedControl(), copy->getView(4));
    // The sync menu comes along as a custom menu of the copy's own, choices reaching the listener.
    Merra::CCustomOptionMenu* sync = copy->getSyncControl();
    ASSERT_NE(sync, nullptr) << "the copy keeps its sync menu";
    EXPECT_NE(sync, bar->getSyncControl());
    EXPECT_TRUE(copy->isChild(sync));
    EXPECT_STREQ(sync->getClassName(), "COptionMenu");
    EXPECT_EQ(sync->getNbEntries(), bar->getSyncControl()->getNbEntries());
    // Unlike the menu, the item handler is shared: bar and copy point at the same one.
    EXPECT_EQ(sync->getItemHandler(), bar->getSyncControl()->getItemHandler());
    EXPECT_EQ(sync->getOpenContainer(), nullptr);
    // Cleared first, so that the list {2} below proves one choice arrived, and that it came from
    // the copy's menu.
    syncChoices.chosen.clear();
    sync->choose(2, sync->getListener());
    EXPECT_EQ(syncChoices.chosen, std::vector<int32_t>{2});
    copy->getSpeedControl()->setParameter(nullptr);
    copy->getOnOffControl()->setParameter(nullptr);
    copy->forget();
}

}  // namespace

}  // namespace envelopeoptionbartest
