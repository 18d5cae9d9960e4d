/*
 * Puts a recording editor behind each core that is built through the installed factories: the
 * overrides write their calls into call records and also run the product's own code, so behaviour
 * stays that of the real editor. A global test environment installs the factories before the first
 * test. Tests then reach the records through the accessors at the end, which go from a core, or an
 * editor's core, to its services. Editor calls and core messages are kept in separate records.
 */
#include "support/editor/RecordingEditorLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "source/editor/CUndoHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreEditorRegistry.h"

namespace testsupport {

void RecordingQuorvelEditor::parameterChanged(Ostra::IPluginParameter* parameter, Merra::CView* source)
{
    // Recorded before the base call, so the entry precedes whatever that call sets off. A null
    // parameter is entered as -1.
    record_.record("parameterChanged", parameter ? parameter->hostIndex : -1);
    CQuorvelEditor::parameterChanged(parameter, source);
}

void RecordingQuorvelEditor::updateAllParameters()
{
    record_.record("updateAllParameters");
    CQuorvelEditor::updateAllParameters();
}

int32_t RecordingQuorvelEditor::onFrameNotify(Merra::CBaseObject* sender, const char* message)
{
    // The message text itself is the entry's name, so frame messages stand beside method names
    // without a mark.
    record_.record(message);
    return CQuorvelEditor::onFrameNotify(sender, message);
}

void RecordingQuorvelEditor::postMidiStateChanged()
{
    record_.record("postMidiStateChanged");
    CQuorvelEditor::postMidiStateChanged();
}

RecordingEditorServices::RecordingEditorServices(CQuorvel& core)
    : CoreEditorServices(core, std::make_unique<RecordingQuorvelEditor>(&core, editorCalls))
{
}

void RecordingEditorServices::coreNotified(const char* message)
{
    // The hook runs before the message is recorded and before the product reacts, so it sees the
    // state the message finds.
    if (beforeEachMessage_)
        beforeEachMessage_();
    coreMessages.record(message);
    CoreEditorServices::coreNotified(message);
}

namespace {

// The shown value, in thousandths.
int32_t thousandths(float shown) { return static_cast<int32_t>(shown * 1000.0f + 0.5f); }

}  // namespace

void RecordingEditorServices::setModWheelDisplay(float value)
{
    CoreEditorServices::setModWheelDisplay(value);
    // Read back from the editor after the base call, so the entry holds what is shown and not what
    // was passed in. A shown 0.25 is entered as 250.
    editorCalls.record("setModWheelDisplay", thousandths(getEditor()->getModWheelDisplay()));
}

void RecordingEditorServices::setPitchBendDisplay(float value)
{
    CoreEditorServices::setPitchBendDisplay(value);
    editorCalls.record("setPitchBendDisplay", thousandths(getEditor()->getPitchBendDisplay()));
}

void RecordingEditorServices::showMessageFromPreset(const char* title, const char* text)
{
    editorCalls.record("showMessageFromPreset");
    CoreEditorServices::showMessageFromPreset(title, text);
}

namespace {

IEditorServices* makeRecordingEditor(CQuorvel& core) { return new RecordingEditorServices(core); }

IUndoRecorder* makeUndoHandler(CQuorvel& core, IEditorServices* editor)
{
    // Without an editor the handler is still made, with a null plug-in editor.
    return new CUndoHandler(&core, editor ? editor->getPluginEditor() : nullptr);
}

RecordingEditorServices* recordingServicesOf(CQuorvel& core)
{
    // The cast gives null both for a core without services and for one with services of another
    // type.
    auto* services = dynamic_cast<RecordingEditorServices*>(core.getEditorServices());
    if (!services) {
        ADD_FAILURE() << "the core has no recording editor";
        // ADD_FAILURE only notes the failure and goes on, and the callers need an object to refer
        // to, so the process ends here.
        std::abort();
    }
    return services;
}

// Before the first test, after every static start-up (the product's layer installs itself in
// one).
class RecordingEditorEnvironment : public testing::Environment {
public:
    void SetUp() override { installRecordingEditorLayer(); }
};

// The variable exists so that the registration runs during static start-up; googletest owns the
// environment and deletes it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new RecordingEditorEnvironment);

}  // namespace

void installRecordingEditorLayer() { CoreEditorRegistry::install(makeRecordingEditor, makeUndoHandler); }

CallRecord& editorCalls(CQuorvel& core) { return recordingServicesOf(core)->editorCalls; }

CallRecord& editorCalls(CQuorvelEditor& editor)
{
    if (!editor.getCore()) {
        ADD_FAILURE() << "the editor has no core";
        std::abort();
    }
    return editorCalls(*editor.getCore());
}

CallRecord& coreMessages(CQuorvel& core) { return recordingServicesOf(core)->coreMessages; }

RecordingEditorServices& recordingServices(CQuorvel& core) { return *recordingServicesOf(core); }

}  // namespace testsupport
