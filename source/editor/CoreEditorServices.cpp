#include "source/editor/CoreEditorServices.h"

#include "lib/Merra_CFrame.h"
#include "lib/Merra_MessageBox.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace {

// Until a loop pumps, the thread that opened the editor is its GUI thread: a worker's message
// then waits for the loop too. Takes no lock, as the render asks it too.
bool offViewThread(const CQuorvelEditor& editor) { return !editor.onViewThread(); }

}  // namespace

CoreEditorServices::CoreEditorServices(CQuorvel& core) : CoreEditorServices(core, std::make_unique<CQuorvelEditor>(&core)) {}

CoreEditorServices::CoreEditorServices(CQuorvel& core, std::unique_ptr<CQuorvelEditor> editor)
    : core_(core), editor_(std::move(editor))
{
}

CoreEditorServices::~CoreEditorServices() { frameHandOver_.revoke(); }

Ostra::IPluginEditor* CoreEditorServices::getPluginEditor() { return editor_.get(); }

bool CoreEditorServices::isOpen() { return editor_->isOpen(); }

void CoreEditorServices::close() { editor_->close(); }

void CoreEditorServices::notify(const char* message) { editor_->notify(message); }

void CoreEditorServices::parameterChanged(Ostra::IPluginParameter* parameter) { editor_->parameterChanged(parameter, nullptr); }

void CoreEditorServices::updateAllParameters() { editor_->updateAllParameters(); }

void CoreEditorServices::coreNotified(const char* message)
{
    // The preset ring is rebuilt at the next step, also when no window hears this.
    if (message == Notify::ExpansionsChanged || message == Notify::PresetSaved)
        editor_->presetRingDirty.store(true);
    // The audio thread sends this one: the editor only marks it and broadcasts it from its idle.
    if (message == Notify::MidiStateChanged) {
        if (editor_->isOpen())
            editor_->postMidiStateChanged();
        return;
    }
    // The render sends this one off the GUI thread, where it must not wait or allocate.
    if (message == Notify::HostTempoChanged && offViewThread(*editor_)) {
        if (editor_->isOpen())
            editor_->postHostTempoChanged();
        return;
    }
    // A host's or a worker's message (a state load, a rescan): the frame hears it on the GUI
    // thread. A rescan is posted even while closed, as the editor may open before the loop runs.
    if (offViewThread(*editor_)) {
        if (message != Notify::ExpansionsChanged && !editor_->isOpen())
            return;
        frameHandOver_.post([this, message] {
            if (editor_->isOpen())
                tellFrame(message);
        });
        return;
    }
    if (!editor_->isOpen())
        return;
    tellFrame(message);
}

void CoreEditorServices::tellFrame(const char* message)
{
    if (Merra::CFrame* frame = editor_->getFrame())
        frame->notify(static_cast<Merra::IMidiNotificationSender*>(&core_), message);
}

void CoreEditorServices::showDetectedChord(const CChord* chord) { editor_->showDetectedChord(chord); }

void CoreEditorServices::setModWheelDisplay(float value) { editor_->setModWheelDisplay(value); }

void CoreEditorServices::setPitchBendDisplay(float value) { editor_->setPitchBendDisplay(value); }

void CoreEditorServices::saveEditorStates(Core::CDataStore* store) { editor_->saveEditorStates(store); }

void CoreEditorServices::loadEditorStates(Core::CDataStore* store) { editor_->loadEditorStates(store); }

int32_t CoreEditorServices::getCurrentOscTab() { return editor_->getCurrentOscTab(); }

int32_t CoreEditorServices::getOscTabState(int32_t index) { return editor_->getOscTabState(index); }

Ostra::IPluginParameter* CoreEditorServices::findEditorParameter(const char* id)
{
    return editor_->findDummyParameterById(id);
}

void CoreEditorServices::showMessageFromPreset(const char* title, const char* text)
{
    editor_->showMessageFromPreset(title, text);
}

void CoreEditorServices::showWarning(const char* title, const char* text)
{
    Merra::showMessageBox(editor_.get(), "OK", nullptr, 0, nullptr, title, "%s", text);
}
