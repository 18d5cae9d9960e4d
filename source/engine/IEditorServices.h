#pragma once

#include <cstdint>

class CChord;
namespace Core {
class CDataStore;
}
namespace Ostra {
class IPluginEditor;
class IPluginParameter;
}

// The plug-in's editor as its core reaches it: the editor layer makes one per core (see
// CoreEditorRegistry) and the core owns it. GUI thread unless noted.
class IEditorServices {
public:
    virtual ~IEditorServices() = default;

    // The editor the host wrappers open and close.
    virtual Ostra::IPluginEditor* getPluginEditor() = 0;
    // Any thread.
    virtual bool isOpen() = 0;
    virtual void close() = 0;
    // A named message for the editor itself; it passes it on only while open.
    virtual void notify(const char* message) = 0;
    // Every view that shows the parameter follows its value.
    virtual void parameterChanged(Ostra::IPluginParameter* parameter) = 0;
    virtual void updateAllParameters() = 0;

    // Any thread: a message the core sent, for the open frame (and the editor's own caches).
    virtual void coreNotified(const char* message) = 0;
    // The core is going: nothing it handed to the GUI thread runs after this returns.
    virtual void coreClosing() = 0;

    // The chord the trackers detected, for the chord display.
    virtual void showDetectedChord(const CChord* chord) = 0;
    // The MIDI intake's wheels, for the wheel views.
    virtual void setModWheelDisplay(float value) = 0;
    virtual void setPitchBendDisplay(float value) = 0;

    // The editor's own part of the instance's state.
    virtual void saveEditorStates(Core::CDataStore* store) = 0;
    virtual void loadEditorStates(Core::CDataStore* store) = 0;
    // The centre tab (0 while closed) and oscillator tab i's state.
    virtual int32_t getCurrentOscTab() = 0;
    virtual int32_t getOscTabState(int32_t index) = 0;
    // One of the editor's own parameters ("@..."), for the MIDI controller map; null if unknown.
    virtual Ostra::IPluginParameter* findEditorParameter(const char* id) = 0;
    // A message box the preset reader raises; recorded even while closed.
    virtual void showMessageFromPreset(const char* title, const char* text) = 0;
    // A box with an "OK" button on the open frame.
    virtual void showWarning(const char* title, const char* text) = 0;
};
