#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "lib/CMerrabelEditor.h"
#include "source/editor/CPrevNextDummyParameter.h"
#include "source/editor/EditorStates.h"
#include "source/engine/StandInCallLog.h"

class CChord;
class CQuorvel;
namespace Core {
class CDataStore;
}

// The plug-in's editor object, as far as the core reaches it: one per instance, living as long
// as the core, with a window that opens and closes on the host's request. Its pages are not
// built yet; it keeps what the core asked of it (messages while open, parameter refreshes and
// full refreshes) in a log that never allocates, so the audio thread may call it.
class CQuorvelEditor : public Merra::CMerrabelEditor {
public:
    explicit CQuorvelEditor(CQuorvel* core);
    ~CQuorvelEditor() override;

    // Recorded, then the views bound to the parameter follow it.
    void parameterChanged(Ostra::IPluginParameter* parameter, Merra::CView* source) override;
    void updateAllParameters() override;

    CQuorvel* getCore() const { return core_; }
    // "parameterChanged" (host index), "updateAllParameters", and each message that reaches the
    // open frame and no view takes, under its own text.
    const StandInCallLog& getCallLog() const { return calls_; }
    StandInCallLog& getCallLog() { return calls_; }
    Ostra::IPluginParameter* getLastRefreshedParameter() const { return lastParameter_.load(); }

    // Told of every parameter refresh as it happens (tests watch the order of a change).
    using RefreshObserver = void (*)(void* context, Ostra::IPluginParameter* parameter);
    void setRefreshObserver(RefreshObserver observer, void* context);

    // The editor's named states in "EDITOR_STATES", which stays the current folder. The pages
    // that own states are not built: one text, "page_state", stands for them.
    void saveEditorStates(Core::CDataStore* store);
    void loadEditorStates(Core::CDataStore* store);
    std::string pageState;
    // A message box with one "OK" button; recorded ("showMessageFromPreset") with its texts.
    void showMessageFromPreset(const char* title, const char* text);
    std::string lastMessageTitle;
    std::string lastMessageText;
    // Any thread (a background preset load reports from its job): keeps the box and records
    // "showMessageBox"; no window is opened.
    void openMessageBox(Merra::MessageBoxRequest request) override;
    std::vector<Merra::MessageBoxRequest> getMessageBoxes() const;
    void clearMessageBoxes();
    // The chord display: called on the audio thread while open; keeps the chord's full name
    // ("" for none) and records "showDetectedChord" with its note count (-1 for none).
    void showDetectedChord(const CChord* chord);
    // The name last shown; read while the audio thread is not showing one.
    const char* getDetectedChordName() const { return detectedChord_; }

    // The wheels: called on the audio thread; keep the value (the pitch bend mapped from -1..1
    // to 0..1) and record "setModWheelDisplay" / "setPitchBendDisplay" with it in thousandths.
    void setModWheelDisplay(float value);
    void setPitchBendDisplay(float value);
    float getModWheelDisplay() const { return modWheel_.load(); }
    float getPitchBendDisplay() const { return pitchWheel_.load(); }

    // The next-preset (entry 0) and previous-preset (entry 1) parameters; null for other entries.
    CPrevNextDummyParameter* getDummyParameter(int32_t index);
    // The entry whose internal name is exactly the text, entry 0 first; null for none.
    CPrevNextDummyParameter* findDummyParameterById(const char* id);

    int32_t onFrameNotify(Merra::CBaseObject* sender, const char* message) override;
    // The sender of the latest message the frame passed here.
    Merra::CBaseObject* getLastNotifySender() const { return lastSender_.load(); }
    // The latest such message itself: messages are told apart by address.
    const char* getLastNotifyMessage() const { return lastMessage_.load(); }

    // Any thread, also the audio thread: only marks the key display stale (recorded as
    // "postMidiStateChanged"); the next idle broadcasts "Notify:MidiStateChanged" to the frame.
    void postMidiStateChanged();
    void onIdle() override;

    // The centre tab shown (0 while closed) and the state of oscillator tab 0..7 (0 outside);
    // the pages that own them are not built, so they are plain values here.
    int32_t getCurrentCenterTab() { return isOpen() ? centerTab : 0; }
    int32_t getOscTabState(int32_t i) const { return i >= 0 && i < 8 ? oscTabStates[i] : 0; }
    int32_t centerTab = 0;
    int32_t oscTabStates[8] = {};

    // Makes the skin that "SkinFile" names active when it is not the one this editor loaded
    // last (the factory skin when it cannot be opened), then lets the effect editors rebuild.
    // The root frame calls it before the pages are built. GUI thread.
    void applySkinSetting();
    // The "SkinFile" value the active skin came from.
    const std::string& getLoadedSkinName() const { return loadedSkinName_; }

    // The editor window's root frame.
    Merra::CFrame* createFrame(const Merra::CRect& size, void* parentWindow, Merra::CMerrabelEditor* editor) override;
    // Whether the oscillator sample editor shows, and for which oscillator: the editor states
    // "OSC_SAMPLE_EDITOR_VISIBLE" (1 or 0) and "OSC_SAMPLE_EDITOR_OSC_IDX".
    void storeOscSampleEditorState(bool visible, int32_t oscillatorIndex);

    // The named editor states kept with the preset. GUI thread.
    void setEditorState(const void* data, int32_t length, const char* name);
    // Copies the stored bytes to output (unless null) when the name is stored; null otherwise,
    // and output stays as it was.
    const CEditorStateList::Entry* getEditorState(void* output, const char* name) const;
    CEditorStateList& getEditorStates() { return editorStates_; }

private:
    void init_dmy_params();
    void deleteDummyParameters();

    CQuorvel* core_;
    CPrevNextDummyParameter* dummyParameters_[2] = {};
    std::atomic<float> modWheel_{0.0f};
    std::atomic<float> pitchWheel_{0.5f};
    StandInCallLog calls_;
    std::atomic<Ostra::IPluginParameter*> lastParameter_{nullptr};
    std::atomic<RefreshObserver> observer_{nullptr};
    std::atomic<void*> observerContext_{nullptr};
    std::atomic<Merra::CBaseObject*> lastSender_{nullptr};
    std::atomic<const char*> lastMessage_{nullptr};
    std::atomic<bool> midiStatePending_{false};
    char detectedChord_[32] = {};
    mutable std::mutex messageBoxLock_;
    std::vector<Merra::MessageBoxRequest> messageBoxes_;
    CEditorStateList editorStates_;
    // A control character cannot come from the settings file, so no setting equals it and the
    // first applySkinSetting always loads.
    std::string loadedSkinName_ = "\x01no skin";
};
