// The filter effect's editor as the effect host builds it: its controls in order, the
// resonance-mode menu that follows the filter type (the "RESO" caption for types without
// modes), the additional-mode captions, the trigger-source menu over the core's active
// oscillators and arpeggiators, and the host edits of a type pick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "../CenterAreaFixtures.h"
#include "FXStereoVintageFixtures.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CFXFilterEditor.h"
#include "source/editor/panels/CFilterTypeSelector.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/fx/effects/CFXFilter.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

using fxstereovintagetest::boundId;
using fxstereovintagetest::kInsertBus;

constexpr int32_t kFilterEffectId = 23;

// The editor's children in order as words; frames and modulation knobs left out.
std::string filterEditorWalk(CFXGenericEditor* editor)
{
    std::string walk;
    auto add = [&walk](const std::string& word) { walk += (walk.empty() ? "" : " ") + word; };
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        Merra::CView* view = editor->getView(i);
        if (dynamic_cast<CPresetBrowser*>(view))
            add("browser");
        else if (dynamic_cast<Merra::CLabelLayer*>(view))
            add("labels");
        else if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(view))
            add("dial:" + std::to_string(boundId(dial->getParameter())));
        else if (auto* type = dynamic_cast<CFilterTypeSelector*>(view))
            add("type:" + std::to_string(boundId(type->getTypeParameter())));
        else if (dynamic_cast<Merra::CFXFilterAddittionalModeSelector*>(view))
            add("addmode");
        else if (dynamic_cast<Merra::CFilterTriggerSelector*>(view))
            add("trigger");
        else if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(view))
            add("menu:" + std::to_string(boundId(menu->getParameter())));
        else if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view))
            add(box->getParameter() ? "box:" + std::to_string(boundId(box->getParameter()))
                                    : std::string("caption:") + box->getText());
    }
    return walk;
}

std::vector<std::string> entryTitles(Merra::COptionMenu* menu)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        Merra::CMenuItem* item = menu->getEntry(i);
        titles.push_back(item->isSeparator() ? "-" : item->getTitleText());
    }
    return titles;
}

// The entries' long labels of a resonance-mode list (a text's part before its line break).
std::vector<std::string> modeListTexts(int32_t list)
{
    std::vector<std::string> texts;
    if (const char* const* options = getFilterModeOptions(list))
        for (int32_t i = 0; options[i]; ++i)
            texts.push_back(std::string(options[i]).substr(0, std::string(options[i]).find('\n')));
    return texts;
}

class FXFilterEditorTest : public fxstereovintagetest::FXStereoVintageTest {
protected:
    void SetUp() override
    {
        FXStereoVintageTest::SetUp();
        filter = dynamic_cast<CFXFilter*>(place(kInsertBus, kFilterEffectId));
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(editor(), nullptr);
    }
    Merra::CFXFilterEditor* editor() const { return dynamic_cast<Merra::CFXFilterEditor*>(editorOf(kInsertBus)); }
    // The type parameter set as the host or a preset would set it.
    void setType(int32_t type)
    {
        Ostra::ParameterProperty* parameter = filter->getProperty(CFXFilter::kType);
        parameter->setNormalized(parameter->toNormalized(double(type)), 0);
    }
    CFXFilter* filter = nullptr;
};

TEST_F(FXFilterEditorTest, TheEditorBindsItsControlsInTheirOrderAlsoAfterARebuild)
{
    const std::string expected =
        "labels dial:0 box:0 dial:1 box:1 dial:3 box:3 menu:2 caption:RESO type:5 addmode dial:6 box:6 trigger browser";
    EXPECT_STREQ(editor()->getClassName(), "CFXFilterEditor");
    EXPECT_TRUE(editor()->isTypeOf("CFXGenericEditor"));
    EXPECT_EQ(filterEditorWalk(editor()), expected);
    centerareatest::writeFramePngIfAsked(frame.get(), "fx_filter", 1.0);
    fx().refreshEditors();
    EXPECT_EQ(filterEditorWalk(editor()), expected);
    Merra::CView* copy = editor()->newCopy();
    EXPECT_STREQ(copy->getClassName(), "CFXFilterEditor");
    copy->forget();
}

TEST_F(FXFilterEditorTest, TheResonanceModeMenuFollowsTheFilterType)
{
    // Shown by the effect host with a type that has modes: the menu, not the caption.
    EXPECT_TRUE(editor()->getResoModeMenu()->isVisible());
    EXPECT_FALSE(editor()->getResoCaption()->isVisible());

    // A type without a resonance mode: the caption stands in the menu's place.
    setType(11);
    ASSERT_FALSE(filter->getMasterFilter()->isResoModeAvailable()) << "type 11 has no resonance mode";
    EXPECT_FALSE(editor()->getResoModeMenu()->isVisible());
    EXPECT_TRUE(editor()->getResoCaption()->isVisible());
    EXPECT_EQ(editor()->getResoCaption()->getViewSize().left, editor()->getResoModeMenu()->getViewSize().left);
    // Showing the editor again keeps it so.
    rebuildAndShow(kInsertBus);
    EXPECT_FALSE(editor()->getResoModeMenu()->isVisible());
    EXPECT_TRUE(editor()->getResoCaption()->isVisible());

    // The only type of the other list refills the menu with that list.
    setType(47);
    EXPECT_EQ(entryTitles(editor()->getResoModeMenu()), modeListTexts(1));
    EXPECT_EQ(editor()->getResoModeMenu()->isVisible(), filter->getMasterFilter()->isResoModeAvailable());
    EXPECT_NE(editor()->getResoCaption()->isVisible(), editor()->getResoModeMenu()->isVisible());

    // Two types of list 0: the second refills too (an extra entry shows a stale fill).
    setType(1);
    EXPECT_EQ(entryTitles(editor()->getResoModeMenu()), modeListTexts(0));
    editor()->getResoModeMenu()->addEntry("stale");
    setType(2);
    EXPECT_EQ(entryTitles(editor()->getResoModeMenu()), modeListTexts(0));

    EXPECT_TRUE(editor()->getResoModeMenu()->isVisible());
    EXPECT_FALSE(editor()->getResoCaption()->isVisible());

    // The same type again keeps the entries as they are.
    editor()->getResoModeMenu()->addEntry("kept");
    editor()->updateResoMode();
    EXPECT_EQ(entryTitles(editor()->getResoModeMenu()).back(), "kept");

    // A rebuild fills its new menu from the current type.
    fx().refreshEditors();
    EXPECT_EQ(entryTitles(editor()->getResoModeMenu()), modeListTexts(0));
}

TEST_F(FXFilterEditorTest, TheAdditionalModeShowsTheTypesCaptionOrItsMenu)
{
    const filter_type_t* table = getFilterTypeTable();
    struct Case {
        int32_t type;
        const char* caption;
        int32_t entries;
    };
    for (const Case& c : {Case{27, "BAND", 0}, Case{11, "DRIVE", 0}, Case{40, "POLARITY", 0}, Case{46, "VOWEL", 0}}) {
        SCOPED_TRACE(c.type);
        setType(c.type);
        Merra::CFXFilterAddittionalModeSelector* mode = editor()->getAdditionalModeSelector();
        EXPECT_EQ(mode->getModeKind(), table[c.type].additionalKind);
        EXPECT_EQ(mode->getCaption(), c.caption);
        EXPECT_EQ(mode->getNbEntries(), c.entries);
    }

    // A band type's pop-up has nothing to choose: a click leaves the effect's mode alone.
    filter->setAdditionalMode(1);
    setType(27);
    const Merra::CRect r = editor()->getAdditionalModeSelector()->getViewSize();
    send(gui::RawInput::kButtonPress, int(r.left + 4), int(r.top + 4), 1);
    send(gui::RawInput::kButtonRelease, int(r.left + 4), int(r.top + 4), 1, testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_EQ(editor()->getAdditionalModeSelector()->getOpenContainer(), nullptr);
    EXPECT_EQ(filter->getAdditionalMode(), 1);

    // A type with post-processing: the three modes, the effect's one current; a choice sets it.
    setType(1);
    Merra::CFXFilterAddittionalModeSelector* mode = editor()->getAdditionalModeSelector();
    ASSERT_EQ(mode->getNbEntries(), 3);
    EXPECT_EQ(mode->getCurrentIndex(), 1);
    mode->choose(2, mode->getListener());
    EXPECT_EQ(filter->getAdditionalMode(), 2);
    EXPECT_EQ(mode->getCaption(), "COMB");
}

TEST_F(FXFilterEditorTest, TheTriggerMenuListsTheActiveModulesAndSetsTheSource)
{
    CModuleKeeper& keeper = *core->getModuleKeeper();
    std::vector<bool> oscillatorsWere;
    std::vector<bool> arpsWere;
    for (int32_t i = 0; i < 8; ++i) {
        oscillatorsWere.push_back(core->getOscillator(i)->isActive());
        arpsWere.push_back(core->getArpeggiator(i)->isActive());
        keeper.setModuleActive(core->getOscillator(i), i == 0 || i == 2);
        keeper.setModuleActive(core->getArpeggiator(i), i == 1);
    }
    const std::string labelWas = core->getPresetHolder()->oscName[2];
    const std::string firstLabelWas = core->getPresetHolder()->oscName[0];
    core->getPresetHolder()->setOscName(2, "Pad");
    core->getPresetHolder()->setOscName(0, "OSC 1");

    // A press fills the menu afresh and opens it.
    Merra::CFilterTriggerSelector* trigger = editor()->getTriggerMenu();
    const Merra::CRect r = trigger->getViewSize();
    send(gui::RawInput::kButtonPress, int(r.left + 6), int(r.top + 6), 1);
    send(gui::RawInput::kButtonRelease, int(r.left + 6), int(r.top + 6), 1, testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_EQ(entryTitles(trigger), (std::vector<std::string>{"ALL", "-", "OSC 1", "OSC 3-Pad", "-", "ARP 2"}));
    EXPECT_NE(trigger->getOpenContainer(), nullptr);
    trigger->closePopup();

    struct Pick {
        int32_t position;
        int32_t type, flag;
    };
    for (const Pick& pick : {Pick{3, 4, 4}, Pick{5, 7, 2}, Pick{0, -1, -1}, Pick{2, 4, 1}}) {
        SCOPED_TRACE(pick.position);
        trigger->choose(pick.position, trigger->getListener());
        int32_t type = 0;
        int32_t flag = 0;
        filter->getTriggerSource(&type, &flag);
        EXPECT_EQ(type, pick.type);
        EXPECT_EQ(flag, pick.flag);
    }

    // A loaded source picks its entry; one of an inactive oscillator leaves the index alone.
    filter->setTriggerSource(7, 2);
    trigger->notify(nullptr, Notify::PresetChanged);
    ASSERT_NE(trigger->getCurrent(), nullptr);
    EXPECT_EQ(trigger->getCurrent()->getTag(), 512);
    filter->setTriggerSource(4, 2);
    trigger->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(trigger->getCurrent()->getTag(), 512);

    core->getPresetHolder()->setOscName(2, labelWas.c_str());
    core->getPresetHolder()->setOscName(0, firstLabelWas.c_str());
    for (int32_t i = 0; i < 8; ++i) {
        keeper.setModuleActive(core->getOscillator(i), oscillatorsWere[size_t(i)]);
        keeper.setModuleActive(core->getArpeggiator(i), arpsWere[size_t(i)]);
    }
}

TEST_F(FXFilterEditorTest, ALabelAddsAHyphenUnlessItIsTheEntrysOwnText)
{
    CModuleKeeper& keeper = *core->getModuleKeeper();
    const bool wasActive = core->getOscillator(0)->isActive();
    const std::string labelWas = core->getPresetHolder()->oscName[0];
    keeper.setModuleActive(core->getOscillator(0), true);
    Merra::CFilterTriggerSelector* trigger = editor()->getTriggerMenu();
    for (const auto& [label, entry] : {std::pair{"OSC 1", "OSC 1"}, std::pair{"", "OSC 1-"}, std::pair{"Bass", "OSC 1-Bass"}}) {
        SCOPED_TRACE(label);
        core->getPresetHolder()->setOscName(0, label);
        trigger->_populate();
        EXPECT_EQ(entryTitles(trigger).at(2), entry);
    }
    core->getPresetHolder()->setOscName(0, labelWas.c_str());
    keeper.setModuleActive(core->getOscillator(0), wasActive);
}

TEST_F(FXFilterEditorTest, ATypePickIsOneEditAtTheHost)
{
    Ostra::ParameterProperty* type = filter->getProperty(CFXFilter::kType);
    setType(1);
    recorder.beganEdits.clear();
    recorder.endedEdits.clear();
    CFilterTypeSelector* menu = editor()->getTypeMenu();
    menu->onWheel(Merra::CPoint(menu->getViewSize().left + 2, menu->getViewSize().top + 2), -1.0f, 0);
    EXPECT_EQ(int32_t(type->fromNormalized(type->getNormalized()) + 0.02), 2);
    EXPECT_EQ(recorder.beganEdits, (std::vector<Ostra::IPluginParameter*>{type}));
    EXPECT_EQ(recorder.endedEdits, (std::vector<Ostra::IPluginParameter*>{type}));
    EXPECT_EQ(entryTitles(editor()->getResoModeMenu()), modeListTexts(0));
}

}  // namespace
