#pragma once

// The product's editor layer with a record of what each core asked of its editor, for tests to
// read back: every test program that links this installs it in place of the product's makers
// before its first test, so each core it makes has a recording editor.
//
// The editor record holds "parameterChanged" (host index), "updateAllParameters", the wheel
// displays ("setModWheelDisplay", "setPitchBendDisplay", the shown value times 1000),
// "showMessageFromPreset", "postMidiStateChanged", and each message that reaches the open
// frame and no view takes, under its own text. The core record holds every message the core sent its editor, whether
// or not the window is open.

#include <functional>

#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CoreEditorServices.h"
#include "support/CallRecord.h"

namespace testsupport {

class RecordingQuorvelEditor : public CQuorvelEditor {
public:
    RecordingQuorvelEditor(CQuorvel* core, CallRecord& record) : CQuorvelEditor(core), record_(record) {}

    void parameterChanged(Ostra::IPluginParameter* parameter, Merra::CView* source) override;
    void updateAllParameters() override;
    int32_t onFrameNotify(Merra::CBaseObject* sender, const char* message) override;
    void postMidiStateChanged() override;

private:
    CallRecord& record_;
};

// The records come first: the editor the services make records into them.
struct EditorRecords {
    CallRecord editorCalls;
    CallRecord coreMessages;
};

class RecordingEditorServices : public EditorRecords, public CoreEditorServices {
public:
    explicit RecordingEditorServices(CQuorvel& core);

    // Called before each core message is recorded, on the thread that sends it; set and cleared
    // while the core sends nothing.
    void watchCoreMessages(std::function<void()> beforeEach) { beforeEachMessage_ = std::move(beforeEach); }

    void coreNotified(const char* message) override;
    void setModWheelDisplay(float value) override;
    void setPitchBendDisplay(float value) override;
    void showMessageFromPreset(const char* title, const char* text) override;

private:
    std::function<void()> beforeEachMessage_;
};

// Puts the recording editor layer in place of what is installed; cores made after it record.
void installRecordingEditorLayer();

// The records of the core's editor; the test fails when the core has no recording editor.
CallRecord& editorCalls(CQuorvel& core);
CallRecord& editorCalls(CQuorvelEditor& editor);
CallRecord& coreMessages(CQuorvel& core);
RecordingEditorServices& recordingServices(CQuorvel& core);

}  // namespace testsupport
