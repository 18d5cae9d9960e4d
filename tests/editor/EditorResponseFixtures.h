#pragma once

// A core with a recording host and its editor open in a fake window, for the tests of the
// editor's message hook, control responses, gestures and undo steps: input is scripted as
// window events, the host's calls and MIDI output are written down.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"
#include "support/ContentLocation.h"
#include "support/ScratchConfig.h"
#include "support/editor/RecordingEditorLayer.h"

namespace editorresponsetest {

// The host's edit calls, and each MIDI record it was sent, copied.
class MidiRecordingHost : public editortest::RecordingHostCallback {
public:
    int32_t sendMidiEvent(Ostra::MidiRecord* record) override
    {
        midi.push_back(*record);
        return 1;
    }
    std::vector<Ostra::MidiRecord> midi;
};

// One core and its open editor in a fake window; a second may share the window system.
class EditorWorld {
public:
    explicit EditorWorld(gui::FakeWindowSystem* system) : fake_(system), core_(std::make_unique<CQuorvel>(&host))
    {
        open();
    }
    // The window closes and opens again with pages built anew (and a window of its own).
    void reopen()
    {
        editor()->close();
        open();
    }
    ~EditorWorld()
    {
        if (editor()->isOpen())
            editor()->close();
    }

    void open()
    {
        editor()->open(&hostWindow_);
        native_ = testsupport::fakeWindowOf(*frame());
    }
    CQuorvel& core() { return *core_; }
    CQuorvelEditor* editor() { return core_->getQuorvelEditor(); }
    Merra::CFrame* frame() { return editor()->getFrame(); }
    gui::FakeWindow* native() { return native_; }

    void send(gui::RawInput::Type type, int x, int y, uint32_t state, uint32_t button = 1)
    {
        events_.queue(*native_, type, x, y, button, state);
    }
    void press(int x, int y) { send(gui::RawInput::kButtonPress, x, y, 0); }
    void move(int x, int y) { send(gui::RawInput::kMotion, x, y, gui::kXButton1Mask, 0); }
    void release(int x, int y) { send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask); }
    // A vertical drag from (x, y) by dy pixels (negative is up), delivered at once.
    void drag(int x, int y, int dy)
    {
        press(x, y);
        move(x, y + dy);
        release(x, y + dy);
        fake_->pump();
    }

    MidiRecordingHost host;

private:
    gui::FakeWindowSystem* fake_;
    std::unique_ptr<CQuorvel> core_;
    int hostWindow_ = 0;
    gui::FakeWindow* native_ = nullptr;
    testsupport::FakeWindowEvents events_;
};

// The fake window system, the scratch settings and the skin of the editor tests.
class EditorResponseTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No installation guide covers the pages.
        location.installFactoryLibrary();
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
    }
    void TearDown() override
    {
        world.reset();
        windows.reset();
    }
    CQuorvelEditor* editor() { return world->editor(); }
    Merra::CFrame* frame() { return world->frame(); }
    // How often the message reached the editor's hook so far.
    int32_t heard(const char* message) { return testsupport::editorCalls(*editor()).count(message); }

    testsupport::ContentLocation location;
    const testsupport::ScratchConfig& config = location.config();
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<EditorWorld> world;
};

}  // namespace editorresponsetest
