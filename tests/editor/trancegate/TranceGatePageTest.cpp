// The trance-gate page as the editor builds it under "STEP SQ": a tab per gate with its display
// and controls, the release menu and key range writing into their own gate, a dial's host
// gesture, trance-gate presets through the tab's preset kind, undo of a display edit, and a held
// note gated as the drawn pattern says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "CenterAreaFixtures.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/trancegate/CTranceGateContainer.h"
#include "source/editor/trancegate/CTranceGateDisplay.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/trancegate/TranceGateOptions.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/MidiRecords.h"

namespace tgpagetest {

using Merra::CPoint;

// Works on the editor's own trance-gate page inside the built editor. The helpers change gate
// parameters, bring a tab to the front and turn step positions into frame pixels, so that the
// tests click where a user would.
class TranceGatePage : public centerareatest::CenterAreaTest {
public:
    Merra::CTranceGateContainer* page()
    {
        // The cast gives null when the slot holds another type of view, which the first test
        // asserts against.
        return dynamic_cast<Merra::CTranceGateContainer*>(editor()->pages.tranceGatePage);
    }
    CTranceGateModule& gate(int32_t i) { return *core().getDispatcher()->getTranceGateModule(i); }
    // Takes the value in the parameter's own units and normalises it for setNormalized. The editor
    // is then told by hand, so that the controls and the display follow the change.
    void setPlain(int32_t gateIndex, int32_t index, double plain)
    {
        CQuorvelParam* p = core().getModuleParam(kParamKindTranceGate, gateIndex, index);
        p->setNormalized(p->toNormalized(plain), 1);
        editor()->parameterChanged(p, nullptr);
    }
    // The page shown with the tab of the gate selected.
    void show(int32_t tab)
    {
        // The centre tab is found by its name, so the order of the tabs does not matter. The page
        // is selected before the gate's tab, and the visibility check makes sure that clicks sent
        // afterwards reach the display.
        CDynamicTabView* centre = editor()->pages.centerTabs;
        for (int32_t t = 0; t < centre->getTabCount(); ++t)
            if (std::strcmp(centre->getTab(t).name, "STEP SQ") == 0)
                centre->selectTab(t);
        page()->getTabView()->selectTab(tab);
        ASSERT_TRUE(page()->getTab(tab)->getDisplay()->isVisibleInHierarchy());
    }
    CPoint inFrame(const Merra::CView* view, CPoint p)
    {
        view->localToFrame(p);
        return p;
    }
    // Step i's column of a display at the height fraction, in frame pixels.
    CPoint stepPoint(Merra::CTranceGateDisplay* display, int32_t i, double fraction)
    {
        // The column is in the display's coordinates; the point is rounded down to a whole pixel
        // there and then moved to the frame. Fraction 0 is the top, level 1, and 1 is the bottom.
        const Merra::CRect& c = display->getStep(i).column;
        return inFrame(display, CPoint(std::floor(0.5 * (c.left + c.right)), std::floor(c.top + fraction * c.getHeight())));
    }
    Merra::CModableKnob* knobOf(Merra::CViewContainer* tab, Ostra::IPluginParameter* parameter)
    {
        // Looks at the direct children of the tab and compares parameter pointers, so a match
        // means the knob is bound to that very object. Null when no knob has it.
        for (int32_t i = 0; i < tab->getNbViews(); ++i)
            if (auto* knob = dynamic_cast<Merra::CModableKnob*>(tab->getView(i)))
                if (knob->getKnobParameter() == parameter)
                    return knob;
        return nullptr;
    }
    // The host's calls for a host index, repeats of one kind counted once.
    std::vector<std::string> gestures(int32_t hostIndex)
    {
        // Calls for other parameters are skipped, and a kind is kept when it differs from the last
        // one kept: beginEdit, automate, automate, endEdit becomes beginEdit, automate, endEdit. A
        // second gesture would therefore still show.
        std::vector<std::string> kinds;
        for (const auto& call : world->host.calls)
            if (call.index == hostIndex && (kinds.empty() || kinds.back() != call.kind))
                kinds.push_back(call.kind);
        return kinds;
    }
};

TEST_F(TranceGatePage, EveryGateHasATabWithItsDisplayAndTheThirdCarriesSTSQ3)
{
    ASSERT_NE(page(), nullptr) << "the page replaces its stand-in";
    CDynamicTabView* tabs = page()->getTabView();
    ASSERT_EQ(tabs->getTabCount(), 8);
    EXPECT_STREQ(tabs->getStateName(), "ACTIVE_TG");
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Merra::CSingleTGTab* tab = page()->getTab(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->getGateIndex(), i);
        ASSERT_NE(tab->getDisplay(), nullptr);
        EXPECT_EQ(tab->getDisplay()->getGateIndex(), i);
        ASSERT_NE(tabs->getTab(i).object, nullptr);
        EXPECT_EQ(std::string(tabs->getTab(i).object->name), "STSQ_" + std::to_string(i + 1));
    }
    EXPECT_STREQ(tabs->getTab(2).object->name, "STSQ_3");

    // One shuffle for all: every tab's shuffle dial is the global parameter.
    Ostra::IPluginParameter* shuffle = core().getModuleParameter(kParamKindGlobal, 0, 0);
    EXPECT_NE(knobOf(page()->getTab(0), shuffle), nullptr);
    EXPECT_NE(knobOf(page()->getTab(7), shuffle), nullptr);
}

TEST_F(TranceGatePage, TheReleaseMenuSetsTheGatesModeAndAPresetLoadShowsTheLoadedMode)
{
    // The second gate is used so that gate 0, left at its mode, can show that the menu writes into
    // its own gate.
    Merra::CCustomOptionMenu* menu = page()->getTab(1)->getReleaseMenu();
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "RLS Continous");
    EXPECT_STREQ(menu->getEntry(2)->getTitle(), "RLS Open");
    menu->choose(2, nullptr);
    EXPECT_EQ(gate(1).getReleaseMode(), 2);
    EXPECT_EQ(gate(0).getReleaseMode(), 0);
    menu->choose(1, nullptr);
    EXPECT_EQ(gate(1).getReleaseMode(), 1);

    // A preset with the open release and a key range, loaded into the gate as a preset load does.
    gate(1).setReleaseMode(2);
    gate(1).setKeyRange(36, 84);
    Core::CDataStore stored;
    gate(1).saveState(&stored);
    // Moved away from the saved values, so that the checks after the load cannot pass on what was
    // there before.
    gate(1).setReleaseMode(0);
    gate(1).setKeyRange(0, 127);
    {
        // loadState runs under the processing lock. The block ends the lock's scope before the
        // views are notified below.
        Core::Threads::ScopedLock guard(core().getProcessingLock());
        gate(1).loadState(&stored, -1, 0);
    }
    ASSERT_EQ(gate(1).getReleaseMode(), 2);
    // The gate was loaded directly, so the tab is told here and reads the mode and the keys again.
    frame()->notify(&core(), Notify::PresetChanged);
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_EQ(page()->getTab(1)->getStartKeySelector()->getNote(), 36);
    EXPECT_EQ(page()->getTab(1)->getEndKeySelector()->getNote(), 84);
}

TEST_F(TranceGatePage, AStartKeyChangeOnTheFirstTabChangesOnlyTheFirstGate)
{
    Merra::CSingleTGTab* tab = page()->getTab(0);
    Merra::CMidiKeySelector* start = tab->getStartKeySelector();
    ASSERT_EQ(start->getTag(), Merra::CSingleTGTab::kStartKeyTag);
    // The selector is set and valueChanged called by hand, which stands for the user's choice. The
    // change of one end has to keep the other: 0 to 127 becomes 48 to 127, then 48 to 72.
    start->setNote(48);
    tab->valueChanged(start);
    EXPECT_EQ(gate(0).getStartNote(), 48);
    EXPECT_EQ(gate(0).getEndNote(), 127);
    EXPECT_EQ(gate(1).getStartNote(), 0) << "another gate keeps its key";
    Merra::CMidiKeySelector* end = tab->getEndKeySelector();
    end->setNote(72);
    tab->valueChanged(end);
    EXPECT_EQ(gate(0).getEndNote(), 72);
    EXPECT_EQ(gate(0).getStartNote(), 48);
}

TEST_F(TranceGatePage, WhileTheHostRendersAKeyRangeEditWaitsForTheNextBlockWithBothEndsAsShown)
{
    constexpr int32_t kBlock = 256;
    enginetest::HostBlocks host(kBlock);
    // One processed block makes the core count as rendering, the state in which an edit is posted
    // instead of written at once.
    host.process(core(), kBlock);
    ASSERT_TRUE(core().isHostRendering());
    Merra::CSingleTGTab* tab = page()->getTab(0);
    Merra::CMidiKeySelector* start = tab->getStartKeySelector();
    Merra::CMidiKeySelector* end = tab->getEndKeySelector();
    // Both ends moved before the next block: the second edit keeps the first one's end.
    start->setNote(40);
    tab->valueChanged(start);
    // The gate still holds 0 to 127 at this point. If the end were combined with the gate's start,
    // the next block would set 0 to 70 and lose the 40, so the edit has to use both ends as the
    // selectors show them.
    end->setNote(70);
    tab->valueChanged(end);
    EXPECT_EQ(gate(0).getStartNote(), 0) << "the gate plays its range until the next block";
    EXPECT_EQ(gate(0).getEndNote(), 127);
    host.process(core(), kBlock);
    EXPECT_EQ(gate(0).getStartNote(), 40);
    EXPECT_EQ(gate(0).getEndNote(), 70);
    EXPECT_EQ(gate(1).getStartNote(), 0) << "another gate keeps its range";
    EXPECT_EQ(gate(1).getEndNote(), 127);

    // A range set while nothing renders drops one still posted, which would land over it.
    start->setNote(50);
    tab->valueChanged(start);
    // The edit above posted 50 to 70. Setting 30 to 90 directly has to discard it, or the next
    // block would bring the older range back.
    gate(0).setKeyRange(30, 90);
    host.process(core(), kBlock);
    EXPECT_EQ(gate(0).getStartNote(), 30);
    EXPECT_EQ(gate(0).getEndNote(), 90);
}

TEST_F(TranceGatePage, ADialDragIsOneGestureAtTheHost)
{
    show(0);
    CQuorvelParam* contour = core().getModuleParam(kParamKindTranceGate, 0, CTranceGateModule::kContour);
    Merra::CModableKnob* knob = knobOf(page()->getTab(0), contour);
    ASSERT_NE(knob, nullptr);
    const Merra::CRect r = centerareatest::rectInFrame(knob);
    world->host.calls.clear();
    world->drag(int(r.left + r.getWidth() / 2), int(r.top + r.getHeight() / 2), -30);
    EXPECT_EQ(gestures(contour->hostIndex), (std::vector<std::string>{"beginEdit", "automate", "endEdit"}));
}

TEST_F(TranceGatePage, TheTabsPresetKindLoadsATranceGateFileAndTheTabShowsItsTitle)
{
    Merra::CSingleTGTab* tab = page()->getTab(0);
    CTGBrowserInterface& kind = tab->getPresetInterface();
    const std::string folder = kind.getPresetFolder();
    EXPECT_NE(folder.find("settings/Trancegate"), std::string::npos) << folder;
    CTranceGateEngine& engine = gate(0).getEngine();
    engine.stepsLeft[2].on = false;
    engine.stepsLeft[3].level = 0.25f;
    ASSERT_TRUE(gate(0).writeSettingsBlob((folder + "Chop.tgPreset").c_str()));
    // Puts the table back, so that step 2 is on again before the load and its going off proves
    // that the file was read.
    engine.resetStepTable();
    frame()->notify(&core(), Notify::TGPatternChanged);
    ASSERT_TRUE(tab->getDisplay()->getStep(2).step.on);

    // The file was written just now, so the list is read again before the name is looked up; index
    // stays -1 when it is missing.
    kind.rescanPresets();
    int32_t index = -1;
    for (int32_t i = 0; i < kind.getNumPresets(); ++i)
        if (std::string(kind.getPresetName(i)) == "Chop")
            index = i;
    ASSERT_GE(index, 0);
    kind.loadPreset(index);
    EXPECT_FALSE(engine.stepsLeft[2].on);
    EXPECT_FALSE(tab->getDisplay()->getStep(2).step.on) << "the display follows the load";
    EXPECT_FLOAT_EQ(tab->getDisplay()->getStep(3).step.level, 0.25f);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Chop");
    // Browsers sit two levels down, in containers of the page. The one wanted is recognised by its
    // preset interface, the object the tab handed out above.
    CPresetBrowser* browser = nullptr;
    for (int32_t i = 0; i < page()->getNbViews() && !browser; ++i)
        if (auto* container = dynamic_cast<Merra::CViewContainer*>(page()->getView(i)))
            for (int32_t j = 0; j < container->getNbViews() && !browser; ++j)
                if (auto* b = dynamic_cast<CPresetBrowser*>(container->getView(j)))
                    if (b->getPresetInterface() == &kind)
                        browser = b;
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->getNameField(), nullptr);
    EXPECT_STREQ(browser->getNameField()->getText(), "Chop");
}

TEST_F(TranceGatePage, UndoAndRedoOfADisplayEditRestoreTheTableAndTheDisplayFollows)
{
    show(0);
    Merra::CTranceGateDisplay* display = page()->getTab(0)->getDisplay();
    CUndoManager& undo = *core().getUndoManager();
    undo.clear();
    ASSERT_TRUE(gate(0).getEngine().stepsLeft[1].on);
    click(stepPoint(display, 1, 0.5), 3);
    EXPECT_FALSE(gate(0).getEngine().stepsLeft[1].on);
    ASSERT_EQ(undo.getStepCount(), 1);
    const char* name = nullptr;
    undo.getStepName(0, &name);
    EXPECT_STREQ(name, "Edit TranceGate");
    undo.undoToStep(0);
    EXPECT_TRUE(gate(0).getEngine().stepsLeft[1].on);
    // The test sends no notification itself, so the display can have learned of the change from
    // the undo alone.
    EXPECT_TRUE(display->getStep(1).step.on) << "told by the undo";
    undo.applyStep(0);
    EXPECT_FALSE(gate(0).getEngine().stepsLeft[1].on);
    EXPECT_FALSE(display->getStep(1).step.on);
}

TEST_F(TranceGatePage, AHeldNoteIsGatedAsTheDrawnPatternSays)
{
    show(0);
    Merra::CTranceGateDisplay* display = page()->getTab(0)->getDisplay();
    // Oscillator 0 through gate 0; hard edges, full gate, "1/16" steps, four of them.
    route_t* table = core().getRouteTable(3, 0);
    ASSERT_NE(table, nullptr);
    // An entry is added when the table has none. The lookup after it covers both cases, so an
    // entry that was there already is also pointed at gate 0 and switched on.
    if (!findRouteEntry(kRouteTranceGate, table)) {
        route_t entry{};
        entry.kind = kRouteTranceGate;
        entry.index = 0;
        entry.flag.on = 1;
        insertRouteEntry(table, 0, entry);
    }
    route_t* entry = findRouteEntry(kRouteTranceGate, table);
    entry->index = 0;
    entry->flag.on = 1;
    core().rebuildRouting();
    const int32_t speed = findTGOption(getTGSpeedNames(), getTGSpeedCount(), "1/16", 8);
    ASSERT_GE(speed, 0);
    setPlain(0, CTranceGateModule::kEnabled, 1);
    setPlain(0, CTranceGateModule::kSpeed, speed);
    setPlain(0, CTranceGateModule::kLength, 4);
    setPlain(0, CTranceGateModule::kContour, 1);
    setPlain(0, CTranceGateModule::kGate, 1);
    setPlain(0, CTranceGateModule::kMix, 1);
    setPlain(0, CTranceGateModule::kDecay, 0);

    // Drawn: step 1 at half height, step 2 at a quarter, step 3 off.
    click(stepPoint(display, 1, 0.5));
    click(stepPoint(display, 2, 0.75));
    click(stepPoint(display, 3, 0.5), 3);
    const CTranceGateEngine& engine = gate(0).getEngine();
    // Taken from the table rather than as 0.5 and 0.25, because a click lands on a whole pixel and
    // the sound follows the stored level.
    const float levels[4] = {1.0f, engine.stepsLeft[1].level, engine.stepsLeft[2].level, 0.0f};
    ASSERT_NEAR(levels[1], 0.5f, 0.02f);
    ASSERT_NEAR(levels[2], 0.25f, 0.02f);
    ASSERT_FALSE(engine.stepsLeft[3].on);

    const CPoint offStep = stepPoint(display, 3, 0.5);
    // Drawn before the note starts, as the dark reference for the lit step at the end.
    const testsupport::RgbaImage silent = centerareatest::drawFrameOnCanvas(frame(), 1.0);

    // 120 BPM at 44.1 kHz: a sixteenth is 5512.5 samples; two rounds of the pattern.
    constexpr int32_t kBlock = 512;
    enginetest::HostBlocks host(kBlock);
    Ostra::MidiList notes({enginetest::midi(0, 0x90, 57, 110)});
    core().processMidi(notes);
    std::vector<float> left;
    // 2 * 4 * 5513 / 512 is 86 in whole numbers, and two more make 88 blocks or 45056 samples,
    // enough for the 44100 of eight steps.
    for (int32_t b = 0; b < 2 * 4 * 5513 / kBlock + 2; ++b) {
        host.process(core(), kBlock);
        left.insert(left.end(), host.channel(0).begin(), host.channel(0).begin() + kBlock);
    }
    const auto rmsOfStep = [&](int32_t step) {
        // The middle of the step: edges and the restart's first samples left out.
        const size_t from = size_t(5512.5 * (step + 0.25)), to = size_t(5512.5 * (step + 0.75));
        // Step 1, for example, is measured from sample 6890 to 9646, a quarter to three quarters
        // of the way through it.
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += double(left[i]) * double(left[i]);
        return std::sqrt(sum / double(to - from));
    };
    // Steps 0 and 4 are the same full step in the two rounds; their mean is the level the others
    // are divided by, so it is checked not to be near zero.
    const double open = 0.5 * (rmsOfStep(0) + rmsOfStep(4));
    ASSERT_GT(open, 1e-3) << "the note sounds";
    for (int32_t step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        // The tone's own level moves a little over the note; the steps differ by factors of two.
        EXPECT_NEAR(rmsOfStep(step) / open, levels[step % 4], 0.08);
    }

    // While the note sounds the display lights the playing step.
    bool running = false;
    int32_t playing = -1;
    float phase = 0.0f;
    // A round of four steps is 22050 samples, about 43 blocks, so 64 blocks are enough to come to
    // step 3 from anywhere in the pattern.
    for (int32_t b = 0; b < 64 && playing != 3; ++b) {
        host.process(core(), kBlock);
        gate(0).getEngine().getPlayState(running, playing, phase);
    }
    ASSERT_EQ(playing, 3);
    ASSERT_GT(core().getActiveVoiceCount(), 0);
    const testsupport::RgbaImage sounding = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    const uint8_t* lit = sounding.at(int(offStep.x), int(offStep.y));
    const uint8_t* dark = silent.at(int(offStep.x), int(offStep.y));
    // The pixel lies in the column of a step that is off. Red and blue both have to rise, which
    // fits a white overlay.
    EXPECT_GT(int(lit[0]), int(dark[0]) + 10) << "white over the playing step";
    EXPECT_GT(int(lit[2]), int(dark[2]) + 10);
}

TEST_F(TranceGatePage, ThePageDrawnInTheWholeEditor)
{
    show(0);
    Merra::CTranceGateDisplay* display = page()->getTab(0)->getDisplay();
    setPlain(0, CTranceGateModule::kEnabled, 1);
    setPlain(0, CTranceGateModule::kContour, 0.6);
    click(stepPoint(display, 1, 0.5));
    click(stepPoint(display, 3, 0.5), 3);
    click(stepPoint(display, 6, 0.7));
    // The arrow of step 4 links it to step 5. Its centre is computed in the display and converted,
    // as the click expects frame pixels.
    const CPoint arrow = inFrame(display, CPoint(0.5 * (display->getStep(4).arrow.left + display->getStep(4).arrow.right),
                                                 0.5 * (display->getStep(4).arrow.top + display->getStep(4).arrow.bottom)));
    click(arrow);
    ASSERT_NE(gate(0).getEngine().stepsLeft[4].tie, 0);
    const testsupport::RgbaImage picture = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    // A level bar's gradient shows in the accent over the page's grey.
    const CPoint bar = inFrame(display, CPoint(std::floor(0.5 * (display->getStep(0).bar.left + display->getStep(0).bar.right)),
                                               display->getStep(0).bar.top + 6));
    const uint8_t* p = picture.at(int(bar.x), int(bar.y));
    EXPECT_GT(int(p[1]), int(p[0]) + 40) << "green over red";
    centerareatest::writeFramePngIfAsked(frame(), "trancegate-page-100", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "trancegate-page-50", 0.5);
}

}  // namespace tgpagetest
