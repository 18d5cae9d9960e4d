/*
 * Runs one plug-in instance's editor: it holds the state that outlasts the window, builds the
 * views at each opening and takes them down at close. createGUI fills pages step by step, and
 * later steps use views that earlier ones stored there. Parameter changes, wheel values and MIDI
 * or tempo marks from other threads wait in atomics and a bounded queue until onIdle hands them to
 * the views, while messages, boxes and preset steps are posted to the GUI loop. The loaded skin is
 * shared by all editors of the process, so a record outside the class tells which load is current.
 * The destructor revokes posted calls before it frees anything they could reach.
 */
#include "source/editor/CQuorvelEditor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>

#include "CORE/CDataStore.h"
#include "CORE/FileSystem.h"
#include "framework/IPluginParameter.h"
#include "framework/IdleList.h"
#include "framework/ResourcePackAccess.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_IFrame.h"
#include "lib/Merra_ShownOnlyMessage.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/arp/CARPContainer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/engine/chords/CChord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CStatsDisplay.h"
#include "source/editor/CLoadProgress.h"
#include "source/editor/CToolTipWindow.h"
#include "source/editor/CTopMenuPresetHandlingContainer.h"
#include "source/editor/CUndoButton.h"
#include "source/editor/CSaveButton.h"
#include "source/content/browser/BrowserModule.h"
#include "source/editor/fx/CFXEditorContainer.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/GUI_Mixer/CStereoVUView.h"
#include "source/editor/GUI_Mixer/CVUBar.h"
#include "source/editor/fx/FXEditorInstall.h"
#include "source/editor/modmatrix/CreateModMatrixGUIModule.h"
#include "source/editor/panels/CAmpContainer.h"
#include "source/editor/panels/CAnalogEnvelopePreview.h"
#include "source/editor/panels/CFilterContainer.h"
#include "source/editor/panels/CShaperContainer.h"
#include "source/editor/panels/CShaperEQPlot.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/views/CMidiControlerDisplay.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/skin/SkinViewFactories.h"
#include "source/editor/views/CMidiMonitor.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/fx/CFXManager.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinOpening.h"

namespace {

// Width and height; the row is the icon's index modulo 2, so icon 3 takes the second row and is 52
// x 52.
constexpr int32_t kIconSizes[2][2] = {{67, 42}, {52, 52}};
constexpr const char* kHalfZoomFile = "force_quorvel_50.txt";

// What "EditorScale" keeps for a zoom factor: 1.3 is stored as 130, not 129.
int32_t storedScale(double zoom) { return int32_t(100.0 * zoom + 0.02); }

// The skin setting an editor last made the skin model load, and which load that was (0: none
// yet, while the model has had none either). GUI thread.
struct SkinLoad {
    std::string setting;
    uint64_t stamp = 0;
};

// One record for the whole process, made at the first call, since the skin model it describes is
// shared as well.
SkinLoad& lastSkinLoad()
{
    static SkinLoad load;
    return load;
}

}  // namespace

// The listener base starts without a keeper because the body is not ready for module callbacks
// yet. startListening at the end attaches it if the core already has a keeper; otherwise createGUI
// does so at an opening.
CQuorvelEditor::CQuorvelEditor(CQuorvel* core)
    : Merra::CMerrabelEditor(core, core ? core->getHostCallback() : nullptr),
      CModuleListener(nullptr), core_(core),
      presetSteps_([this](PresetStepPoster::Step step) {
          deliverPresetStep(step == PresetStepPoster::kNext ? Notify::NextPreset : Notify::PreviousPreset);
      })
{
    // Before the core places any effect: the effects make their editors through it.
    installFXEditors();
    if (core)
        undoManager = core->getUndoManager();
    // Views of hidden pages have nothing to show for the idle tick; showing a page repaints it.
    Merra::setShownOnlyMessage(Notify::kOnEditorIdle);
    applySkinSetting();
    init_dmy_params();
    std::fill(std::begin(oscViewStates_), std::end(oscViewStates_), 0);
    setEditorSize(kEditorWidth, kEditorHeight);
    // The backgrounds, the icons (with the fonts their drawing contexts load) and the preview
    // manipulators are made when the editor first opens or asks: a module that is never opened
    // keeps none of them.
    loadZoomSetting();
    // Last: another thread may call it from here on.
    startListening(core ? core->getModuleKeeper() : nullptr);
}

void CQuorvelEditor::makeCustomShapeIcons()
{
    // All six icons are made together, so the first slot tells for all of them. This makes the
    // call cheap to repeat: createGUI and getCustomShapeIcon both make it without checking first.
    if (customShapeIcons_[0])
        return;
    for (int32_t i = 0; i < kCustomShapeIcons; ++i) {
        customShapeIcons_[i] = new Merra::CBitmap();
        customShapeIcons_[i]->setSize(kIconSizes[i % 2][0], kIconSizes[i % 2][1]);
    }
}

bool CQuorvelEditor::isHalfZoomForced()
{
    // Zeroed first, so a folder lookup that writes nothing leaves an empty path and the answer is
    // false.
    char path[2048] = {};
    Core::get_special_folder_static(path, Core::kFolderDesktop, kHalfZoomFile, sizeof(path));
    return path[0] != 0 && Core::file_exists(path);
}

void CQuorvelEditor::loadZoomSetting()
{
    int32_t scale = CQuorvel::readRegistryInt("EditorScale", 100);
    // The file on the desktop wins over the stored value. As the result is written back below, the
    // scale stays at 50 after the file is removed, until another zoom is stored.
    if (isHalfZoomForced())
        scale = 50;
    const float zoom = float(scale) / 100.0f;
    setZoomFactor(zoom);
    // The zoom passes through a float, where 1.3 is held as about 1.29999995. Times 100 that is
    // 129.999995, which would truncate to 129; with the 0.02 added it is stored as 130 and reads
    // back unchanged next time.
    CQuorvel::writeRegistryInt("EditorScale", storedScale(zoom));
}

bool CQuorvelEditor::useReplacementTextEdit()
{
    return strcasecmp(CQuorvel::readRegistryString("replace_text_edit", "false").c_str(), "true") == 0;
}

int32_t CQuorvelEditor::idleIntervalForMode(const std::string& mode)
{
    int32_t framesPerSecond = 25;
    // The comparison is case-sensitive: "eco", an empty setting or an unknown word keeps the 25
    // frames per second set above.
    if (mode == "ECO")
        framesPerSecond = 20;
    else if (mode == "MID")
        framesPerSecond = 30;
    else if (mode == "HIGH")
        framesPerSecond = 60;
    // Integer division rounds the interval down, 1000 / 60 giving 16. All four rates already lie
    // within the limits, which matter only if a much faster or slower rate is added.
    return std::clamp(1000 / framesPerSecond, 10, 500);
}

void applyFPSMode(const char* mode)
{
    Ostra::IdleList::instance().setInterval(CQuorvelEditor::idleIntervalForMode(mode ? mode : ""));
}

// ---- Opening and closing ------------------------------------------------------------------------

void CQuorvelEditor::onFrameCreated(Merra::CFrame* frame) { createGUI(frame); }

// The order of the steps sets the drawing order and also feeds later steps. The pack access taken
// here is given back near the end, so an early return added in between would leave it open.
void CQuorvelEditor::createGUI(Merra::CFrame* frame)
{
    // Every bitmap and font of the build comes from one open archive.
    Merra::beginResourcePackAccess();
    // openMessageBox opens a box at once for calls from this thread, as it does for the window
    // system's GUI thread.
    openThread_ = std::this_thread::get_id();
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Only the exact text "true" gives 1; a missing or different setting counts as off.
    const uint8_t showRating = CConfigStore::getValue("browser.show_rating") == "true" ? 1 : 0;
    storeEditorStateByte(&showRating, "%s", "browser.show_rating");
    // The content page's search panel reads the stored preset index: that read comes before the
    // update, which would otherwise race with it and be marked stale again.
    getExpansionBrowser();
    // An empty index starts the update thread even when no update is reported as due, so a first
    // opening gets its presets indexed.
    if (tagDatabase_.snapshot()->entries.empty() || tagDatabase_.needsUpdate())
        tagDatabase_.fire_update_thread();
    if (core_)
        core_->setEditorOpen(true);
    // The core builds its editor before its module keeper exists.
    if (core_ && !getKeeper() && core_->getModuleKeeper())
        core_->getModuleKeeper()->addListener(this);
    currentModule_ = nullptr;
    Merra::CBitmap* background = skin->getElementBitmap(0);
    frame->setBackground(background);

    pages.meter = new Merra::CStereoVUView(skin->getRect("main.meter.left.pos"), skin->getRect("main.meter.right.pos"),
                                           skin->getBitmap("main.meter.bitmap_path"),
                                           skin->getInt("main.meter.zero_offset"), 1);
    frame->addView(pages.meter);
    Merra::createModableKnobFromSkin(frame, "main.dial.volume", core_,
                                     core_ ? core_->getModuleParameter(kParamKindMixer, 0, 0) : nullptr, nullptr,
                                     nullptr);
    // Drawn once the pages have heard the preset, below.
    makeCustomShapeIcons();
    frame->addView(new CSaveButton(frame, core_));
    frame->addView(new Merra::CUndoButton(Merra::CRect(565, 8, 565 + 86, 8 + 42),
                                          core_ ? core_->getUndoManager() : nullptr));
    pages.statusLine = createStatusDisplay(frame, core_);
    setMidiMonitor(CreateMidiMonitor(frame, core_));
    createOscillatorTabs(this, frame);
    auto* toolTips = new CToolTipWindow();
    frame->addView(toolTips);
    // The frame arrives as the base type. The cast succeeds for the frames createFrame makes;
    // another kind of frame is simply not told of the tool tip window.
    if (auto* hack = dynamic_cast<CFrameHack*>(frame))
        hack->setToolTipWindow(toolTips);
    pages.ampPanel = CreateAmpGUIModules(core_, frame);
    pages.filterPanel = CreateFilterGUIModule(core_, frame);
    pages.shaperPanel = CreateShaperGUIModule(core_, frame);
    pages.modMatrix = CreateModMatrixGUIModule(frame, core_);
    createMacroArea(this, frame, core_);
    // Must run before the effects module is built: that step takes its page from the centre tabs,
    // and gets null while effectsTab is still -1.
    createCenterTabs(frame, core_);
    CreateFXGUIModule(core_, frame,
                      pages.centerTabs && pages.effectsTab >= 0 ? pages.centerTabs->getTabPage(pages.effectsTab) : nullptr);
    createKeyboardArea(core_, frame);
    createBrowserModule(frame, core_);
    createTopMenuPresetArea(frame, core_);
    createLockButtons(frame, core_);
    // The resampler overlay lies over every page.
    if (pages.resamplerOverlay)
        frame->bringToFront(pages.resamplerOverlay);
    // Both pop-ups are added after the pages, so they lie above them, and stay hidden until
    // something shows them.
    pages.envelopePopUp = new Merra::CAnalogEnvelopePreview(frame, core_);
    pages.envelopePopUp->setVisible(false);
    frame->addView(pages.envelopePopUp);
    pages.shaperPopUp = new Merra::CShaperEQPlot(frame, core_);
    pages.shaperPopUp->setVisible(false);
    frame->addView(pages.shaperPopUp);
    // Every page that listens loads its values from the current preset; the editor, hearing it
    // last, draws the custom shapes' icons, unless a page answered it first.
    const uint32_t iconDraws = customShapeIconDraws_;
    frame->notify(nullptr, Notify::PresetChanged);
    if (customShapeIconDraws_ == iconDraws)
        redrawCustomShapeIcons();
    pages.midiLearn = new Merra::CMidiControlerDisplay("main.midilearn", frame, core_);
    frame->addView(pages.midiLearn);
    createZoomControls(frame, background);
    createLoadProgress(frame, core_, background);
    updateOscillatorEditorPages(frame);

    applyFPSMode(CConfigStore::getValue("FPSMode").c_str());
    showPendingMessage(frame);
    // Read once and used twice, so an opening shows either the installation guide or the update
    // question, not both. Without the factory library the guide comes first.
    const bool factoryLibrary = CExpansionManager::getInstance().isFactoryLibraryInstalled();
    if (!factoryLibrary) {
        showContentInstallationGuide(frame);
        // The zoom can still be changed over the guide.
        if (pages.zoomMenu)
            frame->bringToFront(pages.zoomMenu);
    }
    applyOpeningZoomReset(frame);
    if (Merra::IFrame* platformFrame = frame->getPlatformFrame())
        platformFrame->paintDefault();
    // Ended before the update question, whose handler opens and closes an access of its own when
    // the user answers.
    Merra::endResourcePackAccess();
    if (factoryLibrary && isUpdateNeeded())
        open_content_updater(frame);
}

void CQuorvelEditor::showPendingMessage(Merra::CFrame* frame)
{
    // The flag starts as true, so a first opening shows nothing unless showMessageFromPreset
    // cleared it while the window was closed. It is set again before the box opens, so later
    // openings stay quiet.
    if (messageShown_)
        return;
    messageShown_ = true;
    Merra::showMessageBoxWithHandler(frame, "OK", nullptr, 0, nullptr, lastMessageTitle.c_str(), "%s",
                                     lastMessageText.c_str());
}

// Shift alone held while the window opens recovers from a zoom that does not fit the screen.
void CQuorvelEditor::applyOpeningZoomReset(Merra::CFrame* frame)
{
    // An exact comparison, not a bit test: Shift together with a mouse button or another modifier
    // gives a different value and leaves the zoom alone.
    if (frame->getMouseButtons() != Merra::kShift)
        return;
    setZoomFactor(0.5);
    // Stored as 50, so the next opening starts from the recovered size without Shift.
    CQuorvel::writeRegistryInt("EditorScale", storedScale(0.5));
}

void CQuorvelEditor::close()
{
    // The game window is shared by all editors of the process. Only the editor whose frame holds
    // it may take it down; closing any other editor leaves the game running.
    if (zapfieldWindow_ && getFrame() && zapfieldWindow_->getFrame() == getFrame()) {
        // The audio thread lets go of the game before its window goes.
        if (core_)
            core_->setMiniGameWrapper(nullptr);
        getFrame()->removeView(zapfieldWindow_, true);
        if (core_ && core_->getDispatcher())
            core_->getDispatcher()->reset();
        zapfieldWindow_ = nullptr;
        zapfieldRunning_ = false;
    }
    tagDatabase_.resetCallbackAndFlag();
    tagDatabase_.stopUpdateThread();
    // A load finishing on its worker must not notify views that are about to go.
    if (core_)
        core_->getPresetHolder()->waitForPendingLoad();
    if (Merra::CFrame* frame = getFrame()) {
        // Sent while the views still exist, so they can react to the closing; from here on the
        // steps take away what they rely on.
        frame->notify(nullptr, Notify::EditorWillBeClosed);
        if (auto* timer = dynamic_cast<Merra::CTimerObject*>(frame))
            Merra::CTimerObject::unregisterTimer(timer);
    }
    if (core_) {
        core_->closeFXEditors();
        core_->stopPreview();
        core_->setEditorOpen(false);
    }
    currentModule_ = nullptr;
    // A drag the closing window cuts short never gets its end.
    finishOpenGestures();
    // The views go with the frame.
    pages = PageViews{};
    // showDetectedChord may read this pointer on the audio thread, so it is cleared before the
    // base class takes the frame and the monitor down. The base close comes last because
    // everything above still needs the frame or its views.
    midiMonitor_.store(nullptr);
    Merra::CMerrabelEditor::close();
}

void CQuorvelEditor::applySkinSetting()
{
    const std::string configured = CConfigStore::getValue("SkinFile");
    // Compares with what this editor applied last, not with the model's state. Each editor
    // therefore passes here once for a new setting, so its own effect editors and browser page are
    // rebuilt even if another editor has already loaded the skin.
    if (configured == loadedSkinName_)
        return;
    loadedSkinName_ = configured;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // The skin model is the process's: another instance's editor may have loaded this skin,
    // and the pictures decoded for it stay good.
    SkinLoad& last = lastSkinLoad();
    // Loads when no editor has loaded a skin, when the setting differs, or when the stamp shows a
    // later load. If one editor loaded a skin with stamp 5 and the model still reports 5, a second
    // editor with the same setting keeps the decoded pictures; a stamp of 6 makes it load again.
    if (last.stamp == 0 || last.setting != configured || last.stamp != skin->getLoadStamp()) {
        Merra::clearBitmapCache();
        // The factory skin is open already as the skin's fallback: its container is shared.
        Merra::ISkinFileContainer* container =
            Merra::openSkinContainer(configured.c_str(), true, true, skin->getFallbackContainer());
        skin->loadSkin(container);
        container->release();
        // The stamp is read after loadSkin, so it names this load; read earlier, it would name the
        // previous one and the next editor would load the skin again for nothing.
        last = {configured, skin->getLoadStamp()};
    }
    // The core builds its editor before its effect host exists.
    if (core_ && core_->getDispatcher())
        core_->getFXManager()->refreshEditors();
    // The one view that outlives the window was built from the old skin.
    if (expansionBrowser)
        createExpansionBrowser_2(nullptr);
}

// Callers are cut off before anything is freed: first the module keeper, then posted calls and
// preset steps, whose functions capture this editor. After that the browser page, the dummy
// parameters and the icons can go without being called again through those routes.
CQuorvelEditor::~CQuorvelEditor()
{
    stopListening();
    handOver_.revoke();
    presetSteps_.revoke();
    // Gives back the editor's own reference only; anyone who took one through getSharedObject
    // keeps the page alive until they release it.
    if (expansionBrowser)
        expansionBrowser->forget();
    expansionBrowser = nullptr;
    deleteDummyParameters();
    for (Merra::CBitmap*& icon : customShapeIcons_) {
        if (icon)
            icon->forget();
        icon = nullptr;
    }
}

Merra::CExpansionBrowser* CQuorvelEditor::createExpansionBrowser()
{
    Merra::CExpansionBrowser* old = expansionBrowser;
    // The new page is stored before the old one is let go, so the member does not point to a
    // released page while the old view is being removed. The new page is not put in the old one's
    // place: whoever rebuilds must add it to a parent.
    expansionBrowser = Merra::CExpansionBrowser::build(this, core_);
    if (old) {
        if (Merra::CFrame* oldFrame = old->getFrame()) {
            Merra::CFrameLock lock(oldFrame);
            if (auto* parent = dynamic_cast<Merra::CViewContainer*>(old->getParentView()))
                parent->removeView(old, true);
        }
        // A shown page has two references, the parent's and the editor's. removeView with true
        // gives back the first, this call the second; a page that was in no frame has only the
        // second.
        old->forget();
    }
    return expansionBrowser;
}

void CQuorvelEditor::createExpansionBrowser_2(Merra::CFrame* parent)
{
    Merra::CExpansionBrowser* page = createExpansionBrowser();
    if (parent) {
        // The parent takes over one reference and releases it with its views. Without this extra
        // one, closing the window would free the page the editor still keeps.
        page->remember();
        parent->addView(page);
    }
}

Merra::CExpansionBrowser* CQuorvelEditor::getExpansionBrowser()
{
    // Without a core nothing is built and null comes back, so callers must check the result.
    if (!expansionBrowser && core_)
        createExpansionBrowser();
    return expansionBrowser;
}

Merra::CExpansionBrowser* CQuorvelEditor::getSharedObject()
{
    Merra::CExpansionBrowser* page = getExpansionBrowser();
    if (page)
        page->remember();
    return page;
}

CTableManipulator* CQuorvelEditor::getTableManipulator(int32_t index)
{
    if (index < 0 || index >= 8)
        return nullptr;
    std::unique_ptr<CTableManipulator>& made = manipulators_[index];
    if (!made) {
        made = std::make_unique<CTableManipulator>(true);
        // The previews render on the GUI thread only when asked; a cache would double their size.
        made->setCacheEnabled(false);
    }
    CTableManipulator* manipulator = made.get();
    // Runs at every call, also for a manipulator made earlier, so the caller gets one whose rows
    // are ready.
    manipulator->prepareRows();
    return manipulator;
}

// The returned icon carries no extra reference: it belongs to the editor and goes with it, so a
// caller must not release it.
Merra::CBitmap* CQuorvelEditor::getCustomShapeIcon(int32_t index)
{
    if (index < 0 || index >= kCustomShapeIcons)
        return nullptr;
    makeCustomShapeIcons();
    return customShapeIcons_[index];
}

void CQuorvelEditor::restoreStep(undo_step_t* step, bool redo) { undoParameters(step, redo); }
void CQuorvelEditor::freeStepData(undo_step_t* /*step*/) {}

int32_t CQuorvelEditor::getCurrentOscTab()
{
    if (!isOpen() || !pages.oscillatorTabs)
        return 0;
    // Tabs come and go with their modules, so a tab's position is not its oscillator's index.
    CBasicModule* shown = pages.oscillatorTabs->getTabModule(pages.oscillatorTabs->getSelected());
    if (!shown)
        return 0;
    // A module that is not an oscillator counts as the drum kit, tab 8. The 0 returned above for a
    // closed window or an empty selection looks the same as oscillator 0, so callers cannot tell
    // these cases apart.
    return shown->getModuleType() == kModuleOscillator ? shown->getIndex() : kDrumKitTab;
}

// Reading can change the state. If tab 3 holds 1 and its oscillator has lost its sample, this call
// resets it to 0, and it remains 0 after a new sample is loaded until setOscViewState stores a
// value again.
int32_t CQuorvelEditor::getOscTabState(int32_t index)
{
    if (index < 0 || index >= kOscViewStates)
        return 0;
    if (index == kDrumKitTab)
        return oscViewStates_[kDrumKitTab];
    COscillator* oscillator = core_ ? core_->getOscillator(index) : nullptr;
    bool sampleLoaded = false;
    // The slots count only in this generator mode; one filled slot is enough. A missing core or
    // oscillator leaves the flag false, which also resets the tab.
    if (oscillator && oscillator->generatorMode == 1)
        for (CMultiSample* sample : oscillator->stackSlots)
            sampleLoaded = sampleLoaded || sample != nullptr;
    if (!sampleLoaded)
        oscViewStates_[index] = 0;
    return oscViewStates_[index];
}

void CQuorvelEditor::setOscViewState(int32_t index, uint8_t value)
{
    if (index >= 0 && index < kOscViewStates)
        oscViewStates_[index] = value;
}

Merra::CFrame* CQuorvelEditor::createFrame(const Merra::CRect& size, void* parentWindow, Merra::CMerrabelEditor* editor)
{
    // createGUI looks for exactly this type when it hands over the tool tip window.
    return new CFrameHack(size, parentWindow, editor);
}

void CQuorvelEditor::storeOscSampleEditorState(bool visible, int32_t oscillatorIndex)
{
    const int32_t shown = visible ? 1 : 0;
    Merra::storeEditorState(this, &shown, "OSC_SAMPLE_EDITOR_VISIBLE");
    Merra::storeEditorState(this, &oscillatorIndex, "OSC_SAMPLE_EDITOR_OSC_IDX");
}

void CQuorvelEditor::setEditorState(const void* data, int32_t length, const char* name)
{
    editorStates_.set(data, length, name);
}

const CQuorvelEditor::editor_state_t* CQuorvelEditor::getEditorState(void* output, const char* name) const
{
    return editorStates_.get(output, name);
}

void CQuorvelEditor::restoreEditorStateByte(uint8_t* value, const char* format, ...)
{
    if (!value || !format)
        return;
    // A name that does not fit is cut by vsnprintf, which still ends it with a zero, so the lookup
    // below reads a proper string.
    char name[260];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(name, sizeof(name), format, arguments);
    va_end(arguments);
    // Only the first byte: a state of the name that a preset stored longer must not run past it.
    const editor_state_t* state = getEditorState(nullptr, name);
    if (state && state->length > 0 && state->data)
        *value = state->data[0];
}

void CQuorvelEditor::storeEditorStateByte(const uint8_t* value, const char* format, ...)
{
    if (!value || !format)
        return;
    char name[editor_state_t::kNameBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(name, sizeof(name), format, arguments);
    va_end(arguments);
    // Goes through the list's one-byte store rather than setEditorState, so an existing longer
    // record keeps its other bytes.
    editorStates_.setByte(*value, name);
}

// A MIDI controller moves these on the audio thread: the step is only posted to the GUI loop.
void CQuorvelEditor::init_dmy_params()
{
    // The first text is the one findDummyParameterById matches, the second the name shown. Both
    // actions capture this editor, so the parameters must not be used after it is gone.
    dummyParameters_[0] = new CPrevNextDummyParameter("@NextPreset", "NextPreset",
                                                      [this] { presetSteps_.post(PresetStepPoster::kNext); });
    dummyParameters_[1] = new CPrevNextDummyParameter("@PrevPreset", "Previous Preset",
                                                      [this] { presetSteps_.post(PresetStepPoster::kPrevious); });
}

void CQuorvelEditor::deliverPresetStep(const char* message)
{
    if (isOpen() && getFrame()) {
        notify(message);
        return;
    }
    // With the window closed the page itself hears the step, and is built here if it does not
    // exist yet. A MIDI controller can thus step presets on an instance whose window was never
    // opened.
    if (Merra::CExpansionBrowser* page = getExpansionBrowser())
        page->notify(nullptr, message);
}

void CQuorvelEditor::deleteDummyParameters()
{
    for (CPrevNextDummyParameter*& parameter : dummyParameters_) {
        delete parameter;
        parameter = nullptr;
    }
}

CPrevNextDummyParameter* CQuorvelEditor::getDummyParameter(int32_t index)
{
    return index >= 0 && index < 2 ? dummyParameters_[index] : nullptr;
}

// The match is exact and case-sensitive: "@NextPreset" finds entry 0, "NextPreset" without the
// sign finds nothing.
CPrevNextDummyParameter* CQuorvelEditor::findDummyParameterById(const char* id)
{
    if (!id)
        return nullptr;
    for (CPrevNextDummyParameter* parameter : dummyParameters_)
        if (parameter && std::strcmp(parameter->getInternalName()->get(), id) == 0)
            return parameter;
    return nullptr;
}

void CQuorvelEditor::setModWheelDisplay(float value)
{
    // The value is stored before the count is raised with release order, so a reader that acquires
    // the new count sees this value or a later one.
    modWheel_.store(value);
    wheelStores_.fetch_add(1, std::memory_order_release);
}

void CQuorvelEditor::setPitchBendDisplay(float value)
{
    // Maps -1 to 0, the centre 0 to 0.5 and 1 to 1; a bend of 0.5 shows at 0.75. Values outside
    // the range stop at the ends.
    const float shown = std::clamp((value + 1.0f) * 0.5f, 0.0f, 1.0f);
    pitchWheel_.store(shown);
    wheelStores_.fetch_add(1, std::memory_order_release);
}

void CQuorvelEditor::parameterChanged(Ostra::IPluginParameter* parameter, Merra::CView* source)
{
    // Recorded and reported on the calling thread before the threads are told apart, so an
    // observer hears changes in the order they happen and must cope with being called from any
    // thread.
    lastParameter_.store(parameter);
    if (RefreshObserver observer = observer_.load())
        observer(observerContext_.load(), parameter);
    if (offViewThread()) {
        // A full queue loses no update: the flag makes the next idle pass refresh every view
        // instead. The source view is not queued, so in that pass the change arrives without one.
        if (!offThreadParameters_.push(parameter))
            allParametersPending_.store(true);
        return;
    }
    Merra::CMerrabelEditor::parameterChanged(parameter, source);
}

void CQuorvelEditor::updateAllParameters()
{
    if (offViewThread()) {
        allParametersPending_.store(true);
        return;
    }
    Merra::CMerrabelEditor::updateAllParameters();
}

// Without a frame there are no views to protect, so the answer is false and the callers go
// straight to the base class on whatever thread they are on.
bool CQuorvelEditor::offViewThread() const { return getFrame() && !onViewThread(); }

void CQuorvelEditor::takeOffThreadParameters()
{
    Ostra::IPluginParameter* parameter = nullptr;
    while (offThreadParameters_.pop(parameter))
        Merra::CMerrabelEditor::parameterChanged(parameter, nullptr);
    // The flag is cleared before the refresh. A change marked while the views update sets it again
    // and is served at the next pass; clearing it afterwards would lose that change.
    if (allParametersPending_.exchange(false))
        Merra::CMerrabelEditor::updateAllParameters();
}

void CQuorvelEditor::setRefreshObserver(RefreshObserver observer, void* context)
{
    // The context goes first because parameterChanged loads the observer before the context: a
    // first observer is then not called with a context that is still null.
    observerContext_.store(context);
    observer_.store(observer);
}

int32_t CQuorvelEditor::onFrameNotify(Merra::CBaseObject* sender, const char* message)
{
    // Noted before the message is handled, so the handler and anything it calls already find this
    // message as the latest one.
    lastSender_.store(sender);
    lastMessage_.store(message);
    return onNotify(sender, message);
}

void CQuorvelEditor::postMidiStateChanged()
{
    midiStatePending_.store(true);
}

void CQuorvelEditor::onIdle()
{
    Merra::CFrame* frame = getFrame();
    if (!frame || !isOpen())
        return;
    // Parameter changes come first, so the views hold current values before they hear the
    // broadcasts and the idle message that ends the pass.
    takeOffThreadParameters();
    // exchange clears the mark before the broadcast, so a mark set while the views answer leads to
    // another broadcast at the next pass. Several marks between two passes give one broadcast.
    if (midiStatePending_.exchange(false))
        frame->notify(static_cast<Merra::IMidiNotificationSender*>(core_), Notify::MidiStateChanged);
    if (hostTempoPending_.exchange(false))
        frame->notify(static_cast<Merra::IMidiNotificationSender*>(core_), Notify::HostTempoChanged);
    showWheelValues();
    if (CStatsDisplay* status = core_ ? pages.statusLine : nullptr) {
        status->setVoices(core_->getActiveVoiceCount());
        status->setCPU(core_->getDisplayedCpuLoad());
        status->setOscillators(core_->getActiveOscillatorCount());
    }
    if (Merra::CStereoVUView* meter = core_ ? pages.meter : nullptr) {
        float left = 0.0f, right = 0.0f, heldLeft = 0.0f, heldRight = 0.0f;
        core_->getMeterLevels(CMasterMixer::kOutputMeterSlot, &left, &right);
        core_->takeHeldOutputLevels(&heldLeft, &heldRight);
        // The larger level is shown: a live 0.2 with a held 0.7 feeds 0.7, so a short peak between
        // two passes still reaches the bar.
        left = std::max(left, heldLeft);
        right = std::max(right, heldRight);
        // The meter's address is part of the test because a new opening builds a new meter, which
        // has to be fed even if the levels have not changed. The address is only compared, not
        // followed.
        const bool same = meterFedTo_ == meter && left == meterFed_[0] && right == meterFed_[1];
        if (!same || !meterSettled_) {
            const auto held = [](const Merra::CVUBar* bar) {
                return bar ? std::make_pair(bar->getHeldSteps(), bar->getHeldLevel()) : std::make_pair(0, 0.0f);
            };
            const auto heldBefore = std::make_pair(held(meter->getLeftBar()), held(meter->getRightBar()));
            meter->setLevels(left, right);
            // Settled means the levels were the same as last time and feeding them moved neither
            // bar's held mark. After a change to 0.5 the first pass feeds it, the second feeds it
            // again and finds the bars still, and the third skips the meter; while a held mark is
            // still moving, the feeding goes on.
            meterSettled_ = same && heldBefore == std::make_pair(held(meter->getLeftBar()), held(meter->getRightBar()));
            meterFedTo_ = meter;
            meterFed_[0] = left;
            meterFed_[1] = right;
        }
    }
    // The cast gives null for a page that is not built or is of another type, and the step is
    // skipped.
    if (auto* arp = dynamic_cast<Merra::CARPContainer*>(pages.arpPage))
        arp->refreshActiveArpDisplay();
    frame->notify(nullptr, Notify::kOnEditorIdle);
}

void CQuorvelEditor::saveEditorStates(Core::CDataStore* store) { editorStates_.save(store); }

void CQuorvelEditor::loadEditorStates(Core::CDataStore* store) { editorStates_.load(store); }

void CQuorvelEditor::showMessageFromPreset(const char* title, const char* text)
{
    // Null texts become empty ones. Only the latest message is kept, so a second one sent while
    // the window is closed replaces the first.
    lastMessageTitle = title ? title : "";
    lastMessageText = text ? text : "";
    if (isOpen() && getFrame()) {
        Merra::showMessageBoxWithHandler(getFrame(), "OK", nullptr, 0, nullptr, lastMessageTitle.c_str(), "%s",
                                         lastMessageText.c_str());
        return;
    }
    messageShown_ = false;
}

void CQuorvelEditor::showDetectedChord(const CChord* chord)
{
    // Loaded once, so the null test and the call use the same pointer even if the GUI thread
    // clears the member in between.
    Merra::CMidiMonitor* monitor = midiMonitor_.load();
    if (isOpen() && monitor && chord)
        monitor->showName(chord);
}

void CQuorvelEditor::notify(const char* message)
{
    if (offViewThread()) {
        if (isOpen())
            handOver_.post([this, message] { CMerrabelEditor::notify(message); });
        return;
    }
    CMerrabelEditor::notify(message);
}

void CQuorvelEditor::openMessageBox(Merra::MessageBoxRequest request)
{
    {
        std::lock_guard<std::mutex> guard(messageBoxLock_);
        // The listener runs with the lock held, so it must not call openMessageBox or
        // setMessageBoxListener itself: the mutex is not recursive and the thread would block on
        // itself.
        if (messageBoxListener_)
            messageBoxListener_(request);
    }
    gui::WindowSystem& system = gui::activeWindowSystem();
    // Before the first opening openThread_ is a default id that equals no running thread, so only
    // the window system's answer counts.
    if (system.onGuiThread() || std::this_thread::get_id() == openThread_) {
        openMessageBoxNow(request);
        return;
    }
    handOver_.post([this, request = std::move(request)] { openMessageBoxNow(request); });
}

void CQuorvelEditor::openMessageBoxNow(const Merra::MessageBoxRequest& request)
{
    Merra::CFrame* frame = getFrame();
    // Asked again here because the window may have closed between the posting and this call; the
    // request is then dropped.
    if (!frame || !isOpen())
        return;
    // A text that came from outside is shown as it stands.
    Merra::showMessageBox(frame, request.captions.c_str(), request.handler, request.value, request.userData,
                          request.title.c_str(), "%s", request.text.c_str());
}

void CQuorvelEditor::setMessageBoxListener(MessageBoxListener listener)
{
    // Waits for a listener call in progress, so once this returns the previous listener is not
    // running and will not be called again.
    std::lock_guard<std::mutex> guard(messageBoxLock_);
    messageBoxListener_ = std::move(listener);
}
