// The centre of the editor: one tab view whose tabs hold the oscillator sub-editors, the
// arpeggiators, the sequencers, the pitch and envelope pages, the mixer, the key zones, the
// system page, the effect page (built into its tab later) and, on request, the master equaliser.
#include "source/editor/CQuorvelEditor.h"

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CSystemPage.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/editor/drumseq/CDrumKitSequencerContainer.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/editor/EditorStates.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/editor/arp/CARPContainer.h"
#include "source/editor/modmatrix/CModEnvelopeContainer.h"
#include "source/editor/panels/CPitchContainer.h"
#include "source/editor/trancegate/CTranceGateContainer.h"
#include "source/editor/GUI_Mixer/CMixerPageController.h"
#include "source/editor/views/CKeyZoneView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/modules/ModuleType.h"

namespace {

constexpr char kCenterTabState[] = "MAIN_TAB_STATE";
constexpr char kSampleEditorVisibleState[] = "OSC_SAMPLE_EDITOR_VISIBLE";
const Merra::CRect kMixerPosition(504, 238, 504, 238);

// The tabs in the order the bar lists them; "EQ" is the only one added with flag 1. "FX" holds
// the effect page (the window has no free area of its size); it comes after the tabs whose
// index a stored "MAIN_TAB_STATE" may hold, and is narrow so that "EQ" still shows beside it.
enum CenterTab { kEditor, kArp, kDrumSequence, kStepSequence, kPitch, kModEnvelope, kMixer, kZones, kSystem, kEffects, kEq, kNumTabs };
constexpr const char* kTabNames[kNumTabs] = {"EDITOR", "ARP",   "DRM SQ", "STEP SQ", "PITCH", "MOD ENV",
                                             "MIXER",  "ZONES", "SYS",    "FX",      "EQ"};
constexpr int32_t kEffectsTabWidth = 44;

void addPage(CDynamicTabView* tabs, int32_t tab, Merra::CView* page)
{
    if (page)
        tabs->addViewToTab(tab, page);
}

}  // namespace

void CQuorvelEditor::createCenterTabs(Merra::CFrame* frame, CQuorvel* core)
{
    if (!frame)
        return;
    // 1. The view from the skin's centre-tab item.
    const Merra::CSkinFile::tabs_item_t& item = Merra::getSkinFile()->centerTabStyle;
    auto* tabs = new CDynamicTabView(item.pos, item.tabs_pos, frame, core, -1, CDynamicTabView::kViewTabMenus);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    pages.centerTabs = tabs;
    const Merra::CRect pageRect(0, 0, item.pos.getWidth(), item.pos.getHeight() - item.tabs_pos.getHeight());
    frame->addView(tabs);

    // 2. The tabs.
    int32_t index[kNumTabs];
    for (int32_t t = 0; t < kNumTabs; ++t)
        index[t] = tabs->addTab(kTabNames[t], t == kEq ? 1 : 0);
    pages.editorTab = index[kEditor];
    pages.effectsTab = index[kEffects];
    pages.eqTab = index[kEq];
    tabs->setTabOption(index[kEffects], kEffectsTabWidth);

    // 3. The arpeggiators.
    tabs->setTabId(index[kArp], kModuleArpeggiator);
    pages.arpPage = CreateArpGUIModule(frame, core);
    pages.arpPage->setTransparency(true);
    addPage(tabs, index[kArp], pages.arpPage);

    // 4. The oscillator sub-editors, all on "EDITOR".
    int32_t sampleEditorVisible = 0;
    Merra::restoreEditorState(this, &sampleEditorVisible, "%s", kSampleEditorVisibleState);
    pages.sampleEditor = CreateOscSampleEditor(core, frame, sampleEditorVisible != 0, 0);
    addPage(tabs, index[kEditor], pages.sampleEditor);
    frame->notify(pages.sampleEditor, Notify::SetSampleEditor);
    Merra::CSpectralEditor* spectral = CreateSpectralEditor(core, frame);
    pages.spectralEditor = spectral;
    addPage(tabs, index[kEditor], spectral);
    Merra::COscFreeformEditorContainer* wavetable = createFreeformEditor(this, core, frame);
    addPage(tabs, index[kEditor], wavetable);
    if (spectral)
        spectral->setCompanion(wavetable);
    if (wavetable)
        wavetable->setSpectralPage(spectral);
    pages.drumKitSampleEditor = CreateDrumKitSampleEditor(core, frame);
    addPage(tabs, index[kEditor], pages.drumKitSampleEditor);
    // 5. The granular page, hidden; its sample overlay lies on the frame over every page.
    Merra::CGranularEditorContainer* granular = createGranularEditor(this, core, frame);
    if (granular) {
        granular->setVisible(false);
        addPage(tabs, index[kEditor], granular);
    }

    // 6. Tab changes come here; the current tab is reported at once.
    if (pages.oscillatorTabs)
        pages.oscillatorTabs->setTabListener(this, true);
    tabs->setTabListener(this, true);

    // 7. The drum sequencer, with its "Initialize" entry.
    tabs->setTabId(index[kDrumSequence], kModuleDrumSequencer);
    pages.drumSequencerPage = CreateDrumSequencerGUIModule(pageRect, frame, core);
    addPage(tabs, index[kDrumSequence], pages.drumSequencerPage);
    tabs->addTabMenuEntry(index[kDrumSequence], "Initialize", [this](Merra::CMenuItem*) {
        if (core_ && core_->getDrumKitSequencer())
            core_->getDrumKitSequencer()->resetToDefaults();
        notify(Notify::DrumSequenceChanged);
    });
    tabs->updateTabBar();

    // 8.-13. The remaining pages.
    tabs->setTabId(index[kStepSequence], kModuleTranceGate);
    pages.tranceGatePage = CreateTranceGateGUIModule(frame, core);
    addPage(tabs, index[kStepSequence], pages.tranceGatePage);
    tabs->setTabId(index[kPitch], kModulePitch);
    pages.pitchPage = CreatePitchGUIModule(frame, core);
    pages.pitchPage->setTransparency(true);
    addPage(tabs, index[kPitch], pages.pitchPage);
    Merra::CViewContainer* modEnvelopes = CreateModEnvGUIModule(frame, core);
    tabs->setTabId(index[kModEnvelope], kModuleModEnvelope);
    addPage(tabs, index[kModEnvelope], modEnvelopes);
    addPage(tabs, index[kMixer], CreateMixerGUIModule(frame, kMixerPosition, core));
    pages.keyZonePage = CreateKeyZoneGUIModule(frame, core);
    addPage(tabs, index[kZones], pages.keyZonePage);
    addPage(tabs, index[kSystem], createSystemPage(frame, core));

    // 14. "EQ" waits for its editor; from here on the tab shown is kept.
    tabs->setTabVisible(index[kEq], false);
    tabs->updateTabBar();
    tabs->updateTabBar();
    tabs->setStateName(kCenterTabState);
    int32_t shown = 0;
    Merra::restoreEditorState(this, &shown, "%s", kCenterTabState);
    tabs->selectTab(shown);
}
