// The editor's message hook: messages told apart by address, what the views answer first, the
// preset refresh and module activations, the "EQ" tab, the oscillator sub-editor pages each
// oscillator kind shows, and the mini game's toggle across two instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CSimpleButtonBar.h"
#include "EditorResponseFixtures.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "lib/Merra_CViewContainer.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/game/engine/SceneControl.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/game/host/CZapfieldWrapper.h"
#include "support/TimerStepper.h"
#include "support/game/RecordingGame.h"
#include "support/editor/RecordingEditorLayer.h"

namespace quorveleditornotifytest {

using editorresponsetest::EditorResponseTest;
using editorresponsetest::EditorWorld;

// Answers one message as handled, so that the frame passes it no further.
class AnsweringView : public Merra::CViewContainer {
public:
    // Stores the pointer as given and attaches no parent frame; the 1 by 1 rectangle is a mere
    // placeholder, since the view takes part through notify alone.
    explicit AnsweringView(const char* answered) : CViewContainer(Merra::CRect(0, 0, 1, 1), nullptr, nullptr), answered_(answered) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        // Both operands are const char*, so this compares addresses. The view answers when it is
        // sent the very pointer it was built with; equal text stored elsewhere falls through to
        // the base class.
        if (message == answered_)
            return Merra::kMessageNotified;
        return CViewContainer::notify(sender, message);
    }

private:
    // Borrowed, not copied: the string has to outlive the view. A Notify constant does.
    const char* answered_;
};

// An open sound browser: it answers the editor's query through the frame.
class OpenSoundBrowser : public Merra::CViewContainer {
public:
    OpenSoundBrowser() : CViewContainer(Merra::CRect(0, 0, 1, 1), nullptr, nullptr) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        // getFrame() is null while the view is not attached, so nothing is answered then.
        // Otherwise the reply goes out nested inside the query: the frame is entered a second
        // time, and the answer has been delivered before the query's own notify returns.
        if (message == Notify::QuerySoundBrowserState && getFrame())
            getFrame()->notify(this, Notify::OneSoundBrowserOpen);
        // The query itself is still handed to the base class, so this view replies to it without
        // claiming it as handled.
        return CViewContainer::notify(sender, message);
    }
};

// The helpers build extra pages on demand and record them in editor()->pages, where the tests look
// them up. The message counts from heard() run on through a test, so most checks take a reading
// first and compare the difference.
class CQuorvelEditorNotify : public EditorResponseTest {
protected:
    // The centre tab view with "EDITOR", "ARP", "MIXER" and the hidden "EQ".
    CDynamicTabView* buildCentreTabs()
    {
        auto* view = new CDynamicTabView(Merra::CRect(0, 0, 782, 372), Merra::CRect(0, 0, 782, 22), frame(),
                                         &world->core(), -1, 0);
        frame()->addView(view);
        CQuorvelEditor::PageViews& pages = editor()->pages;
        // The field is filled by hand here, so the view has to be in pages before a test sends a
        // message that switches centre tabs.
        pages.centerTabs = view;
        pages.editorTab = view->addTab("EDITOR", 0);
        view->addTab("ARP", 0);
        view->addTab("MIXER", 0);
        // The value addTab returns is kept, because setTabVisible and getTabPage take it to name
        // the tab while it is hidden and missing from the visible order.
        pages.eqTab = view->addTab("EQ", 1);
        view->setTabVisible(pages.eqTab, false);
        // Set last, so that adding the tabs and hiding "EQ" happen before the editor listens to
        // this view. The second argument is true here and false for the oscillator tabs.
        view->setTabListener(editor(), true);
        return view;
    }
    // The nine sub-editor views and the oscillator tab view (oscillators 0..2 and the drum kit).
    void buildOscillatorPages()
    {
        CModuleKeeper& keeper = *world->core().getModuleKeeper();
        // Each oscillator gets an explicit state, the ones from 3 up being switched off, so the
        // tab count does not depend on what was active before: oscillators 0, 1 and 2 plus the
        // drum kit make the four tabs the tests assert.
        for (int32_t i = 0; i < keeper.getModuleCount(kModuleOscillator); ++i)
            keeper.setModuleActive(keeper.getModule(kModuleOscillator, i), i < 3);
        CQuorvelEditor::PageViews& pages = editor()->pages;
        CQuorvel* core = &world->core();
        pages.sampleEditor = CreateOscSampleEditor(core, frame(), false, 0);
        frame()->addView(pages.sampleEditor);
        Merra::CSpectralEditor* spectral = CreateSpectralEditor(core, frame());
        pages.spectralEditor = spectral;
        frame()->addView(spectral);
        frame()->addView(CQuorvelEditor::createFreeformEditor(editor(), core, frame()));
        // Reads pages.wavetableEditor, which this function does not assign itself; the freeform
        // editor therefore has to be created before this line.
        spectral->setCompanion(pages.wavetableEditor);
        pages.drumKitSampleEditor = CreateDrumKitSampleEditor(core, frame());
        frame()->addView(pages.drumKitSampleEditor);
        frame()->addView(createGranularEditor(editor(), core, frame()));
        // The tab view is not added to the frame here, unlike the pages above. The tests reach it
        // afterwards through pages.oscillatorTabs.
        CDynamicTabView* tabs = createOscillatorTabs(editor(), frame());
        tabs->setTabListener(editor(), false);
    }
    // Visibility in the fixed order: drum kit, spectral, sample, wavetable, resampler switch,
    // resampler overlay, granular editor, granular overlay, granular switch.
    std::string shownPages()
    {
        const CQuorvelEditor::PageViews& p = editor()->pages;
        // The order of this array is the meaning of the returned string, so a change here has to
        // be carried into each expected string and into the index 5 below. The pointers are
        // followed without a null check: buildOscillatorPages has to run first. As an example,
        // "000111000" means wavetable page, resampler switch and resampler overlay.
        const Merra::CView* views[] = {p.drumKitSampleEditor, p.spectralEditor,  p.sampleEditor,
                                       p.wavetableEditor,     p.resamplerOverlaySwitch, p.resamplerOverlay,
                                       p.granularEditor,      p.granularOverlay, p.granularOverlaySwitch};
        std::string out;
        for (const Merra::CView* view : views)
            out += view->isVisible() ? '1' : '0';
        // The resampler overlay fades out before it hides: what counts is whether it is showing.
        out[5] = p.resamplerOverlay->isShowing() ? '1' : '0';
        return out;
    }
};

TEST_F(CQuorvelEditorNotify, MessagesAreToldApartByAddressAndAViewsAnswerComesFirst)
{
    // Named static arrays are objects of their own, so their addresses differ from the Notify
    // constants. Two equal string literals would not do, as a compiler may merge them into one
    // address.
    static const char copyOfBegin[] = "Notify:BeginSetPreset";
    static const char copyOfZoom[] = "zoomchanged";
    frame()->notify(nullptr, copyOfBegin);
    EXPECT_FALSE(editor()->isPresetLoading()) << "the same text at another address";
    EXPECT_EQ(frame()->notify(nullptr, copyOfZoom), 0);
    EXPECT_EQ(frame()->notify(nullptr, Notify::ZoomChanged), 1) << "only the zoom message answers 1";
    // These go straight to the editor's hook, past the frame and its views. The hook acts on
    // messages of this list and still returns 0, so a 0 does not mean that a message was ignored.
    for (const char* message : {Notify::BeginSetPreset, Notify::PresetChanged, Notify::CustomLFOShapeChanged,
                                Notify::ShowEQTab, Notify::HideEQTab, Notify::ToggleZF, Notify::OneSoundBrowserOpen})
        EXPECT_EQ(editor()->onNotify(nullptr, message), 0) << message;
    // The list above began with BeginSetPreset and held no EndSetPreset, so the loading state is
    // still on; the PresetChanged that followed did not end it.
    EXPECT_TRUE(editor()->isPresetLoading());
    frame()->notify(nullptr, Notify::EndSetPreset);
    EXPECT_FALSE(editor()->isPresetLoading());

    // A view that answers the message keeps it from the hook.
    frame()->addView(new AnsweringView(Notify::BeginSetPreset));
    // Read after the answering view has joined the frame, so the check below covers the one
    // message that the view holds back.
    const int32_t before = heard(Notify::BeginSetPreset);
    frame()->notify(nullptr, Notify::BeginSetPreset);
    EXPECT_FALSE(editor()->isPresetLoading());
    // The count stands still as well: a message that a view has answered does not reach the place
    // where heard() counts.
    EXPECT_EQ(heard(Notify::BeginSetPreset), before);

    // The wavetable flag, set through the frame when the freeform page is asked for.
    buildCentreTabs()->selectTab(2);
    // The centre view stands at tab 2 before this message, so the 0 checked next has to come from
    // the message itself.
    frame()->notify(nullptr, Notify::ShowFreeformEditorOnFreeformSelect);
    EXPECT_EQ(editor()->pages.centerTabs->getSelected(), 0);
    EXPECT_TRUE(editor()->isWavetableEditorShown());
    // The same flag is cleared by the spectral message; the two messages are the two settings of
    // one state.
    frame()->notify(nullptr, Notify::ShowSpectralEditor);
    EXPECT_FALSE(editor()->isWavetableEditorShown());
}

TEST_F(CQuorvelEditorNotify, ActivationsDuringAPresetLoadRefreshNothing)
{
    CModuleKeeper& keeper = *world->core().getModuleKeeper();
    CBasicModule* filter = keeper.getModule(kModuleFilter, 2);
    // Both baselines are read before the load begins and are used for the whole test, also after
    // it ends.
    const int32_t refreshes = testsupport::editorCalls(*editor()).count("updateAllParameters");
    const int32_t presets = heard(Notify::PresetChanged);
    frame()->notify(nullptr, Notify::BeginSetPreset);
    keeper.setModuleActive(filter, true);
    // Switched off again, so that the activation after the load is a real change from inactive to
    // active and not a repeat.
    keeper.setModuleActive(filter, false);
    EXPECT_EQ(testsupport::editorCalls(*editor()).count("updateAllParameters"), refreshes);
    EXPECT_EQ(heard(Notify::PresetChanged), presets);

    frame()->notify(nullptr, Notify::EndSetPreset);
    keeper.setModuleActive(filter, true);
    // A module may bring a linked one along: each activation refreshes, then the refresh of
    // "Notify:PresetChanged" does again.
    const int32_t activations = heard(Notify::PresetChanged) - presets;
    EXPECT_GE(activations, 1);
    // With one activation the count rises by 2, with a linked module by 4. Because the baselines
    // are older than EndSetPreset, the equality also demands that ending the load adds no refresh
    // of its own.
    EXPECT_EQ(testsupport::editorCalls(*editor()).count("updateAllParameters"), refreshes + 2 * activations);
}

// Walks the view tree depth first, a parent before its children, and appends to found without
// clearing it. A null view matches neither cast and ends that branch. The collected pointers are
// borrowed and hold as long as the tree does.
template <typename View>
void collectViews(Merra::CView* view, std::vector<View*>& found)
{
    if (auto* wanted = dynamic_cast<View*>(view))
        found.push_back(wanted);
    // Tested apart from the match above, so a view that is itself wanted is still searched when it
    // is a container.
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectViews(container->getView(i), found);
}

TEST_F(CQuorvelEditorNotify, APresetChangeTellsTheEnvelopeSelectorsOnceAfterEveryDisplayReadItsEnvelope)
{
    std::vector<Merra::CNPointEnvelopeDisplay*> displays;
    collectViews(frame(), displays);
    // With a single display, one message per display and one message per preset change would give
    // the same count. Two or more are needed to tell them apart.
    ASSERT_GE(displays.size(), 2u) << "several envelope displays hear every preset change";
    std::vector<Merra::CAnalogEnvelopeSelector*> selectors;
    collectViews(frame(), selectors);
    Merra::CAnalogEnvelopeSelector* amp = nullptr;
    for (Merra::CAnalogEnvelopeSelector* selector : selectors)
        if (selector->getOwnEnvelopeIndex() == 0)  // the first amplifier's; a filter's own is 4 up
            amp = selector;
    ASSERT_NE(amp, nullptr);

    // The first amplifier follows a modulation envelope that a preset change makes loop.
    CModEnvelope* envelope = world->core().getModEnvelope(0);
    ASSERT_NE(envelope, nullptr);
    // Ties amplifier 0 to the envelope fetched above, which the value 8 stands for in this
    // assignment. Without it the selector's warning would not depend on the mode set next.
    world->core().setAmpEnvelopeAssignment(0, 8);
    envelope->getEnvelope().mode = libFX::CNPointEnvelope::kModeLoop;
    // The mode was written directly into the envelope's field, so the displays and selectors learn
    // of it through the PresetChanged sent below.
    const int32_t before = heard(Notify::ModEnvModeChanged);
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(heard(Notify::ModEnvModeChanged), before + 1);
    EXPECT_TRUE(amp->isWarning()) << "a looping envelope keeps the voices alive";
    // Displays are matched by the address of the envelope object inside the CModEnvelope; those of
    // other envelopes are passed over, as their mode was not touched.
    for (Merra::CNPointEnvelopeDisplay* display : displays) {
        if (display->getEnvelope() == &envelope->getEnvelope()) {
            EXPECT_EQ(display->playMode, libFX::CNPointEnvelope::kModeLoop);
        }
    }

    // The way back: the warning has to go out again, and the second preset change adds exactly one
    // more message, which makes two since the reading.
    envelope->getEnvelope().mode = libFX::CNPointEnvelope::kModeSustain;
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(heard(Notify::ModEnvModeChanged), before + 2);
    EXPECT_FALSE(amp->isWarning());
}

TEST_F(CQuorvelEditorNotify, ThePresetRefreshSetsTheLocksAndTheKeyTrackNote)
{
    CQuorvelEditor::PageViews& pages = editor()->pages;
    auto* shuffle = new Merra::CSimpleButtonBar(Merra::CRect(0, 0, 10, 10), nullptr, editor(), 0, 2);
    auto* volume = new Merra::CSimpleButtonBar(Merra::CRect(10, 0, 20, 10), nullptr, editor(), 0, 2);
    auto* selector = new Merra::CMidiKeySelector(Merra::CRect(20, 0, 30, 10), editor());
    for (Merra::CView* view : std::initializer_list<Merra::CView*>{shuffle, volume, selector})
        frame()->addView(view);
    // The refresh has to find the controls in these fields, so they are filled before
    // PresetChanged is sent.
    pages.lockShuffle = shuffle;
    pages.lockMasterVolume = volume;
    pages.keytrackSelector = selector;
    world->core().setShuffleLocked(true);
    world->core().setMasterVolumeLocked(false);
    // Starts the control on the opposite of the core's unlocked state. The 0.0 expected after the
    // refresh can then come from the refresh alone and not from a control that was zero all along.
    volume->setValue(1.0f);
    world->core().setKeytrackCenterNote(48);
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(shuffle->getValue(), 1.0f);
    EXPECT_EQ(volume->getValue(), 0.0f);
    EXPECT_EQ(selector->getNote(), 48);

    // And the other way: the controls set the core.
    volume->setValue(0.7f);
    // The value changed through setValue, and the test reports it here itself. 0.7 has to count as
    // locked, so the editor may not compare with exactly 1.
    editor()->valueChanged(volume);
    EXPECT_TRUE(world->core().isMasterVolumeLocked());
    selector->setNote(72);
    editor()->valueChanged(selector);
    EXPECT_EQ(world->core().getKeytrackCenterNote(), 72);
}

TEST_F(CQuorvelEditorNotify, TheEQTabShowsAndHidesAndTakesTheEqualisersView)
{
    CDynamicTabView* tabs = buildCentreTabs();
    const int32_t eq = editor()->pages.eqTab;
    // getOrder() lists the visible tabs only: four were added and one was hidden.
    EXPECT_EQ(tabs->getOrder().size(), 3u) << "hidden at the start";
    frame()->notify(nullptr, Notify::ShowEQTab);
    ASSERT_EQ(tabs->getOrder().size(), 4u);
    // Showing the tab also selects it; it stands last, at position 3 of 0 to 3.
    EXPECT_EQ(tabs->getSelected(), 3);
    frame()->notify(nullptr, Notify::HideEQTab);
    EXPECT_EQ(tabs->getOrder().size(), 3u);
    EXPECT_EQ(tabs->getSelected(), 0) << "the hidden tab was current";

    frame()->notify(nullptr, Notify::ShowEQTab);
    // Moves away from "EQ" before it is hidden, the case in which hiding must leave the selection
    // alone.
    tabs->selectTab(1);
    frame()->notify(nullptr, Notify::HideEQTab);
    EXPECT_EQ(tabs->getSelected(), 1) << "another tab stays current";

    frame()->notify(nullptr, Notify::ShowOSCSampleEditor);
    EXPECT_EQ(tabs->getSelected(), 0);
    // Leaves tab 0 again, so that the next message has something to bring back.
    tabs->selectTab(2);
    frame()->notify(nullptr, Notify::ShowDrumKitSampleEditor);
    EXPECT_EQ(tabs->getSelected(), 0);

    auto* equaliser = new Merra::CViewContainer(Merra::CRect(0, 0, 100, 50), nullptr, nullptr);
    // "EQ" is hidden at this point, and the view still has to land on its page: the page exists
    // whether or not its tab is shown.
    editor()->addViewToEQTab(equaliser);
    EXPECT_TRUE(tabs->getTabPage(eq)->isChild(equaliser));
    editor()->removeViewFromEQTab(equaliser);
}

TEST_F(CQuorvelEditorNotify, EachOscillatorKindShowsItsPagesAndSwitchesThemInOrder)
{
    // One case per row. The two modes and the flag are the input; the rest is what has to follow:
    // the visibility string of shownPages(), the one message of the enable and disable pair that
    // is sent, and whether the spectral and freeform pages move to the chosen oscillator.
    struct Row {
        const char* name;
        int32_t generatorMode;
        int32_t tableMode;
        bool wavetableFlag;
        const char* shown;
        const char* message;
        bool spectralSwitched;
        bool freeformSwitched;
    };
    // Kept as pointers, so that the test row.message == enable below compares addresses, just as
    // the editor does with its messages.
    const char* enable = Notify::EnableEditorsAdditionalTAB;
    const char* disable = Notify::DisableEditorsAdditionalTAB;
    // The spectral page is the real one: it shows the oscillator it was switched to.
    const Row rows[] = {
        {"A table mode 0", 0, 0, true, "010000000", disable, true, false},
        {"A table mode 7", 0, 7, false, "010000000", disable, true, false},
        {"A generator mode 5", 5, 1, true, "010000000", disable, true, false},
        {"B spectral", 0, 1, false, "010000000", enable, true, true},
        {"B wavetable", 0, 1, true, "000100000", enable, true, true},
        {"C resampler", 0, 2, true, "000111000", enable, true, true},
        {"C wavetable", 0, 3, false, "010011000", enable, true, true},
        {"D sample", 1, 0, false, "001000000", disable, false, false},
        {"E granular", 2, 0, false, "000000111", disable, false, false},
    };
    // The pages are built once for all rows, so each row starts from what the one before left
    // visible. "D sample" thus also checks that the resampler switch and overlay of "C wavetable"
    // go away.
    buildOscillatorPages();
    CDynamicTabView* tabs = editor()->pages.oscillatorTabs;
    ASSERT_EQ(tabs->getOrder().size(), 4u) << "three oscillators and the drum kit";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        COscillator* oscillator = world->core().getOscillator(2);
        oscillator->generatorMode = row.generatorMode;
        oscillator->sourceKind = row.tableMode;
        // Sets the wavetable flag through its two messages. This comes before the counts are read
        // and before the tab is selected, because the flag has to be in place when the pages are
        // chosen.
        frame()->notify(nullptr, row.wavetableFlag ? Notify::ShowWaveTableEditor : Notify::ShowSpectralEditor);
        const int32_t enables = heard(enable), disables = heard(disable);
        const int32_t resamplerShows = heard(Notify::ShowWaveTableSampleOverlay);
        const int32_t granularShows = heard(Notify::ShowGranularSampleOverlay);
        // Sets the three views back to oscillator 0, so that a 2 found later was put there by
        // selecting the tab, and a 0 shows that the view was left alone.
        editor()->pages.spectralEditor->switchParameters(0);
        editor()->pages.wavetableEditor->switchParameters(0);
        editor()->pages.resamplerOverlay->setOscillator(0);
        // From the second row on this tab is already current. Selecting it again still has to run
        // the page switching, since each row expects its enable or disable message once more.
        tabs->selectTab(2);
        EXPECT_EQ(editor()->pages.spectralEditor->getOscillator(), row.spectralSwitched ? 2 : 0);
        EXPECT_EQ(editor()->pages.wavetableEditor->getOscillator(), row.freeformSwitched ? 2 : 0);
        EXPECT_EQ(editor()->getCurrentModule(), world->core().getModuleKeeper()->getModule(kModuleOscillator, 2));
        // Example: table mode 2 with the flag set gives "000111000". Table mode 3 without it gives
        // "010011000": the spectral page replaces the wavetable page, while the resampler switch
        // and overlay stay.
        EXPECT_EQ(shownPages(), row.shown);
        EXPECT_EQ(heard(enable) - enables, row.message == enable ? 1 : 0);
        // Together with the line above: exactly one message of the pair per selection, never both.
        EXPECT_EQ(heard(disable) - disables, row.message == disable ? 1 : 0);
        // The overlays' switches are applied again where their overlay shows: both stand at 1,
        // their first state, and show their overlays.
        EXPECT_EQ(heard(Notify::ShowWaveTableSampleOverlay) - resamplerShows, row.shown[5] == '1' ? 1 : 0);
        EXPECT_EQ(editor()->pages.resamplerOverlay->getOscillator(), row.shown[5] == '1' ? 2 : 0)
            << "the resampler overlay follows";
        EXPECT_EQ(heard(Notify::ShowGranularSampleOverlay) - granularShows, row.shown[7] == '1' ? 1 : 0);
        if (row.generatorMode == 1) {
            EXPECT_EQ(editor()->pages.sampleEditor->getOscillator(), 2) << "the sample page follows";
        }
        if (row.generatorMode == 2) {
            // The front is the highest index, so the overlay has to be the last view in the
            // frame's list.
            EXPECT_EQ(frame()->getView(frame()->getNbViews() - 1), editor()->pages.granularOverlay)
                << "brought to the front";
            EXPECT_EQ(editor()->pages.granularOverlay->getOscillator(), 2);
            EXPECT_EQ(editor()->pages.granularEditor->getOscIndex(), 2) << "the granular page follows";
        }
    }
}

TEST_F(CQuorvelEditorNotify, TheDrumKitTabKeepsTheGranularOverlayAndAModuleChangeAsksForTheSoundBrowser)
{
    buildOscillatorPages();
    CDynamicTabView* tabs = editor()->pages.oscillatorTabs;
    // Tab 1 belongs to oscillator 1, so this is the one that has to be granular for the overlay to
    // appear.
    world->core().getOscillator(1)->generatorMode = 2;
    tabs->selectTab(1);
    ASSERT_EQ(shownPages(), "000000111");
    const int32_t queries = heard(Notify::QuerySoundBrowserState);
    const int32_t hides = heard(Notify::HideOscSoundBrowser);
    // Position 3 is the drum kit, after the three oscillators. "000000111" becomes "100000011":
    // the drum kit page comes, the granular editor goes, and positions 7 and 8 stay as they were.
    tabs->selectTab(3);
    EXPECT_EQ(editor()->getCurrentModule()->getModuleType(), kModuleDrumKit);
    EXPECT_EQ(shownPages(), "100000011") << "the granular overlay and its switch keep their state";
    EXPECT_EQ(heard(Notify::QuerySoundBrowserState), queries + 1);
    EXPECT_EQ(heard(Notify::HideOscSoundBrowser), hides + 1);
    // Checked against 0 and not against a reading: up to here the message may not have been sent
    // at all.
    EXPECT_EQ(heard(Notify::ShowCorrectSoundBrowser), 0) << "no browser said it is open";

    // The same tab again is no module change.
    tabs->selectTab(3);
    EXPECT_EQ(heard(Notify::QuerySoundBrowserState), queries + 1);
    // A browser that answers the query is shown again for the new module.
    frame()->addView(new OpenSoundBrowser());
    // A real module change, from the drum kit to oscillator 0, so the query goes out again. This
    // time the added browser answers it while it is still being sent.
    tabs->selectTab(0);
    EXPECT_TRUE(editor()->isSoundBrowserOpen());
    // The shown oscillator's own browser takes the message and opens; no other does.
    const int64_t shown = editor()->getCurrentModule()->getIndex();
    int32_t opened = 0, others = 0;
    // Looks at the frame's direct children. The test's own OpenSoundBrowser derives from
    // CViewContainer and not from CSoundBrowserContainer, so the cast leaves it out of both
    // counts.
    for (int32_t i = 0; i < frame()->getNbViews(); ++i)
        if (auto* browser = dynamic_cast<Merra::CSoundBrowserContainer*>(frame()->getView(i)); browser && browser->isVisible())
            ++(browser->oscIndex == shown ? opened : others);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(others, 0);
    // Two module changes make two hides; the repeated selection of tab 3 added none.
    EXPECT_EQ(heard(Notify::HideOscSoundBrowser), hides + 2);
}

// The mini game's toggle in two instances sharing the process-wide game.
class CQuorvelEditorMiniGame : public EditorResponseTest {
protected:
    // The game's expansion with a data file of no use: the game opens with empty pictures.
    void installGameData()
    {
        // A failed ASSERT returns from this helper only, which skips the scan; the calling test
        // runs on.
        ASSERT_FALSE(location.containerExpansion("Zapfield.qvxp", "Name=Zapfield\r\nUID=971001241\r\n",
                                                 {{"zf.dat", "no store"}})
                         .empty());
        // The scan comes after the expansion has been written, so that it can find it.
        location.scan();
    }
    static int32_t heldKeys(EditorWorld& w) { return w.core().getDispatcher()->getHeldKeyCount(); }
    // Goes straight to the dispatcher. playKeyboardNote would not serve while the game is open,
    // because those notes then go to the game and no key of the engine would be held.
    static void holdKey(EditorWorld& w) { w.core().getDispatcher()->noteOn(60, 1.0f, 0, 1); }
};

TEST_F(CQuorvelEditorMiniGame, TwoTogglesOpenAndCloseItAndAnotherEditorLeavesIt)
{
    frame()->notify(nullptr, Notify::ToggleZF);
    EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), nullptr) << "without the data expansion nothing happens";

    installGameData();
    // A held key makes the engine's reset visible: the count has to fall from 1 to 0.
    holdKey(*world);
    ASSERT_EQ(heldKeys(*world), 1);
    frame()->notify(nullptr, Notify::ToggleZF);
    ASSERT_NE(CQuorvelEditor::getZapfieldWindow(), nullptr);
    EXPECT_TRUE(CQuorvelEditor::isZapfieldRunning());
    EXPECT_TRUE(frame()->isChild(CQuorvelEditor::getZapfieldWindow()));
    EXPECT_EQ(heldKeys(*world), 0) << "the engine was reset";
    // Notes now play the game, not the engine.
    world->core().playKeyboardNote(64, 1.0f);
    EXPECT_EQ(heldKeys(*world), 0);

    {
        // A second instance with a core of its own, while the game window is shared through static
        // functions. It is destroyed at the end of the block, and the game has to survive that:
        // otherwise the toggle after the block would open a game instead of closing one.
        EditorWorld other(fake);
        holdKey(other);
        Merra::CView* game = CQuorvelEditor::getZapfieldWindow();
        other.frame()->notify(nullptr, Notify::ToggleZF);
        EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), game) << "another editor's toggle leaves this one's game";
        EXPECT_TRUE(CQuorvelEditor::isZapfieldRunning());
        EXPECT_TRUE(frame()->isChild(game));
        EXPECT_EQ(heldKeys(other), 1) << "and resets nothing";
    }

    // The first reset emptied the count, so a new key is needed to see the second one.
    holdKey(*world);
    frame()->notify(nullptr, Notify::ToggleZF);
    EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), nullptr);
    EXPECT_FALSE(CQuorvelEditor::isZapfieldRunning());
    EXPECT_EQ(heldKeys(*world), 0) << "reset again";
    world->core().playKeyboardNote(64, 1.0f);
    EXPECT_EQ(heldKeys(*world), 1) << "notes reach the engine again";
}

// A preset load sends the toggle from its job: the game is built on the GUI thread, at its
// next pump, and not on the sender's.
TEST_F(CQuorvelEditorMiniGame, AToggleSentFromAnotherThreadOpensTheGameOnTheGuiThread)
{
    installGameData();
    fake->pump();  // this thread pumps: it is the GUI thread
    // The thread is joined before anything is checked, so the window is not missing merely because
    // the sender has yet to run.
    std::thread sender([this] { static_cast<Ostra::IPluginEditor*>(editor())->notify(Notify::ToggleZF); });
    sender.join();
    EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), nullptr) << "nothing built on the sending thread";
    // Carries out the toggle that was left waiting; the window exists once this returns.
    fake->pump();
    ASSERT_NE(CQuorvelEditor::getZapfieldWindow(), nullptr);
    EXPECT_TRUE(frame()->isChild(CQuorvelEditor::getZapfieldWindow()));
    // Sent from the GUI thread, the toggle takes effect at once and needs no pump.
    frame()->notify(nullptr, Notify::ToggleZF);
    EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), nullptr);
}

// The game view inside the open overlay.
Merra::CZapfieldWrapper* openGameView()
{
    // Goes down through the first child at each level: root, game window, area, game view. A
    // closed game, an empty level or a view of another type yields null, so callers assert the
    // result before using it.
    auto* root = dynamic_cast<Merra::CViewContainer*>(CQuorvelEditor::getZapfieldWindow());
    auto* gameWindow = root && root->getNbViews() ? dynamic_cast<Merra::CViewContainer*>(root->getView(0)) : nullptr;
    auto* area = gameWindow && gameWindow->getNbViews() ? dynamic_cast<Merra::CViewContainer*>(gameWindow->getView(0)) : nullptr;
    return area && area->getNbViews() ? dynamic_cast<Merra::CZapfieldWrapper*>(area->getView(0)) : nullptr;
}

TEST_F(CQuorvelEditorMiniGame, ReopeningBuildsAFreshGameViewGameAndScreens)
{
    testsupport::TimerStepper timer;  // the game's ticks wait while its game is swapped
    installGameData();
    // The control is one instance for the whole process, so this reference stays good while the
    // game is closed and reopened; its scene count goes 10, 0, 10.
    core2D::SceneControl& scenes = core2D::SceneControl::instance();
    frame()->notify(nullptr, Notify::ToggleZF);
    Merra::CZapfieldWrapper* first = openGameView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->core, &world->core());
    EXPECT_EQ(scenes.sceneCount, 10);
    ASSERT_NE(scenes.currentScene, nullptr);
    EXPECT_EQ(scenes.currentScene, scenes.scenes.at("START"));
    // The first game writes down that it went.
    bool firstReleased = false;
    // The game writes through this pointer when it is released, so the flag has to outlive it. It
    // does: the next toggle closes the game while the flag is still in scope.
    gametest::RecordingGame::installIn(*first)->released = &firstReleased;

    frame()->notify(nullptr, Notify::ToggleZF);
    EXPECT_TRUE(firstReleased);
    EXPECT_EQ(scenes.sceneCount, 0);
    frame()->notify(nullptr, Notify::ToggleZF);
    Merra::CZapfieldWrapper* second = openGameView();
    ASSERT_NE(second, nullptr);
    // Needed for the next check: a dynamic_cast of a null pointer is null too and would pass for a
    // fresh game.
    ASSERT_NE(second->game, nullptr);
    // The type tells the games apart. Comparing addresses would prove little, as a new object may
    // be given the memory of the old one.
    EXPECT_EQ(dynamic_cast<gametest::RecordingGame*>(second->game), nullptr) << "a game of its own";
    EXPECT_EQ(scenes.sceneCount, 10) << "ten fresh screens";
    EXPECT_EQ(scenes.currentScene, scenes.scenes.at("START"));
    // Closes the game before the test ends, since its window and scenes are shared by the whole
    // process.
    frame()->notify(nullptr, Notify::ToggleZF);
}

TEST_F(CQuorvelEditorMiniGame, TwoExitsInOneUpdateCloseTheGameOnceAndItStaysClosed)
{
    testsupport::TimerStepper timer;
    installGameData();
    frame()->notify(nullptr, Notify::ToggleZF);
    Merra::CZapfieldWrapper* view = openGameView();
    ASSERT_NE(view, nullptr);
    gametest::RecordingGame* game = gametest::RecordingGame::installIn(*view);
    bool released = false;
    game->released = &released;
    // Captures the bare pointer, which holds because the callback is kept in the game itself. Both
    // exits fall within one update, before the host has had a chance to act on the first.
    game->onUpdate = [game] {
        game->host->exitGame();
        game->host->exitGame();
    };
    // Runs before the first tick, because the callback goes through game->host.
    game->init(view);
    const int32_t before = heard(Notify::ToggleZF);
    // The tick is given by hand, and the update has returned when this line ends. The exits are
    // pending by then, not carried out.
    view->onTimer(5);
    EXPECT_EQ(heard(Notify::ToggleZF), before) << "nothing closes inside the game's own call";
    EXPECT_FALSE(released);
    // Closes the game, so the pointer game must not be followed from here on. The checks below
    // read the local flag and the static functions instead.
    fake->pump();
    EXPECT_EQ(heard(Notify::ToggleZF), before + 1);
    EXPECT_TRUE(released);
    EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), nullptr);
    EXPECT_FALSE(CQuorvelEditor::isZapfieldRunning()) << "the second exit found the game gone and did not reopen it";
    // A second round shows that no late toggle is left waiting that would open the game again.
    fake->pump();
    EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), nullptr);
}

}  // namespace quorveleditornotifytest

namespace quorveleditornotifytest {
namespace {

// The oscillator tab the user picks is the oscillator the core reports as shown, also when an
// inactive oscillator leaves no tab before it; the drum kit's tab is 8.
TEST_F(CQuorvelEditorNotify, TheChosenOscillatorTabIsTheActiveOscillatorTab)
{
    buildOscillatorPages();
    CModuleKeeper& keeper = *world->core().getModuleKeeper();
    // The set of active oscillators changes after the tabs were built, and the tabs have to
    // follow: 0, 3 and 5 leave gaps, so position and oscillator index no longer agree.
    for (int32_t i = 0; i < keeper.getModuleCount(kModuleOscillator); ++i)
        keeper.setModuleActive(keeper.getModule(kModuleOscillator, i), i == 0 || i == 3 || i == 5);
    CDynamicTabView* tabs = editor()->pages.oscillatorTabs;
    ASSERT_EQ(tabs->getOrder().size(), 4u) << "three oscillators and the drum kit";
    // Indexed by tab position: position 1 is oscillator 3 and position 2 is oscillator 5.
    // Reporting the bare position would give 1 and 2 and fail.
    const int32_t expected[] = {0, 3, 5, 8};
    // Runs from the drum kit down to the first oscillator, so each step after the first goes to a
    // different tab than the current one.
    for (int32_t position = 3; position >= 0; --position) {
        tabs->selectTab(position);
        EXPECT_EQ(world->core().getActiveOscTab(), expected[position]) << "tab " << position;
    }
}

}  // namespace
}  // namespace quorveleditornotifytest
