#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CORE/BoundedQueue.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/content/ContentList.h"
#include "source/content/browser/CTagDatabase.h"
#include "source/editor/CPrevNextDummyParameter.h"
#include "source/editor/PresetStepPoster.h"
#include "source/editor/CQuorvelContentUpdater.h"
#include "source/editor/EditorStates.h"
#include "source/editor/ITabMessageResponder.h"
#include "source/engine/modules/CModuleListener.h"
#include "source/online/UpdateCheckRequest.h"
#include "source/presets/CUndoManager.h"

class CBasicModule;
class CChord;
class CDynamicTabView;
class CQuorvel;
class CStatsDisplay;
class CTableManipulator;
namespace Core {
class CDataStore;
}
namespace Merra {
class CBitmap;
class CMidiControlerDisplay;
class CMidiKeySelector;
class CMidiMonitor;
class CMidiKeys;
class COptionMenu;
class CAnalogEnvelopePreview;
class CExpansionBrowser;
class CShaperEQPlot;
class CStereoVUView;
class COscFreeformEditorContainer;
class CDrumKitSampleEditorContainer;
class CGranularEditorContainer;
class CGranularSampleOverlay;
class CWavetableSampleOverlay;
class CSpectralEditor;
class COscSampleEditorContainer;
class CViewContainer;
}

// The plug-in's editor: one per instance, created and deleted with the core, with a window that
// the host opens and closes any number of times. What lives as long as the instance (skin name,
// zoom, wheels, tab states, the pending message, the preview manipulators, the expansion
// browser) is kept here; the frame and the views live only while the window is open, built at
// each opening by createGUI. Large (eight table manipulators): always on the heap.
class CQuorvelEditor : public Merra::CMerrabelEditor,
                       public CControlListener,
                       public CModuleListener,
                       public IUndoAbleObject,
                       public ITabMessageResponder,
                       public CQuorvelContentUpdater {
public:
    static constexpr int32_t kEditorWidth = 1743;
    static constexpr int32_t kEditorHeight = 1118;
    static constexpr int32_t kOscViewStates = 9;  // the eight oscillators, then the drum kit
    static constexpr int32_t kCustomShapeIcons = 6;
    using editor_state_t = ::editor_state_t;

    explicit CQuorvelEditor(CQuorvel* core);
    ~CQuorvelEditor() override;

    // ---- Window --------------------------------------------------------------------------------
    // The window's views go; what the instance keeps stays. Waits for a background preset load.
    void close() override;
    // Builds the pages, once per opening: createGUI.
    void onFrameCreated(Merra::CFrame* frame) override;
    // Everything the window shows, in drawing order, then the idle rate, a message left for the
    // user, the factory-library guide and the content-update question. GUI thread, before the
    // editor takes idle calls.
    void createGUI(Merra::CFrame* frame);
    // "replace_text_edit" under the product's key is "true" in any case.
    bool useReplacementTextEdit() override;

    // ---- Zoom ----------------------------------------------------------------------------------
    // The desktop holds "force_quorvel_50.txt".
    static bool isHalfZoomForced();
    // The zoom menu at "main.zoom" (kept in pages.zoomMenu) and the resize handle in the
    // background's bottom-right corner, added to the container.
    void createZoomControls(Merra::CViewContainer* container, Merra::CBitmap* background);

    // ---- Performance area ---------------------------------------------------------------------
    // The wheels at their remembered positions, the on-screen keyboard and the nine modulation
    // source handles, added to the frame (kept in pages).
    void createKeyboardArea(CQuorvel* core, Merra::CFrame* frame);
    // The shuffle, master volume and master filter locks, showing the core's flags.
    void createLockButtons(Merra::CFrame* frame, CQuorvel* core);

    // ---- Frame rate ------------------------------------------------------------------------------
    // The idle interval in ms for an "FPSMode" text: "ECO" 50, "MID" 33, "HIGH" 16, else 40.
    static int32_t idleIntervalForMode(const std::string& mode);

    // ---- Tabs ----------------------------------------------------------------------------------
    // 0..255 for tab 0..8; larger indexes are ignored.
    void setOscViewState(int32_t index, uint8_t value);

    // The views bound to the parameter follow it: at once on the GUI thread, at the next idle
    // pass when it changed on another (host automation, a load's job, the render).
    void parameterChanged(Ostra::IPluginParameter* parameter, Merra::CView* source) override;
    void updateAllParameters() override;

    CQuorvel* getCore() const { return core_; }
    Ostra::IPluginParameter* getLastRefreshedParameter() const { return lastParameter_.load(); }

    // Told of every parameter refresh as it happens (tests watch the order of a change).
    using RefreshObserver = void (*)(void* context, Ostra::IPluginParameter* parameter);
    void setRefreshObserver(RefreshObserver observer, void* context);

    // The editor's named states in "EDITOR_STATES", which stays the current folder. Loading
    // restores only the names the editor has; another size or a missing entry gives zeros.
    void saveEditorStates(Core::CDataStore* store);
    void loadEditorStates(Core::CDataStore* store);
    // While open an "OK" box at once; while closed kept for the next opening, which shows it
    // once. Its texts are kept.
    void showMessageFromPreset(const char* title, const char* text);
    std::string lastMessageTitle;
    std::string lastMessageText;
    bool isPendingMessageShown() const { return messageShown_; }
    // Any thread (a background preset load reports from its job): opens the box on the frame in
    // the product's look, posted to the GUI thread from any other, and told to the listener as
    // asked. Nothing opens while the window is closed.
    void openMessageBox(Merra::MessageBoxRequest request) override;
    // Who hears each request on the asking thread (none: nothing is kept); it serialises what it
    // keeps itself.
    using MessageBoxListener = std::function<void(const Merra::MessageBoxRequest&)>;
    void setMessageBoxListener(MessageBoxListener listener);
    // The core's chord tracker, under the core's processing lock (usually the audio thread):
    // while open, a chord's name goes to the MIDI monitor when there is one.
    void showDetectedChord(const CChord* chord);
    // The status line's MIDI monitor the page building made, kept while the window is open;
    // the monitor clears it as it goes. Set on the GUI thread, read on the core's MIDI path.
    void setMidiMonitor(Merra::CMidiMonitor* monitor) { midiMonitor_.store(monitor); }
    Merra::CMidiMonitor* getMidiMonitor() const { return midiMonitor_.load(); }

    // The wheels: called on the audio thread; keep the value (the pitch bend mapped from -1..1
    // to 0..1). The next idle pass hands the values to the wheel views.
    void setModWheelDisplay(float value);
    void setPitchBendDisplay(float value);
    float getModWheelDisplay() const { return modWheel_.load(); }
    float getPitchBendDisplay() const { return pitchWheel_.load(); }

    // The next-preset (entry 0) and previous-preset (entry 1) parameters; null for other entries.
    CPrevNextDummyParameter* getDummyParameter(int32_t index);
    // The entry whose internal name is exactly the text, entry 0 first; null for none.
    CPrevNextDummyParameter* findDummyParameterById(const char* id);
    // GUI thread: where a posted preset step goes: the open frame, else the expansion browser
    // page when there is one, else nowhere.
    void deliverPresetStep(const char* message);

    // Any thread: the frame hears the message on the GUI thread (a load's job, a host's state
    // call post it there). Messages are told apart by address, which the post keeps.
    void notify(const char* message) override;
    int32_t onFrameNotify(Merra::CBaseObject* sender, const char* message) override;
    // The sender of the latest message the frame passed here.
    Merra::CBaseObject* getLastNotifySender() const { return lastSender_.load(); }
    // The latest such message itself: messages are told apart by address.
    const char* getLastNotifyMessage() const { return lastMessage_.load(); }

    // Any thread, also the audio thread: only marks the key display stale; the next idle
    // broadcasts "Notify:MidiStateChanged" to the frame.
    virtual void postMidiStateChanged();
    // Any thread, also the audio thread: only marks the host tempo changed; the next idle
    // broadcasts "Notify:HostTempoChanged" to the frame.
    void postHostTempoChanged() { hostTempoPending_.store(true); }
    void onIdle() override;

    // The oscillator the oscillator tab view shows (kDrumKitTab for the drum kit); 0 while
    // closed or before the tab view is built.
    int32_t getCurrentOscTab();
    static constexpr int32_t kDrumKitTab = 8;
    // Tab 8 the drum kit's stored state; an oscillator's only while it plays a loaded sample
    // (otherwise reset to 0); 0 outside 0..8.
    int32_t getOscTabState(int32_t index);

    // Makes the skin that "SkinFile" names active when it is not the one this editor loaded
    // last (the factory skin when it cannot be opened), then lets the effect editors and an
    // owned expansion browser page rebuild. The skin is loaded, and the picture cache emptied,
    // only when the skin model does not hold that setting's skin from an editor's load already.
    // The root frame calls it before the pages are built. GUI thread.
    void applySkinSetting();
    // The "SkinFile" value the active skin came from.
    const std::string& getLoadedSkinName() const { return loadedSkinName_; }

    // The editor window's root frame.
    Merra::CFrame* createFrame(const Merra::CRect& size, void* parentWindow, Merra::CMerrabelEditor* editor) override;
    // Whether the oscillator sample editor shows, and for which oscillator: the editor states
    // "OSC_SAMPLE_EDITOR_VISIBLE" (1 or 0) and "OSC_SAMPLE_EDITOR_OSC_IDX".
    void storeOscSampleEditorState(bool visible, int32_t oscillatorIndex);
    void storeSampleEditorState(bool visible, int32_t oscillatorIndex) { storeOscSampleEditorState(visible, oscillatorIndex); }

    // The named editor states kept with the preset. Any thread; a store copies at most the
    // length the name was created with.
    void setEditorState(const void* data, int32_t length, const char* name);
    // The name formatted printf-style into 256 bytes; an existing record gets its first byte
    // replaced, a new one has length 1.
    void storeEditorStateByte(const uint8_t* value, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Copies the stored bytes to output (unless null) when the name is stored; null otherwise,
    // and output stays as it was.
    const editor_state_t* getEditorState(void* output, const char* name) const;
    // The one-byte state of the printf-style name (up to 259 characters) into value when it is
    // stored; otherwise value keeps what it held.
    void restoreEditorStateByte(uint8_t* value, const char* format, ...) __attribute__((format(printf, 3, 4)));
    CEditorStateList& getEditorStates() { return editorStates_; }

    // ---- What the instance keeps for the pages -------------------------------------------------
    // The preview manipulator of oscillator 0..7 (cache off), its rows prepared at the first
    // call; null outside. GUI thread.
    CTableManipulator* getTableManipulator(int32_t index);
    // Icons 0, 2, 4 are 67 x 42, icons 1, 3, 5 the 52 x 52 menu icons; null outside.
    Merra::CBitmap* getCustomShapeIcon(int32_t index);
    Merra::CTagDatabase& getTagDatabase() { return tagDatabase_; }
    UpdateCheckRequest& getUpdateCheckRequest() { return updateCheck_; }
    CBasicModule* getCurrentModule() const { return currentModule_; }
    // The expansion browser page's bookkeeping, kept across its rebuilds: the preset ring, whether
    // it must be rebuilt from the manager (any thread marks it), the sort mode it was last sorted
    // in, the page itself (one reference) and whether its search panel is shown.
    std::vector<ContentListEntry> presetRing;
    std::atomic<bool> presetRingDirty{true};
    int32_t presetRingSortMode = 0;
    Merra::CExpansionBrowser* expansionBrowser = nullptr;
    bool searchPanelVisible = false;
    // The search panel's filters and its last results (preset paths in list order), kept across
    // rebuilt panels.
    std::vector<std::string> searchTags;
    std::vector<std::string> searchCategories;
    std::string searchArtist;
    std::string searchText;
    std::vector<std::string> searchResults;
    // Builds the page for the active skin and keeps it (one reference); a page kept before is
    // taken out of its frame under the frame lock and released.
    Merra::CExpansionBrowser* createExpansionBrowser();
    // The same, and the new page is added to the parent with a reference of its own.
    void createExpansionBrowser_2(Merra::CFrame* parent);
    // The page, built at its first use: a module whose window never opens needs none. Without a
    // core there is none until one is created.
    Merra::CExpansionBrowser* getExpansionBrowser();
    bool hasExpansionBrowser() const { return expansionBrowser != nullptr; }
    // The expansion browser page with a reference for the caller, who releases it; null when
    // there is none.
    Merra::CExpansionBrowser* getSharedObject();

    // The controls of PageViews the editor listens to: zoom, wheels, locks, overlay switches,
    // the key-track centre note.
    void valueChanged(Merra::CControl* control) override;
    void restoreStep(undo_step_t* step, bool redo) override;
    void freeStepData(undo_step_t* step) override;

    // ---- Notifications and control responses ----------------------------------------------------
    // The messages no view of the open frame handled, told apart by address. 1 only for
    // "zoomchanged".
    int32_t onNotify(Merra::CBaseObject* sender, const char* message);
    void onModuleActivationChanged(CBasicModule* module);
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
    // The centre and the oscillator tab views report their selections here.
    void tabSelected(CDynamicTabView* view, int32_t position) override { onCenterTabChanged(view, position); }
    void onCenterTabChanged(CDynamicTabView* tabView, int32_t index);
    // Shows the oscillator sub-editor pages that fit the current module; the enabling or
    // disabling message goes to the frame only when one is passed.
    void updateOscillatorEditorPages(Merra::CFrame* frame);
    // The centre tab view and its ten tabs' pages, with the granular overlay over the frame; the
    // tab shown is kept as "MAIN_TAB_STATE" and shown again when the tabs are built.
    void createCenterTabs(Merra::CFrame* frame, CQuorvel* core);
    // The five macros' names, dials and buttons in their container, added to the frame.
    static void createMacroArea(CQuorvelEditor* editor, Merra::CFrame* frame, CQuorvel* core);
    // The freeform and resampler page in the centre container, with the resampler's overlays and
    // display switch beside it; all stored in the editor. The caller adds the page to its tab.
    static Merra::COscFreeformEditorContainer* createFreeformEditor(CQuorvelEditor* editor, CQuorvel* core,
                                                                    Merra::CViewContainer* centreContainer);
    // The small equaliser editor's view on the "EQ" tab's page.
    void addViewToEQTab(Merra::CView* view);
    void removeViewFromEQTab(Merra::CView* view);
    // The six custom-shape icons drawn again from the core's three custom LFO shapes.
    void redrawCustomShapeIcons();
    void makeCustomShapeIcons();
    bool isPresetLoading() const { return presetLoading_; }
    bool isWavetableEditorShown() const { return wavetableEditorShown_; }
    bool isSoundBrowserOpen() const { return soundBrowserOpen_; }

    // The views the page builders store for the editor's responses; they live with the window
    // and are null while it is closed. Tabs are -1 until the centre tab view has them.
    struct PageViews {
        CDynamicTabView* centerTabs = nullptr;
        int32_t editorTab = -1;
        int32_t effectsTab = -1;
        int32_t eqTab = -1;
        CDynamicTabView* oscillatorTabs = nullptr;
        Merra::CDrumKitSampleEditorContainer* drumKitSampleEditor = nullptr;
        Merra::CSpectralEditor* spectralEditor = nullptr;
        Merra::COscSampleEditorContainer* sampleEditor = nullptr;
        Merra::COscFreeformEditorContainer* wavetableEditor = nullptr;
        Merra::CControl* resamplerOverlaySwitch = nullptr;
        Merra::CWavetableSampleOverlay* resamplerOverlay = nullptr;
        Merra::CGranularEditorContainer* granularEditor = nullptr;
        Merra::CGranularSampleOverlay* granularOverlay = nullptr;
        Merra::CControl* granularOverlaySwitch = nullptr;
        Merra::CViewContainer* arpPage = nullptr;
        Merra::CViewContainer* drumSequencerPage = nullptr;
        Merra::CViewContainer* tranceGatePage = nullptr;
        Merra::CViewContainer* pitchPage = nullptr;
        Merra::CViewContainer* keyZonePage = nullptr;
        Merra::COptionMenu* zoomMenu = nullptr;
        Merra::CControl* modWheel = nullptr;
        Merra::CControl* pitchWheel = nullptr;
        Merra::CControl* lockShuffle = nullptr;
        Merra::CControl* lockMasterVolume = nullptr;
        Merra::CControl* lockMasterFilter = nullptr;
        Merra::CMidiKeys* keyboard = nullptr;
        Merra::CMidiKeySelector* keytrackSelector = nullptr;
        Merra::CAnalogEnvelopePreview* envelopePopUp = nullptr;
        Merra::CShaperEQPlot* shaperPopUp = nullptr;
        CDynamicTabView* ampPanel = nullptr;
        CDynamicTabView* filterPanel = nullptr;
        CDynamicTabView* shaperPanel = nullptr;
        CDynamicTabView* modMatrix = nullptr;
        // The idle pass feeds the status line its counts.
        CStatsDisplay* statusLine = nullptr;
        // The main output meter: the idle pass feeds it the larger of live and held levels.
        Merra::CStereoVUView* meter = nullptr;
        Merra::CMidiControlerDisplay* midiLearn = nullptr;
    };
    PageViews pages;

    // ---- Edit gestures and parameter undo --------------------------------------------------------
    static constexpr int32_t kParameterStepTag = 0x7061726D;  // 'parm'
    static constexpr int32_t kParameterStepEntryBytes = 672;
    static constexpr int32_t kParameterStepHeaderBytes = 8;
    // The outermost gesture's end makes one undo step of the parameters that changed.
    void beginEdit(Ostra::IPluginParameter* parameter) override;
    void endEdit(Ostra::IPluginParameter* parameter) override;
    // The host hears each value once: a value that the parameter's own change already reported is
    // not sent again.
    void performEdit(Ostra::IPluginParameter* parameter) override;
    // Ends one gesture level; a step name replaces the composed one.
    void endParameterGesture(Ostra::IPluginParameter* parameter, const char* stepName);
    // Applies a 'parm' step: the end values for redo, the start values for undo. A block that
    // does not hold its count of entries, or names a parameter not of this instance, changes
    // nothing of it.
    void undoParameters(undo_step_t* step, bool redo);
    // Shown each 'parm' block as it is handed to the history (tests read the layout).
    using StepObserver = void (*)(void* context, const uint8_t* data, int32_t size, const char* name);
    void setParameterStepObserver(StepObserver observer, void* context)
    {
        stepObserver_ = observer;
        stepObserverContext_ = context;
    }
    int32_t getGestureDepth() const { return gestureDepth_; }
    size_t getGestureCount() const { return gestures_.size(); }

    // The mini game's window while it runs (null otherwise). The game runs in one editor of the
    // process at a time; only the GUI thread opens and closes it.
    static Merra::CView* getZapfieldWindow() { return zapfieldWindow_; }
    static bool isZapfieldRunning() { return zapfieldRunning_; }

private:
    static Merra::CView* zapfieldWindow_;
    static bool zapfieldRunning_;
    void init_dmy_params();
    void deleteDummyParameters();
    void loadZoomSetting();
    void applyOpeningZoomReset(Merra::CFrame* frame);
    void showPendingMessage(Merra::CFrame* frame);
    void openMessageBoxNow(const Merra::MessageBoxRequest& request);
    // Whether the calling thread is not the one the frame's views hear (no frame: false).
    bool offViewThread() const;
    // GUI thread: the views follow what changed on other threads since the last pass.
    void takeOffThreadParameters();

    int32_t oscViewStates_[kOscViewStates] = {};
    CBasicModule* currentModule_ = nullptr;
    struct Gesture {
        float startValue = 0.0f;
        Ostra::IPluginParameter* parameter = nullptr;
        int32_t hostIndex = -1;
        // Its own end came while an outer gesture stayed open.
        bool ended = false;
        // An effect's parameter, with the place it had: a rebuilt effect frees the object.
        bool ofEffect = false;
        int32_t bus = -1, slot = -1, effectId = -1;
        std::string key;
    };
    std::vector<Gesture> gestures_;
    int32_t gestureDepth_ = 0;
    StepObserver stepObserver_ = nullptr;
    void* stepObserverContext_ = nullptr;
    // The core tells of a state load from the host's thread.
    std::atomic<bool> presetLoading_{false};
    bool wavetableEditorShown_ = false;
    bool soundBrowserOpen_ = false;
    // What the idle pass last handed to the wheel views, counted by the MIDI side's stores.
    std::atomic<uint32_t> wheelStores_{0};
    uint32_t wheelStoresShown_ = 0;
    const Merra::CControl* wheelViewsShown_[2] = {};
    void showWheelValues();
    void toggleMiniGame();
    void applyLockButtons();
    bool isOwnParameter(Ostra::IPluginParameter* parameter) const;
    void writeParameterEntry(uint8_t* entry, const Gesture& gesture);
    // Steps 3 to 8 of an outermost end: one undo step of what changed; the list is emptied.
    void recordGestureStep(const char* stepName);
    // A record whose effect was replaced or removed holds a freed parameter: it is let go, its
    // host gesture ended, its depth given back.
    void dropGesturesOfGoneEffects();
    // The window closes with a drag held: its end never comes, nothing may stay open.
    void finishOpenGestures();
    // Made when a page first asks for one; their row buffers (tens of megabytes) only when it
    // first renders a preview.
    std::unique_ptr<CTableManipulator> manipulators_[8];
    Merra::CBitmap* customShapeIcons_[kCustomShapeIcons] = {};
    uint32_t customShapeIconDraws_ = 0;
    Merra::CTagDatabase tagDatabase_;
    UpdateCheckRequest updateCheck_{1};
    bool messageShown_ = true;
    // Requests from this thread open at once; others are posted to the GUI loop.
    std::thread::id openThread_;
    // A box posted for a deleted editor opens nowhere.
    Merra::GuiHandOver handOver_;

    CQuorvel* core_;
    CPrevNextDummyParameter* dummyParameters_[2] = {};
    // The two parameters' steps on their way to the GUI thread; revoked first when the editor
    // goes.
    PresetStepPoster presetSteps_;
    std::atomic<float> modWheel_{0.0f};
    std::atomic<float> pitchWheel_{0.5f};
    std::atomic<Ostra::IPluginParameter*> lastParameter_{nullptr};
    std::atomic<RefreshObserver> observer_{nullptr};
    std::atomic<void*> observerContext_{nullptr};
    std::atomic<Merra::CBaseObject*> lastSender_{nullptr};
    std::atomic<const char*> lastMessage_{nullptr};
    std::atomic<bool> midiStatePending_{false};
    std::atomic<bool> hostTempoPending_{false};
    // Parameters changed off the GUI thread, for the views at the next idle pass; when the ring
    // is full, every view follows its parameter then.
    Core::BoundedQueue<Ostra::IPluginParameter*, 1024> offThreadParameters_;
    std::atomic<bool> allParametersPending_{false};
    // What the idle pass last fed the output meter, and whether its bars had stopped moving:
    // the same levels again on still bars would only repaint the same picture.
    const void* meterFedTo_ = nullptr;
    float meterFed_[2] = {0.0f, 0.0f};
    bool meterSettled_ = false;
    std::atomic<Merra::CMidiMonitor*> midiMonitor_{nullptr};
    std::mutex messageBoxLock_;  // the listener's
    MessageBoxListener messageBoxListener_;
    CEditorStateList editorStates_;
    // A control character cannot come from the settings file, so no setting equals it and the
    // first applySkinSetting always applies it.
    std::string loadedSkinName_ = "\x01no skin";
};

// The system page's frame-rate choice: every open editor's idle pass runs at the interval of
// the mode (idleIntervalForMode). GUI thread.
void applyFPSMode(const char* mode);
